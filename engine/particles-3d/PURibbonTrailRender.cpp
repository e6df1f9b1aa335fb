/*
 * Drives a PURibbonTrail from a particle technique. For the technique's quota, prepare builds a
 * child node under the technique's parent, one trail with that many chains, and one node with its
 * visual data per chain. render hands free visual data to live particles, moves each particle's
 * node to the particle and adds the node to the trail, while updateRender advances the trail.
 * particleExpired takes a node off the trail, and destroyAll, called from unPrepare or the
 * destructor, tears everything down.
 */
#include "particles-3d/PURibbonTrailRender.h"

#include <new>

#include "foundation/Log.h"
#include "nodes/Node.h"
#include "particles-3d/PURenderPools.h"
#include "particles-3d/PUUtil.h"

namespace kite {

const Vec4 PURibbonTrailRender::DEFAULT_INITIAL_COLOUR(1.0f, 1.0f, 1.0f, 1.0f);
// Subtracted per second by the trail's fade pass: half of each colour component every second.
const Vec4 PURibbonTrailRender::DEFAULT_COLOUR_CHANGE(0.5f, 0.5f, 0.5f, 0.5f);

PURibbonTrailRender* PURibbonTrailRender::create(const std::string& texFile) {
  // The nothrow new makes an allocation failure return null instead of throwing.
  auto* render = new (std::nothrow) PURibbonTrailRender();
  if (!render) return nullptr;
  render->_texFile = texFile;
  render->autorelease();
  return render;
}

PURibbonTrailRender::~PURibbonTrailRender() {
  // Teardown runs only when a system is attached and something was built.
  if (_particleSystem && (_trail || _childNode)) destroyAll();
}

void PURibbonTrailRender::setTrailLength(float trailLength) {
  _trailLength = trailLength;
  // The flag makes prepare use this length in place of the technique's default height.
  _setLength = true;
}

void PURibbonTrailRender::setTrailWidth(float trailWidth) {
  _trailWidth = trailWidth;
  _setWidth = true;
}

void PURibbonTrailRender::prepare() {
  PUParticleSystem3D* system = attach();
  if (!system) return;
  // The child node is kept across prepares. It is created only when the technique has a parent to
  // hang it under; without one, prepare stops before building a trail.
  if (!_childNode) {
    Node* parent = system->getParent();
    if (!parent) return;
    _childNode = Node::create();
    _childNode->retain();
    parent->addChild(_childNode);
  }
  _trail = new PURibbonTrail("", _texFile, 20, 1, true, true);
  _trail->setNumberOfChains(_quota);
  _trail->setMaxChainElements(_maxChainElements);
  // The length is scaled by the renderer's y scale. With no length set, a default height of 10 and
  // a y scale of 2 give 20.
  _trail->setTrailLength(_rendererScale.y * (_setLength ? _trailLength : system->getDefaultHeight()));
  _trail->setUseVertexColours(_useVertexColours);
  for (size_t i = 0; i < _quota; ++i) {
    Node* node = Node::create();
    _childNode->addChild(node);
    // Each visual data goes both into the owning list and into the free list that render hands out
    // from.
    auto* visualData = new PURibbonTrailVisualData(node, _trail, i);
    _allVisualData.push_back(visualData);
    _visualData.push_back(visualData);
    if (_randomInitialColour) {
      const float r = PUUtil::randomUnit();
      const float g = PUUtil::randomUnit();
      const float b = PUUtil::randomUnit();
      _trail->setInitialColour(i, r, g, b, 1.0f);
    } else {
      _trail->setInitialColour(i, _initialColour);
    }
    _trail->setColourChange(i, _colourChange);
    _trail->setInitialWidth(i, _rendererScale.x * (_setWidth ? _trailWidth : system->getDefaultWidth()));
  }
  _trail->setParentNode(_childNode);
  _trail->setDepthTest(_depthTest);
  _trail->setDepthWrite(_depthWrite);
}

void PURibbonTrailRender::destroyAll() {
  // The render is detached first. The trail and visual data are dropped before the nodes they
  // point at are removed.
  detach();
  delete _trail;
  _trail = nullptr;
  for (PURibbonTrailVisualData* visualData : _allVisualData) visualData->release();
  _allVisualData.clear();
  _visualData.clear();
  if (_childNode) {
    _childNode->removeAllChildren();
    _childNode->removeFromParent();
    _childNode->release();
    _childNode = nullptr;
  }
}

void PURibbonTrailRender::unPrepare() {
  if (_particleSystem && _trail && _childNode) destroyAll();
}

void PURibbonTrailRender::updateRender(PUParticle3D* /*particle*/, float deltaTime, bool /*firstParticle*/) {
  // Once per live particle, as the technique calls it.
  if (_trail) _trail->update(deltaTime);
}

void PURibbonTrailRender::render(Renderer* renderer, const Mat4& transform, ParticleSystem3D* particleSystem) {
  auto* system = dynamic_cast<PUParticleSystem3D*>(particleSystem);
  if (!_isVisible || !_trail || !system) return;
  puForEachLiveParticle(system, [this](PUParticle3D* particle) {
    // Free data is handed out from the back; once it runs out, later particles get no node and are
    // skipped.
    if (!particle->visualData && !_visualData.empty()) {
      particle->visualData = _visualData.back();
      _visualData.pop_back();
    }
    auto* visualData = static_cast<PURibbonTrailVisualData*>(particle->visualData);
    if (!visualData) return;
    visualData->node->setPosition3D(particle->position);
    if (particle->particleType == PUParticle3D::VISUAL && particle->ownDimensions) {
      // The chain the node follows, or the one it is about to take.
      const std::vector<size_t>& free = _trail->getFreeChains();
      // For a node not yet added, the back of the free list is the chain that addNode will take,
      // so the width is set before that chain is seeded.
      const size_t chain = visualData->addedToTrail ? _trail->getChainIndexForNode(visualData->node)
                           : free.empty()           ? PUBillboardChain::SEGMENT_EMPTY
                                                    : free.back();
      if (chain != PUBillboardChain::SEGMENT_EMPTY) _trail->setInitialWidth(chain, particle->width);
    }
    visualData->setVisible(true);
  });
  // Drawing happens only when any of the three pools reports itself non-empty.
  if (!system->getParticlePool().empty() || !system->getEmittedEmitterParticlePool().empty() ||
      !system->getEmittedSystemParticlePool().empty()) {
    _trail->render(renderer, transform, system);
  }
}

void PURibbonTrailRender::notifyRescaled(const Vec3& scale) {
  PURender::notifyRescaled(scale);
  if (!_trail) return;
  // Reapplies the stored length and width with the new scale, using the defaults when none was
  // set.
  _trail->setTrailLength(scale.y * _trailLength);
  for (size_t i = 0; i < _trail->getNumberOfChains(); ++i) _trail->setInitialWidth(i, scale.x * _trailWidth);
}

// Nothing to do here; visual data is assigned at the next render.
void PURibbonTrailRender::particleEmitted(PUParticleSystem3D* /*particleSystem*/, PUParticle3D* /*particle*/) {}

void PURibbonTrailRender::particleExpired(PUParticleSystem3D* /*particleSystem*/, PUParticle3D* particle) {
  // The data stays with the record, which the pool reuses.
  if (particle->visualData) static_cast<PURibbonTrailVisualData*>(particle->visualData)->setVisible(false);
}

PURender* PURibbonTrailRender::clone() {
  PURibbonTrailRender* render = create(_texFile);
  if (render) copyAttributesTo(render);
  return render;
}

// Only settings are copied; the trail, nodes and visual data are built by the copy's own prepare.
void PURibbonTrailRender::copyAttributesTo(PURibbonTrailRender* render) {
  if (!render || render == this) return;
  PURender::copyAttributesTo(render);
  render->_useVertexColours = _useVertexColours;
  render->_maxChainElements = _maxChainElements;
  render->_trailLength = _trailLength;
  render->_setLength = _setLength;
  render->_trailWidth = _trailWidth;
  render->_setWidth = _setWidth;
  render->_randomInitialColour = _randomInitialColour;
  render->_initialColour = _initialColour;
  render->_colourChange = _colourChange;
}

}  // namespace kite
