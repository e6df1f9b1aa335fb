/*
 * Gives each visual particle a beam drawn as one chain of a shared billboard chain. prepare builds
 * one full chain per quota slot, with a visual data object for each. particleEmitted lends a free
 * one to a new particle, and particleExpired hides it and takes it back. updateRender moves each
 * particle's intermediate points toward random targets set sideways from the straight line to the
 * particle. render fits a spline through the origin, those points and the particle, writes it into
 * the chain's elements and draws once; hiding sets widths to 0, so chains stay full.
 */
#include "particles-3d/PUBeamRender.h"

#include <new>

#include "foundation/Log.h"
#include "particles-3d/PUSimpleSpline.h"
#include "particles-3d/PUUtil.h"

namespace kite {

// Walks every slot up to the chain's maximum, not its current count, so a chain filled in prepare
// is shown or hidden whole; width 0 collapses the band onto its centre line.
void PUParticle3DBeamVisualData::setVisible(bool visible, float width) {
  const size_t count = billboardChain->getMaxChainElements();
  for (size_t j = 0; j < count; ++j) {
    PUBillboardChain::Element element = billboardChain->getChainElement(chainIndex, j);
    element.width = visible ? width : 0.0f;
    billboardChain->updateChainElement(chainIndex, j, element);
  }
}

PUBeamRender* PUBeamRender::create(const std::string& texFile) {
  // Null on allocation failure instead of throwing.
  auto* render = new (std::nothrow) PUBeamRender();
  if (!render) return nullptr;
  render->_texFile = texFile;
  render->autorelease();
  return render;
}

PUBeamRender::~PUBeamRender() {
  // destroyAll nulls the chain, so a render already unprepared frees nothing twice here.
  if (_particleSystem && _billboardChain) destroyAll();
}

void PUBeamRender::setUseVertexColours(bool useVertexColours) {
  _useVertexColours = useVertexColours;
  if (_billboardChain) {
    // Colours and texture coordinates are always set opposite; before prepare only the flag is
    // stored, and prepare applies it.
    _billboardChain->setUseVertexColours(useVertexColours);
    _billboardChain->setUseTextureCoords(!useVertexColours);
  }
}

void PUBeamRender::setNumberOfSegments(size_t numberOfSegments) {
  // The visual data's point arrays hold MAX_SEGMENTS entries, so 150 becomes 100 with a log line.
  if (numberOfSegments > PUParticle3DBeamVisualData::MAX_SEGMENTS) {
    log("PUBeamRender: %zu segments clamped to %zu", numberOfSegments, PUParticle3DBeamVisualData::MAX_SEGMENTS);
    numberOfSegments = PUParticle3DBeamVisualData::MAX_SEGMENTS;
  }
  _numberOfSegments = numberOfSegments;
}

void PUBeamRender::prepare() {
  PUParticleSystem3D* system = attach();
  if (!system) return;
  // Starts as one chain of 20 elements; the chain count is set first, so its fit check still uses
  // 20 elements per chain.
  _billboardChain = new PUBillboardChain("", _texFile, 20, 1, true, true, true);
  _billboardChain->setDynamic(true);
  _billboardChain->setNumberOfChains(_quota);
  _billboardChain->setMaxChainElements(_maxChainElements);
  _billboardChain->setTextureCoordDirection(_texCoordDirection);
  // Runs once the chain exists so the flags reach it, replacing the constructor's
  // colours-and-texture-both-on.
  setUseVertexColours(_useVertexColours);
  _billboardChain->setOtherTextureCoordRange(0.0f, 1.0f);
  _billboardChain->setDepthTest(_depthTest);
  _billboardChain->setDepthWrite(_depthWrite);
  // Every slot starts at the origin with the system's default width scaled by the renderer's x
  // scale.
  const PUBillboardChain::Element start(Vec3(0.0f, 0.0f, 0.0f), _rendererScale.x * system->getDefaultWidth(), 0.0f,
                                        Vec4(1.0f, 1.0f, 1.0f, 1.0f), Quaternion());
  for (size_t i = 0; i < _quota; ++i) {
    // Filling every slot makes each chain full, so element j maps to a fixed slot and render can
    // overwrite them in place.
    for (size_t j = 0; j < _maxChainElements; ++j) _billboardChain->addChainElement(i, start);
    auto* visualData = new PUParticle3DBeamVisualData(i, _billboardChain);
    _allVisualData.push_back(visualData);
    // The all-list owns each visual data for release; the free list lends it to particles.
    _visualData.push_back(visualData);
  }
}

void PUBeamRender::destroyAll() {
  detach();
  delete _billboardChain;
  _billboardChain = nullptr;
  // Reference counted, so released rather than deleted; the free list is cleared too so none of
  // its pointers outlive them.
  for (PUParticle3DBeamVisualData* visualData : _allVisualData) visualData->release();
  _allVisualData.clear();
  _visualData.clear();
}

void PUBeamRender::unPrepare() {
  if (_particleSystem && _billboardChain) destroyAll();
}

void PUBeamRender::updateRender(PUParticle3D* particle, float deltaTime, bool /*firstParticle*/) {
  auto* visualData = static_cast<PUParticle3DBeamVisualData*>(particle->visualData);
  if (!visualData || !_particleSystem) return;
  const size_t segments = _numberOfSegments;
  // A countdown: new targets are drawn once it drops below zero, and adding the interval instead
  // of resetting keeps the cadence, so a frame longer than the interval leaves it negative and
  // redraws next frame too.
  visualData->timeSinceLastUpdate -= deltaTime;
  if (visualData->timeSinceLastUpdate < 0.0f) {
    // Beam end relative to the system's derived position, the same space render builds the spline
    // in.
    const Vec3 end = particle->position - static_cast<PUParticleSystem3D*>(_particleSystem)->getDerivedPosition();
    for (size_t i = 0; i < segments; ++i) {
      const float rx = 2.0f * PUUtil::randomUnit() - 1.0f;
      const float ry = 2.0f * PUUtil::randomUnit() - 1.0f;
      const float rz = 2.0f * PUUtil::randomUnit() - 1.0f;
      Vec3 side;
      // Crossing the beam with a random vector gives a direction perpendicular to it, later scaled
      // per axis by renderer scale and deviation.
      Vec3::cross(end, Vec3(rx, ry, rz), &side);
      side.normalize();
      // Targets sit at even steps along the beam: with 2 segments at 1/3 and 2/3 of end.
      const float along = static_cast<float>(i + 1) / static_cast<float>(segments + 1);
      visualData->destinationHalf[i] = end * along + Vec3(_rendererScale.x * _deviation * side.x,
                                                          _rendererScale.y * _deviation * side.y,
                                                          _rendererScale.z * _deviation * side.z);
    }
    visualData->timeSinceLastUpdate += _updateInterval;
  }
  for (size_t i = 0; i < segments; ++i) {
    Vec3& half = visualData->half[i];
    const Vec3& destination = visualData->destinationHalf[i];
    // Jump snaps to the target; otherwise the point covers deltaTime of the remaining gap, 1.6% of
    // it for a 0.016 frame.
    half = _jump ? destination : half + (destination - half) * deltaTime;
  }
}

void PUBeamRender::render(Renderer* renderer, const Mat4& transform, ParticleSystem3D* particleSystem) {
  auto* system = dynamic_cast<PUParticleSystem3D*>(particleSystem);
  if (!_isVisible || !_billboardChain || !system || system->getParticlePool().empty()) return;
  const Vec3 origin = system->getDerivedPosition();
  const size_t count = _billboardChain->getMaxChainElements();
  PUSimpleSpline spline;
  for (Particle3D* record : system->getParticlePool().getActiveDataList()) {
    auto* particle = static_cast<PUParticle3D*>(record);
    auto* visualData = static_cast<PUParticle3DBeamVisualData*>(particle->visualData);
    if (!visualData) continue;
    const Vec3 end = particle->position - origin;
    spline.clear();
    // Spline runs from the origin through each intermediate point to the particle.
    spline.addPoint(Vec3(0.0f, 0.0f, 0.0f));
    for (size_t i = 0; i < _numberOfSegments; ++i) spline.addPoint(visualData->half[i]);
    spline.addPoint(end);
    for (size_t j = 0; j < count; ++j) {
      PUBillboardChain::Element element = _billboardChain->getChainElement(visualData->chainIndex, j);
      // Without own dimensions the width set by setVisible stays.
      if (particle->ownDimensions) element.width = _rendererScale.x * particle->width;
      // Samples run from t = 0 to (count-1)/count, so with 20 elements the last is at 0.95, not 1.
      element.position = spline.interpolate(static_cast<float>(j) / static_cast<float>(count));
      element.colour = particle->color;
      _billboardChain->updateChainElement(visualData->chainIndex, j, element);
    }
  }
  _billboardChain->render(renderer, transform, system);
}

void PUBeamRender::particleEmitted(PUParticleSystem3D* particleSystem, PUParticle3D* particle) {
  // Only visual particles without a beam get one; once the free list is empty, further particles
  // go without.
  if (particle->visualData || _visualData.empty() || particle->particleType != PUParticle3D::VISUAL) return;
  // Taken from the back, so the last one returned is reused first.
  PUParticle3DBeamVisualData* visualData = _visualData.back();
  _visualData.pop_back();
  particle->visualData = visualData;
  visualData->setVisible(true, _rendererScale.x * particleSystem->getDefaultWidth());
}

void PUBeamRender::particleExpired(PUParticleSystem3D* /*particleSystem*/, PUParticle3D* particle) {
  auto* visualData = static_cast<PUParticle3DBeamVisualData*>(particle->visualData);
  if (!visualData) return;
  // Hidden rather than cleared, so its chain keeps a full set of elements for the next particle.
  visualData->setVisible(false, 0.0f);
  _visualData.push_back(visualData);
  particle->visualData = nullptr;
}

PURender* PUBeamRender::clone() {
  PUBeamRender* render = create(_texFile);
  // The copy is not prepared.
  if (render) copyAttributesTo(render);
  return render;
}

void PUBeamRender::copyAttributesTo(PUBeamRender* render) {
  if (!render || render == this) return;
  PURender::copyAttributesTo(render);
  // Through the setter so a target that already has a chain gets its flags updated.
  render->setUseVertexColours(_useVertexColours);
  render->_maxChainElements = _maxChainElements;
  render->_updateInterval = _updateInterval;
  render->_deviation = _deviation;
  render->_numberOfSegments = _numberOfSegments;
  render->_jump = _jump;
  render->_texCoordDirection = _texCoordDirection;
}

}  // namespace kite
