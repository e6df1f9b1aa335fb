/*
 * Backs the GL test fixtures with one headless context per test binary. GLTest makes it current
 * and drops the state cache's shadows, GLRenderTest adds the GPU capabilities and identity
 * matrices, and OffscreenRenderTest then binds a kSide-square target and checks that it is
 * complete. Each derived SetUp calls its base first and returns when the base skipped, so a
 * machine without GL skips every test instead of failing it.
 */
#include "support/GLTestContext.h"

#include <memory>

#include "app/Director.h"
#include "foundation/Mat4.h"
#include "platform/GL.h"
#include "platform/GLDraw.h"
#include "platform/host/GLContext.h"
#include "renderer/Configuration.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"

namespace kite::test {

host::GLContext* glTestContext() {
  // Built on the first call and kept for the whole process; a null result is kept too, so later
  // calls do not try again.
  static std::unique_ptr<host::GLContext> context = host::GLContext::createHeadless();
  return context.get();
}

void GLTest::SetUp() {
  host::GLContext* context = glTestContext();
  if (!context) GTEST_SKIP() << "no headless GL context";
  ASSERT_TRUE(context->makeCurrent());
  // Drops the cache's remembered bindings, so state left by an earlier test cannot make the engine
  // skip a GL call it needs.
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

bool drawGreenCover(float z) {
  static const char* kVertex = R"(
attribute vec4 a_position;
uniform float u_z;
void main() { gl_Position = vec4(a_position.xy, u_z, 1.0); }
)";
  static const char* kFragment = R"(
void main() { gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0); }
)";
  GLProgram* program = GLProgram::createWithByteArrays(kVertex, kFragment);
  if (!program) return false;
  GLProgramState* state = GLProgramState::create(program);
  // One oversized triangle, (-1,-1), (3,-1), (-1,3), whose inner part covers the whole clip square
  // from -1 to 1, so every pixel is drawn once without a second triangle.
  static const float kPositions[] = {-1, -1, 3, -1, -1, 3};
  state->setVertexAttribPointer("a_position", 2, GL_FLOAT, false, 0, const_cast<float*>(kPositions));
  state->setUniformFloat("u_z", z);
  // With no VAO and no array buffer bound, the attribute pointer set above is read from client
  // memory, from kPositions.
  GL::bindVAO(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  state->apply(Mat4::IDENTITY);
  GL::drawArrays(GL_TRIANGLES, 0, 3);
  return true;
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
  // One D24S8 render buffer serves as both the depth and the stencil attachment.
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
  // Rows are read tightly packed, so the four bytes land directly in rgba.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  return rgba;
}

void OffscreenRenderTest::SetUp() {
  GLRenderTest::SetUp();
  if (IsSkipped()) return;
  target = std::make_unique<OffscreenTarget>(kSide, kSide);
  ASSERT_TRUE(target->isComplete());
}

bool OffscreenRenderTest::everywhere(const std::array<uint8_t, 4>& rgba) const {
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      if (target->pixel(x, y) != rgba) return false;
    }
  }
  return true;
}

void OffscreenRenderTest::TearDown() {
  target.reset();
  // Reset after the target is deleted, so the next test starts with these tests off and the masks
  // open, whatever this test enabled.
  for (const GLenum cap : {GL_DEPTH_TEST, GL_STENCIL_TEST, GL_SCISSOR_TEST, GL_CULL_FACE}) glDisable(cap);
  glDepthMask(GL_FALSE);
  glStencilMask(0xFFFFFFFF);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

}  // namespace kite::test
