#include "platform/GLDraw.h"

#include <functional>
#include <memory>
#include <string>

#include "platform/GL.h"
#include "platform/host/GLContext.h"
#include "renderer/GLStateCache.h"
#include "support/GLTestContext.h"
#include "support/Pixels.h"

namespace kite {
namespace {

using kite::test::kGreen;

constexpr int kSize = test::OffscreenRenderTest::kSide;

class GLDrawTest : public test::OffscreenRenderTest {
 protected:
  void SetUp() override {
    test::OffscreenRenderTest::SetUp();
    if (IsSkipped()) return;
    GL::forgetDepthStencil();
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

  static void cover(float z) { ASSERT_TRUE(test::drawGreenCover(z)); }

  // Clears depth to `depth` in the bottom left pixel only.
  static void clearCornerDepth(float depth) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 1, 1);
    glDepthMask(GL_TRUE);
    glClearDepthf(depth);
    GL::clear(GL_DEPTH_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
  }

  // True when depth is 1 and stencil 0 at every pixel: green drawn where
  // depth is less than window depth 0.75 and the stencil equals 0 covers all.
  bool holdsTheFrameClear() { return coversWhere(GL_LESS, 0.5f); }

  // Whether green drawn at clip z where the depth test `func` and a stencil
  // of 0 pass covers every pixel.
  bool coversWhere(GLenum func, float z) {
    glClearColor(0, 0, 1, 1);
    GL::clear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(func);
    glDepthMask(GL_FALSE);
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_EQUAL, 0, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    cover(z);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_DEPTH_TEST);
    return everywhere(kGreen);
  }

  // The depth-stencil render buffer of the bound frame buffer.
  static GLuint depthStencilBuffer() {
    GLint name = 0;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT,
                                          GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
    return static_cast<GLuint>(name);
  }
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
      {"part cleared to another depth", [] { clearCornerDepth(0); }, 1},
      {"part cleared to the same depth", [] { clearCornerDepth(1); }, 2},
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

// A clear that GL refuses for an unknown bit writes nothing and records
// nothing: the next clear to the value it asked for still runs.
TEST_F(GLDrawTest, RefusedClearRecordsNothing) {
  frameClear();
  glClearDepthf(0);
  GL::clear(GL_DEPTH_BUFFER_BIT | 0x1u);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_INVALID_VALUE));
  const int before = GL::depthStencilClearsSkipped();
  GL::clear(GL_DEPTH_BUFFER_BIT);
  EXPECT_EQ(GL::depthStencilClearsSkipped(), before);
  EXPECT_TRUE(coversWhere(GL_GEQUAL, -1.0f));  // depth 0 everywhere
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

// Another context's buffer of the same name is another buffer: after the
// switch a clear there runs whole.
TEST_F(GLDrawTest, AnotherContextEndsTheRecord) {
  const GLuint name = depthStencilBuffer();
  std::unique_ptr<host::GLContext> other = host::GLContext::createHeadless();
  ASSERT_TRUE(other && other->makeCurrent());
  GLuint framebuffer = 0, color = 0, depthStencil = 0;
  glGenFramebuffers(1, &framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glGenRenderbuffers(1, &color);
  while (depthStencil < name) glGenRenderbuffers(1, &depthStencil);
  ASSERT_EQ(depthStencil, name);
  glBindRenderbuffer(GL_RENDERBUFFER, color);
  GL::renderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, kSize, kSize);
  glBindRenderbuffer(GL_RENDERBUFFER, depthStencil);
  GL::renderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, kSize, kSize);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthStencil);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthStencil);

  ASSERT_TRUE(test::glTestContext()->makeCurrent());
  frameClear();
  ASSERT_TRUE(other->makeCurrent());
  const int before = GL::depthStencilClearsSkipped();
  frameClear();
  EXPECT_EQ(GL::depthStencilClearsSkipped(), before);
  other.reset();
  ASSERT_TRUE(test::glTestContext()->makeCurrent());
}

}  // namespace
}  // namespace kite
