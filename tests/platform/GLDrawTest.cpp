#include "platform/GLDraw.h"

#include <functional>
#include <memory>
#include <string>

#include "foundation/Mat4.h"
#include "platform/GL.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "support/GLTestContext.h"
#include "support/Pixels.h"

namespace kite {
namespace {

using kite::test::kGreen;

const char* kProbeVertex = R"(
attribute vec4 a_position;
uniform float u_z;
void main() { gl_Position = vec4(a_position.xy, u_z, 1.0); }
)";
const char* kProbeFragment = R"(
void main() { gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0); }
)";

constexpr int kSize = 4;

class GLDrawTest : public test::GLRenderTest {
 protected:
  void SetUp() override {
    test::GLRenderTest::SetUp();
    if (IsSkipped()) return;
    target = std::make_unique<test::OffscreenTarget>(kSize, kSize);
    ASSERT_TRUE(target->isComplete());
    GL::forgetDepthStencil();
  }
  void TearDown() override {
    target.reset();
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_FALSE);
    glStencilMask(0xFFFFFFFF);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  }

  // The frame's clear: colour black, depth 1, stencil 0, all of them whole.
  static void frameClear() {
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    glClearColor(0, 0, 0, 1);
    glClearDepthf(1);
    glClearStencil(0);
    GL::clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  }

  // A triangle over the whole target at clip z, with whatever tests are on.
  static void cover(float z) {
    GLProgram* program = GLProgram::createWithByteArrays(kProbeVertex, kProbeFragment);
    ASSERT_NE(program, nullptr);
    GLProgramState* state = GLProgramState::create(program);
    const float positions[] = {-1, -1, 3, -1, -1, 3};
    state->setVertexAttribPointer("a_position", 2, GL_FLOAT, false, 0,
                                  const_cast<float*>(positions));
    state->setUniformFloat("u_z", z);
    GL::bindVAO(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    state->apply(Mat4::IDENTITY);
    GL::drawArrays(GL_TRIANGLES, 0, 3);
  }

  // True when depth is 1 and stencil 0 at every pixel: green drawn where
  // depth is less than window depth 0.75 and the stencil equals 0 covers all.
  bool holdsTheFrameClear() {
    glClearColor(0, 0, 1, 1);
    GL::clear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_FALSE);
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_EQUAL, 0, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    cover(0.5f);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_DEPTH_TEST);
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) {
        if (target->pixel(x, y) != kGreen) return false;
      }
    }
    return true;
  }

  // The depth-stencil render buffer of the bound frame buffer.
  static GLuint depthStencilBuffer() {
    GLint name = 0;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT,
                                          GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
    return static_cast<GLuint>(name);
  }

  std::unique_ptr<test::OffscreenTarget> target;
};

// Between two frame clears, whatever may have written depth or stencil makes
// the second clear write them again; what left them as cleared lets it skip
// them. Either way the buffers hold the clear afterwards.
TEST_F(GLDrawTest, SecondClearSkipsOnlyWhatHoldsItsValue) {
  struct Case {
    const char* name;
    std::function<void()> between;
    int skipped;  // buffers the second clear leaves out
  };
  const Case cases[] = {
      {"nothing", [] {}, 2},
      {"draw without tests",
       [] {
         glDepthMask(GL_TRUE);
         cover(-1.0f);
       },
       2},
      {"draw with the depth test",
       [] {
         glEnable(GL_DEPTH_TEST);
         glDepthFunc(GL_ALWAYS);
         glDepthMask(GL_TRUE);
         cover(-1.0f);
         glDisable(GL_DEPTH_TEST);
       },
       0},
      {"draw with the stencil test",
       [] {
         glEnable(GL_STENCIL_TEST);
         glStencilFunc(GL_ALWAYS, 1, 0xFF);
         glStencilOp(GL_REPLACE, GL_REPLACE, GL_REPLACE);
         cover(0.0f);
         glDisable(GL_STENCIL_TEST);
       },
       0},
      {"part cleared to another depth",
       [] {
         glEnable(GL_SCISSOR_TEST);
         glScissor(0, 0, 1, 1);
         glDepthMask(GL_TRUE);
         glClearDepthf(0);
         GL::clear(GL_DEPTH_BUFFER_BIT);
         glDisable(GL_SCISSOR_TEST);
       },
       1},
      {"part cleared to the same depth",
       [] {
         glEnable(GL_SCISSOR_TEST);
         glScissor(0, 0, 1, 1);
         glDepthMask(GL_TRUE);
         glClearDepthf(1);
         GL::clear(GL_DEPTH_BUFFER_BIT);
         glDisable(GL_SCISSOR_TEST);
       },
       2},
      {"one stencil bit cleared to 1",
       [] {
         glStencilMask(0x1);
         glClearStencil(1);
         GL::clear(GL_STENCIL_BUFFER_BIT);
       },
       1},
      {"depth cleared under a false depth mask",
       [] {
         glDepthMask(GL_FALSE);
         glClearDepthf(0);
         GL::clear(GL_DEPTH_BUFFER_BIT);
       },
       2},
      {"new storage",
       [] {
         glBindRenderbuffer(GL_RENDERBUFFER, depthStencilBuffer());
         GL::renderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, kSize, kSize);
       },
       0},
      {"new storage, then a part cleared",
       [] {
         glBindRenderbuffer(GL_RENDERBUFFER, depthStencilBuffer());
         GL::renderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, kSize, kSize);
         glEnable(GL_SCISSOR_TEST);
         glScissor(0, 0, 1, 1);
         glDepthMask(GL_TRUE);
         glClearDepthf(1);
         glStencilMask(0xFF);
         glClearStencil(0);
         GL::clear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
         glDisable(GL_SCISSOR_TEST);
       },
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    frameClear();
    c.between();
    const int before = GL::depthStencilClearsSkipped();
    frameClear();
    EXPECT_EQ(GL::depthStencilClearsSkipped() - before, c.skipped);
    EXPECT_TRUE(holdsTheFrameClear());
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  }
}

// The record follows the buffers a clear finds attached: after another
// frame buffer's clear, a clear here runs whole, and back there as well.
TEST_F(GLDrawTest, RecordFollowsTheAttachedBuffers) {
  GLint mine = 0, theirs = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &mine);
  test::OffscreenTarget other(kSize, kSize);
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &theirs);
  glDepthMask(GL_TRUE);
  glClearDepthf(0);
  GL::clear(GL_DEPTH_BUFFER_BIT);

  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(mine));
  frameClear();
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(theirs));
  const int before = GL::depthStencilClearsSkipped();
  frameClear();
  EXPECT_EQ(GL::depthStencilClearsSkipped() - before, 0);
  EXPECT_TRUE(holdsTheFrameClear());
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(mine));
  frameClear();
  EXPECT_EQ(GL::depthStencilClearsSkipped() - before, 0);
  EXPECT_TRUE(holdsTheFrameClear());
}

}  // namespace
}  // namespace kite
