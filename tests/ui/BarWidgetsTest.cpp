#include <string>
#include <vector>

#include "nodes/Sprite.h"
#include "support/LogCapture.h"
#include "text/LabelFixture.h"
#include "ui/LoadingBar.h"
#include "ui/Scale9Sprite.h"
#include "ui/Slider.h"
#include "ui/TouchFixture.h"

namespace kite::ui {
namespace {

using Calls = std::vector<std::string>;

class BarWidgetsTest : public test::TouchFrameTest {
 protected:
  // A 200 x 16 slider drawn at a quarter of its size with its origin at
  // (4, 28); a 16 x 16 ball. Its events are recorded.
  Slider* slider() {
    Slider* s = Slider::create(test::writeSolidImage(dir, "bar.png", 64, 16, {0, 0, 255, 255}),
                               test::writeSolidImage(dir, "ball.png", 16, 16, {255, 255, 255, 255}));
    s->ignoreContentAdaptWithSize(false);
    s->setContentSize(Size(200, 16));
    s->setAnchorPoint(Vec2::ZERO);
    s->setPosition(Vec2(4, 28));
    s->setScale(0.25f);
    record(s);
    return s;
  }
  void record(Slider* s) {
    s->setName("S");
    test::listen(s, &calls);
    s->addEventListener([this](Ref*, Slider::EventType type) {
      static const char* const kNames[] = {"percent", "down", "up", "cancel"};
      calls.push_back(std::string("S.") + kNames[static_cast<int>(type)]);
    });
    s->addKTSEventListener([this](Ref*, int code) { codes.push_back(code); });
  }
  // The screen x of the slider's local x.
  static float screenX(float local) { return 4.0f + local * 0.25f; }

  test::TempDir dir;
  Calls calls;
  std::vector<int> codes;
};

// A drag from the ball: local x 50.9 gives 25, each move raises percent
// changed, past the end it stays at the maximum, and a release outside gives
// ended, click, then ball up. The general callback hears 0 each time.
TEST_F(BarWidgetsTest, SliderDrag) {
  Slider* s = slider();
  drawFrame(s);
  touch("begin", screenX(2), 30);
  EXPECT_EQ(s->getPercent(), 1);
  touch("move", screenX(50.9f), 30);
  EXPECT_EQ(s->getPercent(), 25);
  touch("move", screenX(50.9f), 30);
  touch("move", screenX(230), 30);
  EXPECT_EQ(s->getPercent(), 100);
  touch("end", 60, 60);
  EXPECT_EQ(calls, (Calls{"S.began", "S.down", "S.percent", "S.percent", "S.percent", "S.ended", "S.click",
                          "S.up"}));
  EXPECT_EQ(codes, std::vector<int>(5, 0));
  // The ball sits at the percent.
  EXPECT_FLOAT_EQ(s->getSlidBallRenderer()->getPositionX(), 200.0f);
}

// Only a touch on the ball is claimed; the percent does not jump.
TEST_F(BarWidgetsTest, SliderClaimsOnlyTheBall) {
  Slider* s = slider();
  drawFrame(s);
  touch("begin", screenX(150), 30);
  touch("end", screenX(150), 30);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(s->getPercent(), 0);
}

// Percents are clamped; a maximum of 0 or less is refused with a log line; a
// slider without a bar (length 0) gives percent 0 from a touch on its ball.
TEST_F(BarWidgetsTest, SliderPercentLimits) {
  Slider* s = slider();
  s->setPercent(150);
  EXPECT_EQ(s->getPercent(), 100);
  s->setPercent(-5);
  EXPECT_EQ(s->getPercent(), 0);
  test::LogCapture log;
  s->setMaxPercent(0);
  s->setMaxPercent(-3);
  EXPECT_EQ(s->getMaxPercent(), 100);
  EXPECT_TRUE(log.contains("setMaxPercent"));

  Slider* bare = Slider::create();
  bare->loadSlidBallTextureNormal(test::writeSolidImage(dir, "ball.png", 16, 16, {255, 255, 255, 255}));
  bare->setPosition(Vec2(32, 32));
  record(bare);
  drawFrame(bare);
  touch("begin", 32, 32);
  touch("move", 36, 32);
  touch("end", 36, 32);
  EXPECT_EQ(bare->getPercent(), 0);
  EXPECT_EQ(calls, (Calls{"S.began", "S.down", "S.percent", "S.ended", "S.click", "S.up"}));
}

class LoadingBarTest : public BarWidgetsTest {
 protected:
  // The sheet's bar with its bottom left at (0, 16): the top row of cells
  // (red, green, blue, yellow) spans y 32 .. 48.
  LoadingBar* bar(float percent) {
    LoadingBar* b = LoadingBar::create(test::writeGlyphSheet(dir), percent);
    b->setAnchorPoint(Vec2::ZERO);
    b->setPosition(Vec2(0, 16));
    return b;
  }
  // Nothing drawn there: the cleared frame.
  bool isEmpty(int x, int y) const {
    const test::Pixel p = target->pixel(x, y);
    return p[0] == 0 && p[1] == 0 && p[2] == 0;
  }
};

// Nine-slice off: at 25 percent the left quarter of the texture shows; with
// direction right, half of it shows mirrored at the right edge.
TEST_F(LoadingBarTest, CutsTheTexture) {
  LoadingBar* left = bar(25);
  drawFrame(left);
  EXPECT_TRUE(pixelIs(8, 40, {255, 0, 0, 255}));  // the red cell
  EXPECT_TRUE(isEmpty(24, 40));                   // the green cell is cut off

  LoadingBar* right = bar(50);
  right->setDirection(LoadingBar::Direction::RIGHT);
  drawFrame(right);
  EXPECT_TRUE(pixelIs(56, 40, {255, 0, 0, 255}));  // red, mirrored to the right edge
  EXPECT_TRUE(pixelIs(40, 40, {0, 255, 0, 255}));  // then green
  EXPECT_TRUE(isEmpty(8, 40));                      // nothing on the left half
}

// Percents clamp; nine-slice at 0 has width 0; a percent set before any image
// applies when the image comes.
TEST_F(LoadingBarTest, PercentRules) {
  LoadingBar* b = LoadingBar::create();
  EXPECT_EQ(b->getPercent(), 100.0f);
  for (auto [set, want] : {std::pair{150.0f, 100.0f}, {-3.0f, 0.0f}, {42.5f, 42.5f}, {25.0f, 25.0f}}) {
    b->setPercent(set);
    EXPECT_EQ(b->getPercent(), want);
  }
  b->loadTexture(test::writeGlyphSheet(dir));
  ASSERT_NE(b->getBarRenderer()->getSprite(), nullptr);
  EXPECT_FLOAT_EQ(b->getBarRenderer()->getSprite()->getTextureRect().size.width, 16.0f);

  b->setScale9Enabled(true);
  b->setPercent(0);
  EXPECT_FLOAT_EQ(b->getBarRenderer()->getPreferredSize().width, 0.0f);
}

}  // namespace
}  // namespace kite::ui
