/*
 * Composes a background sprite and caller-given sprites into one texture by drawing them through a
 * temporary framebuffer, then reinitialises the sprite itself with that texture.
 * createWithSpriteFrame keeps a retained background made from the frame and sizes the area from
 * it, and setBackgroundScale grows that area. setMultiSprite reads the area to size the off-screen
 * target and to build the projection. The GL framebuffer, viewport and clear colour, and the
 * director's matrix stacks, are saved and put back around the drawing, so the normal frame goes on
 * with its own state.
 */
#include "classes/services/MultiSprite.h"

#include "app/Director.h"
#include "foundation/Log.h"
#include "foundation/Mat4.h"
#include "nodes/SpriteFrame.h"
#include "platform/GL.h"
#include "platform/GLDraw.h"
#include "renderer/FrameBuffer.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"

using kite::Director;
using kite::MATRIX_STACK_TYPE;

namespace {

// The GL state a bake changes, put back afterwards.
struct SavedTarget {
  GLint framebuffer = 0;
  GLint viewport[4] = {};
  GLfloat clearColor[4] = {};
  SavedTarget() {
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColor);
  }
  // Runs when the block that made it ends, after the drawing and also when applyFBO failed, so the
  // previous framebuffer is always bound again.
  ~SavedTarget() {
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    glClearColor(clearColor[0], clearColor[1], clearColor[2], clearColor[3]);
  }
};

}  // namespace

MultiSprite* MultiSprite::create() {
  auto* s = new MultiSprite();
  if (!s->initWithSpriteFrame(nullptr)) {
    delete s;
    return nullptr;
  }
  s->autorelease();
  return s;
}

MultiSprite* MultiSprite::createWithSpriteFrame(kite::SpriteFrame* frame) {
  auto* s = new MultiSprite();
  if (!s->initWithSpriteFrame(frame)) {
    delete s;
    return nullptr;
  }
  s->_background = kite::Sprite::createWithSpriteFrame(frame);
  if (s->_background) {
    s->_background->retain();
    // The area becomes the background's content size, replacing the frame rectangle stored by
    // initWithSpriteFrame.
    s->_frameRect = kite::Rect(0, 0, s->_background->getContentSize().width, s->_background->getContentSize().height);
  }
  s->autorelease();
  return s;
}

MultiSprite::~MultiSprite() {
  if (_background) _background->release();
}

bool MultiSprite::initWithSpriteFrame(kite::SpriteFrame* frame) {
  if (frame) _frameRect = frame->getRect();
  return true;
}

void MultiSprite::setBackgroundScale(float scale) {
  _backgroundScale = scale;
  // Each call multiplies the area. Two calls with 2 turn a 100 x 50 area into 400 x 200, while the
  // background is drawn at scale 2 only.
  _frameRect.size.width *= scale;
  _frameRect.size.height *= scale;
}

void MultiSprite::setMultiSprite(const kite::Vector<kite::Sprite*>& sprites) {
  const int width = static_cast<int>(_frameRect.size.width);
  const int height = static_cast<int>(_frameRect.size.height);
  Director* director = Director::getInstance();
  kite::Renderer* renderer = director->getRenderer();
  // The float sizes are truncated first, so an area of 0.9 points in either direction counts as
  // empty. Nothing is baked either while the renderer is in the middle of rendering.
  if (width <= 0 || height <= 0 || !renderer || renderer->isRendering()) {
    kite::log("MultiSprite: nothing to compose (area %d x %d)", width, height);
    return;
  }

  kite::Node* container = kite::Node::create();
  if (_background) {
    container->addChild(_background, _background->getLocalZOrder(), _background->getName());
    _background->setAnchorPoint(kite::Vec2(0, 0));
    _background->setScale(_backgroundScale);
  }
  for (kite::Sprite* s : sprites) container->addChild(s, s->getLocalZOrder(), s->getName());

  const float scale = director->getContentScaleFactor();
  // Example: a 100 x 50 point area with a content scale of 2 gives a 200 x 100 pixel target.
  const auto pixelsWide = static_cast<unsigned int>(width * scale);
  const auto pixelsHigh = static_cast<unsigned int>(height * scale);
  auto* target = kite::experimental::RenderTarget::create(pixelsWide, pixelsHigh);
  auto* fbo = kite::experimental::FrameBuffer::create(1, pixelsWide, pixelsHigh);
  kite::Texture2D* texture = target ? target->getTexture() : nullptr;
  if (texture && fbo && fbo->attachRenderTarget(target)) {
    SavedTarget saved;
    if (fbo->applyFBO()) {
      glViewport(0, 0, static_cast<GLsizei>(pixelsWide), static_cast<GLsizei>(pixelsHigh));
      glClearColor(0, 0, 0, 0);
      kite::GL::clear(GL_COLOR_BUFFER_BIT);
      // The area, in points, onto the whole target.
      kite::Mat4 toClip;
      // The matrix maps points straight to clip space. With width 100, m[0] is 0.02 and m[12] is
      // -1, so x = 0 lands on -1 and x = 100 on +1, whatever the pixel scale.
      toClip.m[0] = 2.0f / width;
      toClip.m[5] = 2.0f / height;
      toClip.m[12] = -1;
      toClip.m[13] = -1;
      // Both director stacks are set to identity so that only toClip places the container. They
      // are popped after render, so the regular scene keeps its matrices.
      director->pushMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
      director->loadIdentityMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
      director->pushMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
      director->loadIdentityMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
      container->visit(renderer, toClip, kite::Node::FLAGS_TRANSFORM_DIRTY);
      // Drawing the queued commands here puts them into the bound off-screen target before
      // SavedTarget rebinds the previous framebuffer.
      renderer->render();
      director->popMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
      director->popMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
    } else {
      texture = nullptr;
    }
  } else {
    texture = nullptr;
  }
  // The drawing is done: the background can join the next composition.
  container->removeAllChildrenWithCleanup(false);
  if (!texture) {
    kite::log("MultiSprite: the off-screen target could not be made");
    return;
  }
  // This is reached only after a successful bake. A failed bake leaves whatever texture the sprite
  // had before.
  kite::Sprite::initWithTexture(texture);
  setFlippedY(true);
}
