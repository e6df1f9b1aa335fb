#include "support/GLTestContext.h"

#include <memory>

#include "app/Director.h"
#include "platform/GL.h"
#include "platform/GLDraw.h"
#include "platform/host/GLContext.h"
#include "renderer/Configuration.h"
#include "renderer/GLStateCache.h"

namespace kite::test {

host::GLContext* glTestContext() {
  static std::unique_ptr<host::GLContext> context = host::GLContext::createHeadless();
  return context.get();
}

void GLTest::SetUp() {
  host::GLContext* context = glTestContext();
  if (!context) GTEST_SKIP() << "no headless GL context";
  ASSERT_TRUE(context->makeCurrent());
  GL::invalidateStateCache();
}

void GLRenderTest::SetUp() {
  GLTest::SetUp();
  if (IsSkipped()) return;
  Configuration::getInstance()->gatherGPUInfo();
  Director* director = Director::getInstance();
  director->loadIdentityMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
  director->loadIdentityMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
}

OffscreenTarget::OffscreenTarget(int width, int height) {
  glGenFramebuffers(1, &_framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, _framebuffer);
  glGenRenderbuffers(1, &_color);
  glBindRenderbuffer(GL_RENDERBUFFER, _color);
  GL::renderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, width, height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, _color);
  glGenRenderbuffers(1, &_depthStencil);
  glBindRenderbuffer(GL_RENDERBUFFER, _depthStencil);
  GL::renderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, width, height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, _depthStencil);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, _depthStencil);
  glViewport(0, 0, width, height);
}

OffscreenTarget::~OffscreenTarget() {
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  GL::deleteRenderbuffers(1, &_depthStencil);
  GL::deleteRenderbuffers(1, &_color);
  glDeleteFramebuffers(1, &_framebuffer);
}

bool OffscreenTarget::isComplete() const {
  return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

std::array<uint8_t, 4> OffscreenTarget::pixel(int x, int y) const {
  std::array<uint8_t, 4> rgba{};
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  return rgba;
}

}  // namespace kite::test
