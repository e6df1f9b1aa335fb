// Whole frames drawn through the director into an off-screen target, and
// pixel checks on what they left.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <memory>

#include "app/Director.h"
#include "nodes/Scene.h"
#include "support/GLTestContext.h"
#include "support/Pixels.h"
#include "support/TestGLView.h"

namespace kite::test {

class FrameTest : public GLRenderTest {
 protected:
  static constexpr int kSize = 64;

  void SetUp() override {
    GLRenderTest::SetUp();
    if (IsSkipped()) return;
    // Bound first, so the director's default frame buffer is this target.
    target = std::make_unique<OffscreenTarget>(kSize, kSize);
    ASSERT_TRUE(target->isComplete());
    Director::getInstance()->setOpenGLView(TestGLView::create(kSize, kSize));
  }
  void TearDown() override {
    if (Director::hasInstance()) {
      Director::getInstance()->end();
      Director::getInstance()->mainLoop();
    }
    target.reset();
  }
  // Runs the content as a new scene and draws one frame.
  void drawFrame(Node* content) {
    auto* scene = Scene::create();
    scene->addChild(content);
    auto* director = Director::getInstance();
    if (director->getRunningScene())
      director->replaceScene(scene);
    else
      director->runWithScene(scene);
    director->mainLoop();
  }
  // Another frame of the running scene.
  void nextFrame() { Director::getInstance()->mainLoop(); }

  ::testing::AssertionResult pixelIs(int x, int y, const Pixel& want, int tolerance = 2) const {
    Pixel got = target->pixel(x, y);
    for (int i = 0; i < 4; ++i)
      if (std::abs(int(got[i]) - int(want[i])) > tolerance)
        return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << int(got[0]) << ","
                                             << int(got[1]) << "," << int(got[2]) << "," << int(got[3]);
    return ::testing::AssertionSuccess();
  }
  // A place that must show a colour, and what is seen there.
  struct PixelProbe {
    int x, y;
    Pixel want;
    const char* what;
  };
  void expectPixels(std::initializer_list<PixelProbe> probes) const {
    for (const PixelProbe& p : probes) EXPECT_TRUE(pixelIs(p.x, p.y, p.want)) << p.what;
  }

  std::unique_ptr<OffscreenTarget> target;
};

}  // namespace kite::test
