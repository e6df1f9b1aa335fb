// Draws a jittering beam from the technique's origin to every visual
// particle: one chain each, laid along a spline through a few intermediate
// points that drift (or jump) towards new random targets at an interval.
#pragma once

#include <string>
#include <vector>

#include "foundation/Ref.h"
#include "particles-3d/PUBillboardChain.h"
#include "particles-3d/PUChainRender.h"

namespace kite {

class PUParticle3DBeamVisualData : public Ref {
 public:
  static constexpr size_t MAX_SEGMENTS = 100;

  PUParticle3DBeamVisualData(size_t index, PUBillboardChain* bbChain) : chainIndex(index), billboardChain(bbChain) {}

  // Every element of the chain gets the width when shown, 0 when hidden.
  void setVisible(bool visible, float width);

  size_t chainIndex;
  Vec3 half[MAX_SEGMENTS];
  Vec3 destinationHalf[MAX_SEGMENTS];
  float timeSinceLastUpdate = 0.0f;
  PUBillboardChain* billboardChain;  // not owned
};

class PUBeamRender : public PUChainRender {
 public:
  // Autoreleased.
  static PUBeamRender* create(const std::string& texFile = "");

  void render(Renderer* renderer, const Mat4& transform, ParticleSystem3D* particleSystem) override;
  void prepare() override;
  void unPrepare() override;
  void updateRender(PUParticle3D* particle, float deltaTime, bool firstParticle) override;
  PURender* clone() override;
  void copyAttributesTo(PUBeamRender* render);

  void particleEmitted(PUParticleSystem3D* particleSystem, PUParticle3D* particle) override;
  void particleExpired(PUParticleSystem3D* particleSystem, PUParticle3D* particle) override;

  // Vertex colours and texture coordinates are never on together.
  bool isUseVertexColours() const { return _useVertexColours; }
  void setUseVertexColours(bool useVertexColours);
  float getUpdateInterval() const { return _updateInterval; }
  void setUpdateInterval(float updateInterval) { _updateInterval = updateInterval; }
  float getDeviation() const { return _deviation; }
  void setDeviation(float deviation) { _deviation = deviation; }
  size_t getNumberOfSegments() const { return _numberOfSegments; }
  // Clamped to PUParticle3DBeamVisualData::MAX_SEGMENTS.
  void setNumberOfSegments(size_t numberOfSegments);
  bool isJump() const { return _jump; }
  void setJump(bool jump) { _jump = jump; }
  PUBillboardChain::TexCoordDirection getTexCoordDirection() const { return _texCoordDirection; }
  void setTexCoordDirection(PUBillboardChain::TexCoordDirection direction) { _texCoordDirection = direction; }

  PUBillboardChain* getChain() const { return _billboardChain; }
  const std::vector<PUParticle3DBeamVisualData*>& getVisualData() const { return _allVisualData; }
  const std::vector<PUParticle3DBeamVisualData*>& getFreeVisualData() const { return _visualData; }

 protected:
  PUBeamRender() : PUChainRender("PUBeamRender") { rotateWithSystem = true; }
  ~PUBeamRender() override;

  void destroyAll();

  PUBillboardChain* _billboardChain = nullptr;            // owned
  std::vector<PUParticle3DBeamVisualData*> _allVisualData;  // owned
  std::vector<PUParticle3DBeamVisualData*> _visualData;     // free ones
  bool _useVertexColours = false;
  float _updateInterval = 0.1f;
  float _deviation = 300.0f;
  size_t _numberOfSegments = 2;
  bool _jump = false;
  PUBillboardChain::TexCoordDirection _texCoordDirection = PUBillboardChain::TCD_V;
};

}  // namespace kite
