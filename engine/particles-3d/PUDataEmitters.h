// The emitters that take their positions from data: a list of points, the
// particles another technique emits, and the triangles of a mesh; with the
// mesh's triangle records and the translators of their script properties.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "foundation/Quaternion.h"
#include "particles-3d/PUEmitter.h"
#include "particles-3d/PUParticleSystem3D.h"
#include "particles-3d/PUScriptTranslator.h"

namespace kite {

class PUPositionEmitter : public PUEmitter {
 public:
  static PUPositionEmitter* create();
  PUEmitter* clone() override;
  void copyAttributesTo(PUEmitter* emitter) override;
  // Back to the first point.
  void notifyStart() override;
  unsigned short calculateRequestedParticles(float timeElapsed) override;
  void initParticlePosition(PUParticle3D* particle) override;

  void addPosition(const Vec3& position) { _positionList.push_back(position); }
  const std::vector<Vec3>& getPositions() const { return _positionList; }
  void setRandomized(bool randomized) { _randomized = randomized; }
  bool isRandomized() const { return _randomized; }

 private:
  std::vector<Vec3> _positionList;
  bool _randomized = true;
  uint64_t _index = 0;
};

// Emits one particle wherever a particle of the master technique is emitted;
// never by rate.
class PUSlaveEmitter : public PUEmitter, public PUListener {
 public:
  static PUSlaveEmitter* create();
  PUEmitter* clone() override;
  void copyAttributesTo(PUEmitter* emitter) override;
  void notifyStart() override;
  void prepare() override;
  void unPrepare() override;
  void initParticlePosition(PUParticle3D* particle) override;
  void initParticleDirection(PUParticle3D* particle) override;
  // Emissions that arrive while this emitter emits are not answered.
  void particleEmitted(PUParticleSystem3D* system, PUParticle3D* particle) override;

  const std::string& getMasterTechniqueName() const { return _masterTechniqueName; }
  void setMasterTechniqueName(const std::string& name) { _masterTechniqueName = name; }
  const std::string& getMasterEmitterName() const { return _masterEmitterName; }
  void setMasterEmitterName(const std::string& name) {
    _masterEmitterName = name;
    _masterEmitterNameSet = true;
  }

 protected:
  // The master's records may go with it: this technique's particles forget their masters.
  void listeningEnded(PUParticleSystem3D* system) override;

 private:
  PUParticle3D* _masterParticle = nullptr;  // not owned
  std::string _masterTechniqueName;
  std::string _masterEmitterName;
  Vec3 _masterPosition;
  Vec3 _masterDirection;
  bool _masterEmitterNameSet = false;
  bool _emitting = false;
};

struct PUTriangle {
  // A uniform point of the triangle.
  Vec3 getRandomTrianglePosition() const;
  // A point on a random edge, with that edge's normal.
  std::pair<Vec3, Vec3> getRandomEdgePositionAndNormal() const;
  // A random vertex with its normal.
  std::pair<Vec3, Vec3> getRandomVertexAndNormal() const;

  float squaredSurface = 0.0f;
  Vec3 surfaceNormal;
  Vec3 vertex1, vertex2, vertex3;
  Vec3 vertexNormal1, vertexNormal2, vertexNormal3;
  // Edge 1 runs from vertex2 to vertex1, edge 2 from vertex3 to vertex2, edge 3 from vertex1 to vertex3.
  Vec3 edgeNormal1, edgeNormal2, edgeNormal3;
};

struct MeshInfo {
  enum MeshSurfaceDistribution : int32_t {
    HOMOGENEOUS,
    HETEROGENEOUS_1,
    HETEROGENEOUS_2,
    VERTEX,
    EDGE,
  };

  explicit MeshInfo(int32_t surfaceDistribution = HOMOGENEOUS) : distribution(surfaceDistribution) {}

  // A triangle index; low indices favoured for HOMOGENEOUS and HETEROGENEOUS_1. 0 without triangles.
  size_t getRandomTriangleIndex() const;
  // A point of the triangle and its normal, by the distribution.
  std::pair<Vec3, Vec3> getRandomPositionAndNormal(size_t index) const;

  std::vector<PUTriangle> triangles;
  int32_t distribution;
};

// Emits from a mesh's triangles. Nothing supplies triangles: build() makes an
// empty list, so this emitter places no particle.
class PUMeshSurfaceEmitter : public PUEmitter {
 public:
  static const Vec3 DEFAULT_SCALE;

  static PUMeshSurfaceEmitter* create();
  ~PUMeshSurfaceEmitter() override;
  PUEmitter* clone() override;
  void copyAttributesTo(PUEmitter* emitter) override;
  void prepare() override;
  void unPrepare() override;
  unsigned short calculateRequestedParticles(float timeElapsed) override;
  void initParticlePosition(PUParticle3D* particle) override;
  void initParticleDirection(PUParticle3D* particle) override;

  void setMeshName(const std::string& name, bool doBuild = true);
  const std::string& getMeshName() const { return _meshName; }
  void setDistribution(MeshInfo::MeshSurfaceDistribution distribution) { _distribution = distribution; }
  int32_t getDistribution() const { return _distribution; }
  void setScale(const Vec3& scale) { _scale = scale; }
  const Vec3& getScale() const { return _scale; }
  void build();
  MeshInfo* getMeshInfo() const { return _meshInfo; }

 private:
  std::string _meshName;
  Quaternion _orientation;
  Vec3 _scale = DEFAULT_SCALE;
  int32_t _distribution = MeshInfo::HOMOGENEOUS;
  MeshInfo* _meshInfo = nullptr;
  uint64_t _triangleIndex = 0;
  bool _directionSet = false;
};

class PUPositionEmitterTranslator : public PUScriptTranslator {
 public:
  bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

class PUSlaveEmitterTranslator : public PUScriptTranslator {
 public:
  bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

class PUMeshSurfaceEmitterTranslator : public PUScriptTranslator {
 public:
  bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

}  // namespace kite
