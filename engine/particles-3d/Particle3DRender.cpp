/*
 * Holds the render state that particle renders draw with. The retained state block starts with
 * culling, depth test and depth write off and blending on. The setters update the flag and the
 * block together.
 */
#include "particles-3d/Particle3DRender.h"

#include "foundation/Macros.h"

namespace kite {

Particle3DRender::Particle3DRender() : _stateBlock(new RenderState::StateBlock()) {
  _stateBlock->setCullFace(false);
  _stateBlock->setCullFaceSide(RenderState::CULL_FACE_SIDE_BACK);
  _stateBlock->setDepthTest(false);
  _stateBlock->setDepthWrite(false);
  _stateBlock->setBlend(true);
}

Particle3DRender::~Particle3DRender() { KT_SAFE_RELEASE(_stateBlock); }

void Particle3DRender::setDepthTest(bool isDepthTest) {
  _depthTest = isDepthTest;
  _stateBlock->setDepthTest(isDepthTest);
}

void Particle3DRender::setDepthWrite(bool isDepthWrite) {
  _depthWrite = isDepthWrite;
  _stateBlock->setDepthWrite(isDepthWrite);
}

void Particle3DRender::setBlendFunc(const BlendFunc& blendFunc) { _stateBlock->setBlendFunc(blendFunc); }

void Particle3DRender::copyAttributesTo(Particle3DRender* render) {
  if (!render || render == this) return;
  // Retained before the target's old block is released; afterwards, state changes made through
  // either render affect both.
  _stateBlock->retain();
  KT_SAFE_RELEASE(render->_stateBlock);
  render->_stateBlock = _stateBlock;
  render->_isVisible = _isVisible;
  render->_rendererScale = _rendererScale;
  render->_depthTest = _depthTest;
  render->_depthWrite = _depthWrite;
}

}  // namespace kite
