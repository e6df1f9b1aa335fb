#include "nodes/ProgressTimer.h"

#include <vector>

#include "actions/ActionProgressTimer.h"
#include "app/Director.h"
#include "foundation/Image.h"
#include "nodes/RenderFixture.h"
#include "nodes/Sprite.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "support/LogCapture.h"
#include "support/Pixels.h"

namespace kite {
namespace {

using kite::test::kRed;
using kite::test::kBlack;

class ProgressTimerTest : public test::FrameTest {
 protected:
  void TearDown() override {
    if (Director::hasInstance()) Director::getInstance()->getTextureCache()->removeAllTextures();
    test::FrameTest::TearDown();
  }
  // A sprite of one opaque red texel per point, size x size points.
  static Sprite* redSprite(int size) {
    std::vector<unsigned char> bytes;
    for (int i = 0; i < size * size; ++i) bytes.insert(bytes.end(), {255, 0, 0, 255});
    auto* image = new Image();
    EXPECT_TRUE(image->initWithRawData(bytes.data(), ssize_t(bytes.size()), size, size, 8, false));
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(image, "red" + std::to_string(size));
    image->release();
    texture->setAliasTexParameters();
    return Sprite::createWithTexture(texture);
  }
  // The alpha points of the timer's records (positions over the sprite size).
  static std::vector<Vec2> alphaPoints(const ProgressTimer* timer, float size) {
    std::vector<Vec2> points;
    for (int i = 0; i < timer->getVertexCount(); ++i)
      points.push_back(timer->getVertexData()[i].vertices * (1.0f / size));
    return points;
  }
  static void expectPoints(const std::vector<Vec2>& got, const std::vector<Vec2>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
      EXPECT_NEAR(got[i].x, want[i].x, 1e-4) << "record " << i;
      EXPECT_NEAR(got[i].y, want[i].y, 1e-4) << "record " << i;
    }
  }
};

// The radial polygon's records: mid point, 12 o'clock, corners passed, hit.
TEST_F(ProgressTimerTest, RadialVertexTable) {
  struct Case {
    float percentage;
    bool reversed;
    std::vector<Vec2> want;
  };
  const Vec2 mid(0.5f, 0.5f), top(0.5f, 1);
  const std::vector<Case> cases = {
      {0, false, {mid, top, top}},
      {25, false, {mid, top, Vec2(1, 1), Vec2(1, 0.5f)}},
      {25, true, {mid, top, Vec2(0, 1), Vec2(0, 0.5f)}},
      {50, false, {mid, top, Vec2(1, 1), Vec2(1, 0), Vec2(0.5f, 0)}},
      {100, false, {mid, top, Vec2(1, 1), Vec2(1, 0), Vec2(0, 0), Vec2(0, 1), top}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.percentage << (c.reversed ? " reversed" : ""));
    auto* timer = ProgressTimer::create(redSprite(8));
    timer->setReverseDirection(c.reversed);
    timer->setPercentage(c.percentage);
    if (c.percentage == 0) timer->setPercentage(1), timer->setPercentage(0);
    expectPoints(alphaPoints(timer, 8), c.want);
  }
}

// Percentages are clamped and an unchanged value rebuilds nothing.
TEST_F(ProgressTimerTest, PercentageClampsAndSkipsRepeats) {
  auto* timer = ProgressTimer::create(redSprite(8));
  timer->setPercentage(150);
  EXPECT_FLOAT_EQ(timer->getPercentage(), 100);
  timer->setPercentage(-5);
  EXPECT_FLOAT_EQ(timer->getPercentage(), 0);
  timer->setPercentage(30);
  EXPECT_EQ(timer->getVertexCount(), 4);
  timer->setType(ProgressTimer::Type::BAR);
  EXPECT_EQ(timer->getVertexData(), nullptr);
  timer->setPercentage(30);  // same value: still nothing built
  EXPECT_EQ(timer->getVertexData(), nullptr);
  EXPECT_EQ(timer->getVertexCount(), 0);
}

// The bar's strip corners for change rates, mid points and direction.
TEST_F(ProgressTimerTest, BarVertexTable) {
  struct Case {
    Vec2 rate, mid;
    bool reversed;
    float percentage;
    std::vector<Vec2> want;
  };
  const std::vector<Case> cases = {
      {Vec2(1, 0), Vec2(0, 0), false, 50, {Vec2(0, 1), Vec2(0, 0), Vec2(0.5f, 1), Vec2(0.5f, 0)}},
      {Vec2(0, 0), Vec2(0.5f, 0.5f), false, 10, {Vec2(0, 1), Vec2(0, 0), Vec2(1, 1), Vec2(1, 0)}},
      {Vec2(1, 0),
       Vec2(0.5f, 0.5f),
       true,
       100,
       {Vec2(0, 1), Vec2(0, 0), Vec2(0, 1), Vec2(0, 0), Vec2(1, 1), Vec2(1, 0), Vec2(1, 1), Vec2(1, 0)}},
      {Vec2(1, 0),
       Vec2(0.5f, 0.5f),
       true,
       0,
       {Vec2(0, 1), Vec2(0, 0), Vec2(0.5f, 1), Vec2(0.5f, 0), Vec2(0.5f, 1), Vec2(0.5f, 0), Vec2(1, 1), Vec2(1, 0)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.percentage << (c.reversed ? " reversed" : ""));
    auto* timer = ProgressTimer::create(redSprite(8));
    timer->setType(ProgressTimer::Type::BAR);
    timer->setBarChangeRate(c.rate);
    timer->setMidpoint(c.mid);
    timer->setReverseDirection(c.reversed);
    timer->setPercentage(c.percentage == 0 ? 1 : 0);
    timer->setPercentage(c.percentage);
    expectPoints(alphaPoints(timer, 8), c.want);
  }
}

// A direction change drops the buffer; the next update builds the size that
// direction needs.
TEST_F(ProgressTimerTest, DirectionChangeRebuildsAtNewSize) {
  auto* timer = ProgressTimer::create(redSprite(8));
  timer->setType(ProgressTimer::Type::BAR);
  timer->setPercentage(40);
  EXPECT_EQ(timer->getVertexCount(), 4);
  timer->setReverseDirection(true);
  EXPECT_EQ(timer->getVertexData(), nullptr);
  timer->setPercentage(60);
  EXPECT_EQ(timer->getVertexCount(), 8);
}

// The midpoint is kept in the unit square; a null sprite builds nothing.
TEST_F(ProgressTimerTest, MidpointClampedAndNullSpriteQuiet) {
  auto* timer = ProgressTimer::create(nullptr);
  timer->setMidpoint(Vec2(-1, 3));
  EXPECT_EQ(timer->getMidpoint(), Vec2(0, 1));
  timer->setPercentage(50);
  EXPECT_EQ(timer->getVertexData(), nullptr);
  timer->setOpacity(10);
  timer->setColor(Color3B(1, 2, 3));
  drawFrame(timer);
  EXPECT_TRUE(pixelIs(32, 32, kBlack));
}

// A quarter sweep shows only the top-right quadrant, in one fan.
TEST_F(ProgressTimerTest, RadialQuarterOnFrame) {
  auto* timer = ProgressTimer::create(redSprite(64));
  timer->setPosition(32, 32);
  timer->setPercentage(25);
  drawFrame(timer);
  EXPECT_TRUE(pixelIs(48, 48, kRed));
  EXPECT_TRUE(pixelIs(60, 36, kRed));
  EXPECT_TRUE(pixelIs(16, 48, kBlack));
  EXPECT_TRUE(pixelIs(48, 16, kBlack));
  EXPECT_TRUE(pixelIs(16, 16, kBlack));
  EXPECT_EQ(Director::getInstance()->getRenderer()->getDrawnVertices(), 4);
}

// A reversed bar draws two strips around the hidden middle.
TEST_F(ProgressTimerTest, ReversedBarOnFrame) {
  auto* timer = ProgressTimer::create(redSprite(64));
  timer->setPosition(32, 32);
  timer->setType(ProgressTimer::Type::BAR);
  timer->setBarChangeRate(Vec2(1, 0));
  timer->setReverseDirection(true);
  timer->setPercentage(50);
  drawFrame(timer);
  EXPECT_TRUE(pixelIs(4, 32, kRed));
  EXPECT_TRUE(pixelIs(60, 32, kRed));
  EXPECT_TRUE(pixelIs(32, 32, kBlack));
  auto* renderer = Director::getInstance()->getRenderer();
  EXPECT_EQ(renderer->getDrawnBatches(), 2);
  EXPECT_EQ(renderer->getDrawnVertices(), 8);
}

// ProgressTo starts from the timer's value; ProgressFromTo from its own,
// clamped by the timer; reverse swaps the ends.
TEST_F(ProgressTimerTest, ProgressActions) {
  auto* a = ProgressTimer::create(redSprite(8));
  auto* b = ProgressTimer::create(redSprite(8));
  a->setPercentage(40);
  b->setPercentage(90);
  auto* to = ProgressTo::create(2, 100);
  to->startWithTarget(a);
  to->update(0.5f);
  EXPECT_FLOAT_EQ(a->getPercentage(), 70);
  to->update(1);
  EXPECT_FLOAT_EQ(a->getPercentage(), 100);
  auto* again = to->clone();
  a->setPercentage(10);
  again->startWithTarget(a);
  again->update(0.5f);
  EXPECT_FLOAT_EQ(a->getPercentage(), 55);
  to->startWithTarget(b);
  to->update(0.5f);
  EXPECT_FLOAT_EQ(b->getPercentage(), 95);
  EXPECT_EQ(to->reverse(), nullptr);

  auto* fromTo = ProgressFromTo::create(1, -50, 150);
  fromTo->startWithTarget(a);
  for (auto [t, want] : {std::pair{0.2f, 0.f}, {0.5f, 50.f}, {0.8f, 100.f}}) {
    fromTo->update(t);
    EXPECT_FLOAT_EQ(a->getPercentage(), want) << t;
  }
  auto* back = ProgressFromTo::create(1, 0, 100)->reverse();
  back->startWithTarget(a);
  back->update(0.25f);
  EXPECT_FLOAT_EQ(a->getPercentage(), 75);
}

// A progress action on a node that is no timer changes nothing and says so.
TEST_F(ProgressTimerTest, ProgressActionOnOtherNodeIsLogged) {
  test::LogCapture logs;
  auto* node = Node::create();
  auto* to = ProgressTo::create(1, 50);
  to->startWithTarget(node);
  to->update(1);
  EXPECT_TRUE(logs.contains("not a progress timer"));
}

// A sprite rotated in its sheet: texture coordinates swap the alpha axes,
// positions do not.
TEST_F(ProgressTimerTest, RotatedFrameSwapsTextureAxes) {
  Sprite* plain = redSprite(8);
  Sprite* rotated = Sprite::createWithTexture(plain->getTexture(), Rect(0, 0, 8, 8), true);
  auto* timer = ProgressTimer::create(rotated);
  timer->setType(ProgressTimer::Type::BAR);
  timer->setBarChangeRate(Vec2(1, 0));
  timer->setMidpoint(Vec2(0, 0));
  timer->setPercentage(50);
  const V3F_C4B_T2F_Quad& q = rotated->getQuad();
  const V2F_C4B_T2F& topRight = timer->getVertexData()[2];  // alpha point (0.5, 1)
  EXPECT_NEAR(topRight.vertices.x, 4, 1e-4);
  EXPECT_NEAR(topRight.vertices.y, 8, 1e-4);
  // Swapped: u runs with alpha y (1), v with alpha x (0.5).
  EXPECT_NEAR(topRight.texCoords.u, q.tr.texCoords.u, 1e-5);
  EXPECT_NEAR(topRight.texCoords.v, (q.bl.texCoords.v + q.tr.texCoords.v) / 2, 1e-5);
}

}  // namespace
}  // namespace kite
