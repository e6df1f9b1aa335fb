#include "nodes/StatsDisplay.h"

#include <string>

#include "app/Director.h"
#include "foundation/Image.h"
#include "nodes/Layer.h"
#include "nodes/RenderFixture.h"
#include "renderer/TextureCache.h"

namespace kite {
namespace {

class StatsDisplayTest : public test::FrameTest {};

// Opaque pixels of one atlas cell.
int inkOf(const Image* image, char c) {
  const int cell = c - stats::kFirstChar;
  int ink = 0;
  for (int y = 0; y < image->getHeight(); ++y)
    for (int x = cell * stats::kCellWidth; x < (cell + 1) * stats::kCellWidth; ++x)
      ink += image->getData()[(y * image->getWidth() + x) * 4 + 3] > 128;
  return ink;
}

// The atlas holds a glyph per cell from '.' on, each inside its cell.
TEST_F(StatsDisplayTest, DigitAtlasFromTheFont) {
  Image* image = stats::createFontImage();
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->getWidth(), (stats::kLastChar - stats::kFirstChar + 1) * stats::kCellWidth);
  EXPECT_EQ(image->getHeight(), stats::kCellHeight);
  for (char c : std::string("./0123456789:GLcalsvert")) EXPECT_GT(inkOf(image, c), 0) << c;
  EXPECT_GT(inkOf(image, '8'), inkOf(image, '1'));
  EXPECT_GT(inkOf(image, '0'), inkOf(image, '.'));
  image->release();
}

// Off: no labels, no atlas and no frame timing.
TEST_F(StatsDisplayTest, OffDoesNothing) {
  auto* director = Director::getInstance();
  director->setDisplayStats(false);
  drawFrame(Layer::create());
  nextFrame();
  EXPECT_FLOAT_EQ(director->getSecondsPerFrame(), 1.0f);
  EXPECT_EQ(director->getStatsLabel(0), nullptr);
  EXPECT_EQ(director->getTextureCache()->getTextureForKey(stats::kTextureKey), nullptr);
}

// On: the atlas is cached, frames are timed and the labels show the counts
// in the bottom-left corner.
TEST_F(StatsDisplayTest, OnTimesFramesAndShowsLabels) {
  auto* director = Director::getInstance();
  director->setDisplayStats(true);
  // One draw call, so the call and vertex labels change from their first text.
  drawFrame(LayerColor::create(Color4B(0, 0, 255, 255), 1, 1));
  nextFrame();
  nextFrame();
  director->setDisplayStats(false);
  EXPECT_NE(director->getTextureCache()->getTextureForKey(stats::kTextureKey), nullptr);
  EXPECT_LT(director->getSecondsPerFrame(), 1.0f);
  ASSERT_NE(director->getStatsLabel(0), nullptr);
  EXPECT_GT(director->getFrameRate(), 0);
  EXPECT_EQ(director->getStatsLabel(2)->getPosition(), Vec2(0, 44));
  EXPECT_EQ(director->getStatsLabel(1)->getPosition(), Vec2(0, 22));
  EXPECT_EQ(stats::getLabelText(director->getStatsLabel(1)).rfind("GL calls:", 0), 0u);
  bool ink = false;
  for (int x = 0; x < 40 && !ink; ++x)
    for (int y = 0; y < 20 && !ink; ++y) ink = target->pixel(x, y)[0] > 100;
  EXPECT_TRUE(ink);
}

}  // namespace
}  // namespace kite
