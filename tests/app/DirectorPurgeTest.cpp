#include <gtest/gtest.h>

#include <memory>

#include "app/Director.h"
#include "nodes/Layer.h"
#include "nodes/RenderFixture.h"
#include "platform/GL.h"
#include "renderer/FrameBuffer.h"
#include "support/TestGLView.h"

using namespace kite;

namespace {

class DirectorPurgeTest : public test::FrameTest {};

// A director ended before its first frame takes its default frame buffer with
// it, so the next director draws into the frame buffer bound when it starts.
TEST_F(DirectorPurgeTest, NextDirectorTakesTheBoundFrameBuffer) {
  Director::getInstance()->end();
  Director::getInstance()->mainLoop();
  ASSERT_FALSE(Director::hasInstance());

  // The first target stays alive so the second gets another GL name.
  auto second = std::make_unique<test::OffscreenTarget>(kSize, kSize);
  ASSERT_TRUE(second->isComplete());
  GLint bound = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
  auto* view = test::TestGLView::create(kSize, kSize);
  Director::getInstance()->setOpenGLView(view);
  auto* fbo = experimental::FrameBuffer::getOrCreateDefaultFBO(view);
  ASSERT_NE(fbo, nullptr);
  EXPECT_EQ(fbo->getFBO(), static_cast<uint32_t>(bound));

  drawFrame(LayerColor::create(Color4B(0, 0, 255, 255)));
  Director::getInstance()->end();
  Director::getInstance()->mainLoop();
  test::Pixel got = second->pixel(4, 4);
  EXPECT_EQ(got, (test::Pixel{0, 0, 255, 255}));
}

}  // namespace
