/*
 * Emitters that place particles from data: a fixed list of points, particles of a master
 * technique, or the triangles of a mesh description, plus the translators that fill them from
 * script. The position emitter walks its list once per start, or samples it at random. The slave
 * emitter listens to a named sibling technique and forces one emission per master particle,
 * copying its position and direction, and hands the master particle to the new particle's "Slave"
 * behaviours. The mesh surface emitter samples a triangle by distribution, rotates the point by
 * the technique orientation and may aim the particle along the sampled normal.
 */
#include "particles-3d/PUDataEmitters.h"

#include <algorithm>
#include <cmath>

#include "foundation/Mat4.h"
#include "particles-3d/PUBehaviour.h"
#include "particles-3d/PUPartSection.h"
#include "particles-3d/PUParticle3D.h"
#include "particles-3d/PUPropertyReader.h"
#include "particles-3d/PUUtil.h"

namespace kite {

const Vec3 PUMeshSurfaceEmitter::DEFAULT_SCALE(1.0f, 1.0f, 1.0f);

namespace {

template <typename T>
PUEmitter* puDataEmitterClone(T* from) {
  // Clones are a fresh create() of the same type with this emitter's attributes copied on.
  T* copy = T::create();
  from->copyAttributesTo(copy);
  return copy;
}

// Component-wise: (1, 2, 3) scaled by (2, 2, 0.5) gives (2, 4, 1.5).
Vec3 puDataScaled(const Vec3& v, const Vec3& scale) { return Vec3(v.x * scale.x, v.y * scale.y, v.z * scale.z); }

// Truncation of u × (n - 1); 0 for fewer than two.
size_t puDataRandomIndex(size_t n) {
  if (n < 2) return 0;
  // E.g. n 5 and u 0.6 give truncation of 2.4, index 2.
  return static_cast<size_t>(PUUtil::randomUnit() * static_cast<float>(n - 1));
}

}  // namespace

// Position.

PUPositionEmitter* PUPositionEmitter::create() { return puCreatePart<PUPositionEmitter>(); }
PUEmitter* PUPositionEmitter::clone() { return puDataEmitterClone(this); }

void PUPositionEmitter::copyAttributesTo(PUEmitter* emitter) {
  PUEmitter::copyAttributesTo(emitter);
  auto* target = static_cast<PUPositionEmitter*>(emitter);
  // _index is not copied; notifyStart resets it.
  target->_randomized = _randomized;
  target->_positionList = _positionList;
}

void PUPositionEmitter::notifyStart() {
  PUEmitter::notifyStart();
  // Restarts the walk from the first point at each start.
  _index = 0;
}

unsigned short PUPositionEmitter::calculateRequestedParticles(float timeElapsed) {
  if (_positionList.empty()) return 0;
  if (_randomized) return PUEmitter::calculateRequestedParticles(timeElapsed);
  // In order mode the list is used once; past its end nothing is requested.
  if (_index >= _positionList.size()) return 0;
  // E.g. a list of 5 with _index 3 leaves 2, so a base request of 4 is cut to 2.
  const uint64_t left = _positionList.size() - _index;
  const unsigned short requested = PUEmitter::calculateRequestedParticles(timeElapsed);
  return static_cast<unsigned short>(std::min<uint64_t>(requested, left));
}

void PUPositionEmitter::initParticlePosition(PUParticle3D* particle) {
  if (_positionList.empty()) return;
  if (_randomized) {
    // Random mode ignores _index and may repeat points.
    const Vec3& point = _positionList[puDataRandomIndex(_positionList.size())];
    // The point is scaled by _emitterScale and offset from the derived position; no rotation is
    // applied.
    particle->position = getDerivedPosition() + puDataScaled(point, _emitterScale);
  } else if (_index < _positionList.size()) {
    particle->position = getDerivedPosition() + puDataScaled(_positionList[_index], _emitterScale);
    // Advances only in order mode, matching what calculateRequestedParticles counted.
    ++_index;
  }
  // Runs past the end of the list too, keeping whatever position the particle had.
  particle->originalPosition = particle->position;
}

// Slave.

PUSlaveEmitter* PUSlaveEmitter::create() { return puCreatePart<PUSlaveEmitter>(); }
PUEmitter* PUSlaveEmitter::clone() { return puDataEmitterClone(this); }

void PUSlaveEmitter::copyAttributesTo(PUEmitter* emitter) {
  PUEmitter::copyAttributesTo(emitter);
  auto* target = static_cast<PUSlaveEmitter*>(emitter);
  target->_masterTechniqueName = _masterTechniqueName;
  target->_masterEmitterName = _masterEmitterName;
  // Only names are copied; the new emitter finds and listens to its master in prepare.
  target->_masterEmitterNameSet = _masterEmitterNameSet;
}

void PUSlaveEmitter::notifyStart() {
  PUEmitter::notifyStart();
  // The slave emits only through particleEmitted, never on its own rate.
  setEnabled(false);
}

void PUSlaveEmitter::prepare() {
  PUEmitter::prepare();
  PUParticleSystem3D* system = getSystem();
  PUParticleSystem3D* parent = system ? system->getParentParticleSystem() : nullptr;
  if (!parent) return;
  // Listens to the first child technique whose name matches; none leaves the slave without a
  // master.
  for (Node* child : parent->getChildren()) {
    auto* technique = dynamic_cast<PUParticleSystem3D*>(child);
    if (technique && technique->getName() == _masterTechniqueName) {
      technique->addListener(this);
      break;
    }
  }
  _isEnabled = false;
}

void PUSlaveEmitter::unPrepare() {
  PUEmitter::unPrepare();
  // Only the master technique is listened to.
  stopListening();
}

void PUSlaveEmitter::particleEmitted(PUParticleSystem3D*, PUParticle3D* particle) {
  // _emitting blocks a call made during forceEmission from nesting another emission.
  if (_emitting) return;
  // With a master emitter name set, only particles from an emitter of that name count; particles
  // without a parent emitter are skipped.
  if (_masterEmitterNameSet && (!particle->parentEmitter || particle->parentEmitter->getName() != _masterEmitterName))
    return;
  PUParticleSystem3D* system = getSystem();
  if (!system) return;
  // Stored before the forced emission because initParticlePosition and initParticleDirection read
  // them during it.
  _masterPosition = particle->position;
  _masterDirection = particle->direction;
  _masterParticle = particle;
  _emitting = true;
  // Enabled only around the single forced particle, then disabled again.
  _isEnabled = true;
  system->forceEmission(this, 1);
  _isEnabled = false;
  _emitting = false;
}

void PUSlaveEmitter::listeningEnded(PUParticleSystem3D*) {
  // Clears the master pointer in every Slave behaviour of every record, active or not, in the main
  // pool and both emitted pools, so none keeps the particle of a technique no longer listened to.
  _masterParticle = nullptr;
  PUParticleSystem3D* system = getSystem();
  if (!system) return;
  auto forget = [](const ParticlePool& pool) {
    for (const auto* list : {&pool.getActiveDataList(), &pool.getUnActiveDataList()}) {
      for (Particle3D* record : *list) {
        for (PUBehaviour* behaviour : static_cast<PUParticle3D*>(record)->behaviours) {
          if (auto* slave = dynamic_cast<PUSlaveBehaviour*>(behaviour)) slave->setMasterParticle(nullptr);
        }
      }
    }
  };
  forget(system->getParticlePool());
  for (const auto& entry : system->getEmittedEmitterParticlePool()) forget(entry.second);
  for (const auto& entry : system->getEmittedSystemParticlePool()) forget(entry.second);
}

void PUSlaveEmitter::initParticlePosition(PUParticle3D* particle) {
  // The master's position as given, without the slave's derived position or scale.
  particle->position = _masterPosition;
  particle->originalPosition = _masterPosition;
}

void PUSlaveEmitter::initParticleDirection(PUParticle3D* particle) {
  particle->direction = _masterDirection;
  particle->originalDirection = _masterDirection;
  particle->originalDirectionLength = _masterDirection.length();
  for (PUBehaviour* behaviour : particle->behaviours) {
    // A behaviour must both report the type "Slave" and be a PUSlaveBehaviour to get the master.
    if (behaviour->getBehaviourType() != "Slave") continue;
    if (auto* slave = dynamic_cast<PUSlaveBehaviour*>(behaviour)) slave->setMasterParticle(_masterParticle);
  }
}

// Triangles.

Vec3 PUTriangle::getRandomTrianglePosition() const {
  float a = PUUtil::randomUnit();
  float b = PUUtil::randomUnit();
  // Folding a and b back keeps the point inside: e.g. a 0.7, b 0.6 become 0.3 and 0.4, with c 0.3;
  // the three weights sum to 1.
  if (a + b > 1.0f) {
    a = 1.0f - a;
    b = 1.0f - b;
  }
  const float c = 1.0f - a - b;
  return vertex1 * a + vertex2 * b + vertex3 * c;
}

std::pair<Vec3, Vec3> PUTriangle::getRandomEdgePositionAndNormal() const {
  const float f = PUUtil::randomUnit();
  const float e = PUUtil::randomUnit();
  // e picks one of three edges by thirds; f runs along it, e.g. f 0 gives vertex2 and f 1 vertex1
  // on the first edge.
  if (e * 3.0f < 1.0f) return {vertex2 + (vertex1 - vertex2) * f, edgeNormal1};
  if (e * 3.0f < 2.0f) return {vertex3 + (vertex2 - vertex3) * f, edgeNormal2};
  return {vertex1 + (vertex3 - vertex1) * f, edgeNormal3};
}

std::pair<Vec3, Vec3> PUTriangle::getRandomVertexAndNormal() const {
  const float e = PUUtil::randomUnit();
  if (e * 3.0f < 1.0f) return {vertex1, vertexNormal1};
  if (e * 3.0f < 2.0f) return {vertex2, vertexNormal2};
  return {vertex3, vertexNormal3};
}

size_t MeshInfo::getRandomTriangleIndex() const {
  const size_t n = triangles.size();
  if (n < 2) return 0;
  // Distributions declared after HETEROGENEOUS_1 take the uniform index; those up to it the
  // half-normal one below.
  if (distribution > HETEROGENEOUS_1) return puDataRandomIndex(n);
  // A half-normal draw by the polar method; w = 0 would give no number, so it is drawn again.
  double w = 0.0;
  float s = 0.0f;
  do {
    s = PUUtil::randomUnit();
    const float t = PUUtil::randomUnit();
    w = static_cast<double>(s) * s + static_cast<double>(t) * t;
  } while (w >= 1.0 || w == 0.0);
  // y is a half-normal value from the polar method's s.
  const double y = std::fabs(s * std::sqrt(-2.0 * std::log(w) / w));
  // Clamped to 4 and scaled by 0.25 into 0 to 1, so low indices are favoured; e.g. n 101 and y 1
  // give 25, y 4 or more gives 100.
  return static_cast<size_t>(static_cast<double>(n - 1) * 0.25 * std::min(y, 4.0));
}

std::pair<Vec3, Vec3> MeshInfo::getRandomPositionAndNormal(size_t index) const {
  // An index past the list yields zero position and normal.
  if (index >= triangles.size()) return {Vec3::ZERO, Vec3::ZERO};
  const PUTriangle triangle = triangles[index];
  // Positions are in the triangle's own coordinates; the emitter scales, rotates and offsets them.
  // Any distribution not listed yields zeros.
  switch (distribution) {
    case EDGE:
      return triangle.getRandomEdgePositionAndNormal();
    case VERTEX:
      return triangle.getRandomVertexAndNormal();
    case HOMOGENEOUS:
    case HETEROGENEOUS_1:
    case HETEROGENEOUS_2:
      return {triangle.getRandomTrianglePosition(), triangle.surfaceNormal};
    default:
      return {Vec3::ZERO, Vec3::ZERO};
  }
}

// Mesh surface.

PUMeshSurfaceEmitter* PUMeshSurfaceEmitter::create() { return puCreatePart<PUMeshSurfaceEmitter>(); }
PUEmitter* PUMeshSurfaceEmitter::clone() { return puDataEmitterClone(this); }

// The emitter owns _meshInfo and deletes it here and on each rebuild.
PUMeshSurfaceEmitter::~PUMeshSurfaceEmitter() { delete _meshInfo; }

void PUMeshSurfaceEmitter::copyAttributesTo(PUEmitter* emitter) {
  PUEmitter::copyAttributesTo(emitter);
  auto* target = static_cast<PUMeshSurfaceEmitter*>(emitter);
  target->_meshName = _meshName;
  target->_distribution = _distribution;
  target->_orientation = _orientation;
  // _meshInfo is not copied; the target builds its own at prepare when a mesh name is set.
  target->_scale = _scale;
}

void PUMeshSurfaceEmitter::setMeshName(const std::string& name, bool doBuild) {
  _meshName = name;
  if (doBuild) build();
}

void PUMeshSurfaceEmitter::build() {
  delete _meshInfo;
  // The new MeshInfo takes the distribution current at build time.
  _meshInfo = new MeshInfo(_distribution);
}

void PUMeshSurfaceEmitter::prepare() {
  PUEmitter::prepare();
  // Rebuilds at each prepare when a mesh name is set.
  if (!_meshName.empty()) build();
}

void PUMeshSurfaceEmitter::unPrepare() { PUEmitter::unPrepare(); }

unsigned short PUMeshSurfaceEmitter::calculateRequestedParticles(float timeElapsed) {
  // No MeshInfo means nothing is requested.
  return _meshInfo ? PUEmitter::calculateRequestedParticles(timeElapsed) : 0;
}

void PUMeshSurfaceEmitter::initParticlePosition(PUParticle3D* particle) {
  // Cleared per particle so initParticleDirection falls back to the base direction unless this
  // call set one; position must therefore be set before direction.
  _directionSet = false;
  // With no triangles the particle's position is left as it was.
  if (!_meshInfo || _meshInfo->triangles.empty()) return;
  const Vec3 derived = getDerivedPosition();
  _triangleIndex = _meshInfo->getRandomTriangleIndex();
  const std::pair<Vec3, Vec3> sample = _meshInfo->getRandomPositionAndNormal(_triangleIndex);
  Mat4 rotation;
  Mat4::createRotation(techniqueOrientation(), &rotation);
  Vec3 offset;
  // The sample is scaled by _emitterScale, then rotated by the technique orientation.
  rotation.transformVector(puDataScaled(sample.first, _emitterScale), &offset);
  const Vec3& normal = sample.second;
  if (_autoDirection) {
    // A zero normal leaves position and originalPosition unset and the base direction in use.
    if (normal == Vec3::ZERO) return;
    particle->position = derived + offset;
    // The attribute's value is taken as radians, without the random share.
    const float angle = dynValue(_dynAngle, 0.0f);
    // Angle 0 keeps the sampled normal as the direction.
    particle->direction = angle != 0.0f ? PUUtil::randomDeviant(normal, angle, _upVector) : normal;
    particle->originalDirection = particle->direction;
    _directionSet = true;
  } else {
    particle->position = derived + offset;
  }
  particle->originalPosition = particle->position;
}

void PUMeshSurfaceEmitter::initParticleDirection(PUParticle3D* particle) {
  // Only when the mesh sample gave no direction does the base emitter's direction apply.
  if (!_directionSet) PUEmitter::initParticleDirection(particle);
}

// Translators.

bool PUPositionEmitterTranslator::translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) {
  const PUPropertyAbstractNode* prop = puPropertyOf(node);
  auto* emitter = prop ? puSectionTargetOf<PUPositionEmitter>(prop) : nullptr;
  if (!emitter) return false;
  PUPropertyReader read(*this, compiler, prop);
  // Each property row hands its value to the emitter's addPosition.
  if (read.nameIs("add_position")) return puPropertyRow(read, emitter, &PUPositionEmitter::addPosition);
  if (read.nameIs("random_position")) return puPropertyRow(read, emitter, &PUPositionEmitter::setRandomized);
  return false;
}

bool PUSlaveEmitterTranslator::translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) {
  const PUPropertyAbstractNode* prop = puPropertyOf(node);
  auto* emitter = prop ? puSectionTargetOf<PUSlaveEmitter>(prop) : nullptr;
  if (!emitter) return false;
  PUPropertyReader read(*this, compiler, prop);
  if (read.nameIs("master_technique_name"))
    return puPropertyRow(read, emitter, &PUSlaveEmitter::setMasterTechniqueName);
  if (read.nameIs("master_emitter_name")) return puPropertyRow(read, emitter, &PUSlaveEmitter::setMasterEmitterName);
  return false;
}

bool PUMeshSurfaceEmitterTranslator::translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) {
  const PUPropertyAbstractNode* prop = puPropertyOf(node);
  auto* emitter = prop ? puSectionTargetOf<PUMeshSurfaceEmitter>(prop) : nullptr;
  if (!emitter) return false;
  PUPropertyReader read(*this, compiler, prop);
  if (read.nameIs("mesh_name", "mesh_surface_mesh_name")) {
    std::string name;
    if (!read.read(&name)) return false;
    // Builds now; prepare builds again when the mesh name is set.
    emitter->setMeshName(name, true);
    return true;
  }
  if (read.nameIs("mesh_surface_distribution")) {
    std::string word;
    MeshInfo::MeshSurfaceDistribution distribution;
    // The word must match one of four keywords, for EDGE, HETEROGENEOUS_1, HETEROGENEOUS_2 and
    // HOMOGENEOUS; VERTEX has none here, and an unknown word returns false.
    if (!read.read(&word) || !puKeywordValue<MeshInfo::MeshSurfaceDistribution>(word,
                                                                                {{217, MeshInfo::EDGE},
                                                                                 {218, MeshInfo::HETEROGENEOUS_1},
                                                                                 {219, MeshInfo::HETEROGENEOUS_2},
                                                                                 {220, MeshInfo::HOMOGENEOUS}},
                                                                                &distribution))
      return false;
    emitter->setDistribution(distribution);
    return true;
  }
  if (read.nameIs("mesh_surface_scale")) return puPropertyRow(read, emitter, &PUMeshSurfaceEmitter::setScale);
  return false;
}

}  // namespace kite
