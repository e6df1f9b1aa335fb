#include "platform/GLDraw.h"
#include "renderer/FrameBuffer.h"

#include "foundation/AutoreleasePool.h"
#include "platform/GL.h"
#include "renderer/Configuration.h"
#include "renderer/Texture2D.h"
#include "support/GLCallRecorder.h"
#include "support/GLTestContext.h"
#include "support/LogCapture.h"
#include "support/TestGLView.h"

namespace kite {
namespace {

using experimental::FrameBuffer;
using experimental::RenderTarget;
using experimental::RenderTargetDepthStencil;
using experimental::RenderTargetRenderBuffer;
using experimental::Viewport;

class FrameBufferTest : public test::GLRenderTest {
 protected:
  static std::array<uint8_t, 4> readBack(FrameBuffer* frameBuffer, int x, int y) {
    frameBuffer->applyFBO();
    std::array<uint8_t, 4> rgba{};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
  }
};

TEST(Viewport, DefaultIsTheWholeWindow) {
  const Viewport viewport;
  EXPECT_EQ(viewport._left, 0.0f);
  EXPECT_EQ(viewport._bottom, 0.0f);
  EXPECT_EQ(viewport._width, 1.0f);
  EXPECT_EQ(viewport._height, 1.0f);
}

// The default frame buffer wraps what is bound at the first request, needs a
// view, is cleared with its values and stays bound; once gone, nothing happens.
TEST_F(FrameBufferTest, DefaultFrameBuffer) {
  EXPECT_EQ(FrameBuffer::getOrCreateDefaultFBO(nullptr), nullptr);
  test::OffscreenTarget target(4, 4);
  GLint bound = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
  auto* view = test::TestGLView::create(4, 4);
  FrameBuffer* fbo = FrameBuffer::getOrCreateDefaultFBO(view);
  ASSERT_NE(fbo, nullptr);
  fbo->retain();
  EXPECT_EQ(FrameBuffer::getOrCreateDefaultFBO(view), fbo);
  EXPECT_TRUE(fbo->isDefaultFBO());
  EXPECT_EQ(fbo->getFBO(), GLuint(bound));
  EXPECT_FALSE(fbo->attachRenderTarget(RenderTargetRenderBuffer::create(4, 4)));

  fbo->setClearColor(Color4F(0.0f, 0.0f, 1.0f, 1.0f));
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  FrameBuffer::clearAllFBOs();
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
  EXPECT_EQ(GLuint(bound), fbo->getFBO());
  const auto rgba = target.pixel(1, 1);
  EXPECT_EQ(rgba[2], 255);
  GLfloat depth = 0.0f;
  glGetFloatv(GL_DEPTH_CLEAR_VALUE, &depth);
  EXPECT_EQ(depth, 1.0f);

  fbo->release();
  PoolManager::getInstance()->getCurrentPool()->clear();
  test::GLCallRecorder calls;
  FrameBuffer::applyDefaultFBO();
  FrameBuffer::clearAllFBOs();
  EXPECT_EQ(calls.total(), 0);
}

// An off-screen frame buffer with a texture target and depth-stencil is
// cleared with its colour; the texture holds the pixels afterwards.
TEST_F(FrameBufferTest, RenderIntoTextureTarget) {
  FrameBuffer* fbo = FrameBuffer::create(1, 8, 8);
  ASSERT_NE(fbo, nullptr);
  RenderTarget* colour = RenderTarget::create(8, 8);
  ASSERT_NE(colour, nullptr);
  ASSERT_NE(colour->getTexture(), nullptr);
  EXPECT_EQ(colour->getTexture()->getPixelsWide(), 8);
  ASSERT_TRUE(fbo->attachRenderTarget(colour));
  ASSERT_TRUE(fbo->attachDepthStencilTarget(RenderTargetDepthStencil::create(8, 8)));
  fbo->setClearColor(Color4F(1.0f, 0.0f, 0.0f, 1.0f));
  fbo->clearFBO();
  EXPECT_TRUE(fbo->isComplete());
  auto rgba = readBack(fbo, 3, 3);
  EXPECT_EQ(rgba[0], 255);
  EXPECT_EQ(rgba[1], 0);

  // Drawing into it with scissor shows where it was drawn.
  glEnable(GL_SCISSOR_TEST);
  glScissor(0, 0, 2, 2);
  glClearColor(0, 1, 0, 1);
  GL::clear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
  EXPECT_EQ(readBack(fbo, 1, 1)[1], 255);
  EXPECT_EQ(readBack(fbo, 5, 5)[0], 255);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// A colour render buffer works as well; replacing a target re-attaches it.
TEST_F(FrameBufferTest, RenderBufferTarget) {
  FrameBuffer* fbo = FrameBuffer::create(2, 4, 4);
  ASSERT_TRUE(fbo->attachRenderTarget(RenderTargetRenderBuffer::create(4, 4)));
  fbo->setClearColor(Color4F(0.0f, 1.0f, 0.0f, 1.0f));
  fbo->clearFBO();
  EXPECT_EQ(readBack(fbo, 0, 0)[1], 255);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  EXPECT_EQ(FrameBuffer::create(3, 0, 4), nullptr);
}

// A frame buffer whose colour target was resized away from its depth-stencil,
// or given a format GL cannot draw into, is reported once and not cleared into.
TEST_F(FrameBufferTest, IncompleteAfterResizeIsReported) {
  const Texture2D::PixelFormat formats[] = {Texture2D::PixelFormat::RGBA8888,
                                            Texture2D::PixelFormat::A8};
  for (const auto format : formats) {
    SCOPED_TRACE(int(format));
    FrameBuffer* fbo = FrameBuffer::create(4, 8, 8);
    ASSERT_TRUE(fbo->attachRenderTarget(RenderTarget::create(8, 8)));
    ASSERT_TRUE(fbo->attachDepthStencilTarget(RenderTargetDepthStencil::create(8, 8)));
    ASSERT_TRUE(fbo->applyFBO());

    test::LogCapture log;
    const unsigned int size = format == Texture2D::PixelFormat::A8 ? 8 : 16;
    ASSERT_TRUE(fbo->attachRenderTarget(RenderTarget::create(size, size, format)));
    test::GLCallRecorder calls;
    fbo->clearFBO();
    EXPECT_FALSE(fbo->isComplete());
    EXPECT_EQ(calls.count("glClear"), 0);
    EXPECT_TRUE(log.contains("incomplete"));
    log.clear();
    EXPECT_FALSE(fbo->applyFBO());
    EXPECT_FALSE(log.contains("incomplete"));  // once per change, not per frame
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }
}

}  // namespace
}  // namespace kite
