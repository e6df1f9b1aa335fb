/*
 * Tests the immediate drawing functions, which keep module-wide state: a draw colour, a point size
 * and a program released by free. Each paint runs inside ImmediateNode's custom command during
 * frame rendering, with the node transform as model-view, and records the draw calls and vertices
 * counted meanwhile. TearDown restores the shared state for the next test.
 */
#include "nodes/DrawPrimitives.h"

#include <array>
#include <functional>

#include "app/Director.h"
#include "nodes/RenderFixture.h"
#include "renderer/RenderCommand.h"
#include "renderer/Renderer.h"
#include "support/Pixels.h"

namespace kite {
namespace {

using kite::test::kRed;
using kite::test::kGreen;
using kite::test::kBlack;

// A node that runs immediate drawing from its custom command, with its
// transform loaded as the director's model-view.
class ImmediateNode : public Node {
 public:
  static ImmediateNode* create(std::function<void()> paint) {
    auto* node = new ImmediateNode();
    node->init();
    node->_paint = std::move(paint);
    node->autorelease();
    return node;
  }
  // The command runs later, while the renderer executes its queue. The push and pop around the
  // loaded transform keep the model-view stack balanced, and counter differences keep only paint's
  // batches and vertices. It captures this, so the node must live until rendering.
  void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override {
    _command.init(_globalZOrder, transform, flags);
    _command.func = [this, transform]() {
      auto* director = Director::getInstance();
      director->pushMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
      director->loadMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW, transform);
      auto* r = director->getRenderer();
      const int64_t batches = r->getDrawnBatches(), vertices = r->getDrawnVertices();
      _paint();
      drawnBatches = r->getDrawnBatches() - batches;
      drawnVertices = r->getDrawnVertices() - vertices;
      director->popMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    };
    renderer->addCommand(&_command);
  }
  int64_t drawnBatches = 0, drawnVertices = 0;

 private:
  std::function<void()> _paint;
  CustomCommand _command;
};

class DrawPrimitivesTest : public test::FrameTest {
 protected:
  // Colour, point size and content scale outlive a test, so each is reset here.
  void TearDown() override {
    DrawPrimitives::setDrawColor4F(1, 1, 1, 1);
    Director::getInstance()->setContentScaleFactor(1);
    DrawPrimitives::setPointSize(1);
    test::FrameTest::TearDown();
  }
  // Draws one frame with paint and returns (batches, vertices) it counted.
  std::pair<int64_t, int64_t> paint(std::function<void()> fn) {
    auto* node = ImmediateNode::create(std::move(fn));
    drawFrame(node);
    return {node->drawnBatches, node->drawnVertices};
  }
};

// Module defaults, and the point size taken at the content scale of the call.
TEST_F(DrawPrimitivesTest, ColourAndPointSize) {
  auto colour = [] {
    const Color4F& c = DrawPrimitives::getDrawColor();
    return std::array<float, 4>{c.r, c.g, c.b, c.a};
  };
  EXPECT_EQ(colour(), (std::array<float, 4>{1, 1, 1, 1}));
  EXPECT_FLOAT_EQ(DrawPrimitives::getPointSize(), 1);
  // A size of 2 set at scale 2 reads back as 4 at scale 1, because it is scaled when set and not
  // again.
  Director::getInstance()->setContentScaleFactor(2);
  DrawPrimitives::setPointSize(2);
  Director::getInstance()->setContentScaleFactor(1);
  EXPECT_FLOAT_EQ(DrawPrimitives::getPointSize(), 4);
  DrawPrimitives::setDrawColor4B(255, 0, 0, 255);
  EXPECT_EQ(colour(), (std::array<float, 4>{1, 0, 0, 1}));
}

// A solid rect takes its own colour and leaves the draw colour for the line
// that follows; points are drawn at the stored size.
TEST_F(DrawPrimitivesTest, SolidShapesKeepTheDrawColour) {
  DrawPrimitives::setDrawColor4F(0, 1, 0, 1);
  DrawPrimitives::setPointSize(4);
  paint([] {
    DrawPrimitives::drawSolidRect(Vec2(0, 0), Vec2(32, 32), Color4F(1, 0, 0, 1));
    // With no colour given, the line uses the green draw colour; the red rect left it unchanged.
    DrawPrimitives::drawLine(Vec2(0, 40.5f), Vec2(64, 40.5f));
    DrawPrimitives::drawPoint(Vec2(50, 10));
  });
  EXPECT_TRUE(pixelIs(16, 16, kRed));
  EXPECT_TRUE(pixelIs(40, 16, kBlack));
  EXPECT_TRUE(pixelIs(20, 40, kGreen));
  EXPECT_TRUE(pixelIs(20, 44, kBlack));
  // A 4-pixel point at (50,10) covers (49,9) but not (53,10).
  EXPECT_TRUE(pixelIs(49, 9, kGreen));
  EXPECT_TRUE(pixelIs(50, 10, kGreen));
  EXPECT_TRUE(pixelIs(53, 10, kBlack));
}

// Draw calls and vertices each primitive counts.
TEST_F(DrawPrimitivesTest, StatisticsPerPrimitive) {
  const Vec2 tri[] = {Vec2(1, 1), Vec2(10, 1), Vec2(5, 9)};
  struct Case {
    const char* name;
    std::function<void()> fn;
    int64_t batches, vertices;
  };
  // A rect is four single-line calls of 2 vertices each. An 8-segment circle has 9 vertices (start
  // repeated), or 10 with the centre. A closed triangle is one call of 3, and a 6-segment cubic
  // has 7 points.
  const Case cases[] = {
      {"rect", [] { DrawPrimitives::drawRect(Vec2(2, 2), Vec2(20, 20)); }, 4, 8},
      {"circle", [] { DrawPrimitives::drawCircle(Vec2(32, 32), 10, 0, 8, false); }, 1, 9},
      {"circle to centre", [] { DrawPrimitives::drawCircle(Vec2(32, 32), 10, 0, 8, true); }, 1, 10},
      {"solid circle", [] { DrawPrimitives::drawSolidCircle(Vec2(32, 32), 10, 0, 8); }, 1, 9},
      {"closed poly", [&] { DrawPrimitives::drawPoly(tri, 3, true); }, 1, 3},
      {"cubic", [] { DrawPrimitives::drawCubicBezier(Vec2(0, 0), Vec2(10, 30), Vec2(30, 10), Vec2(40, 40), 6); },
       1, 7},
  };
  for (const Case& c : cases) {
    auto [batches, vertices] = paint(c.fn);
    EXPECT_EQ(batches, c.batches) << c.name;
    EXPECT_EQ(vertices, c.vertices) << c.name;
  }
}

// After free the next call fetches the program again and still draws.
TEST_F(DrawPrimitivesTest, FreeThenDrawAgain) {
  DrawPrimitives::setDrawColor4F(1, 0, 0, 1);
  // The colour set before free survives it.
  DrawPrimitives::free();
  paint([] { DrawPrimitives::drawSolidCircle(Vec2(32, 32), 20, 0, 16); });
  EXPECT_TRUE(pixelIs(32, 32, kRed));
  EXPECT_TRUE(pixelIs(2, 2, kBlack));
  DrawPrimitives::free();
  paint([] { DrawPrimitives::drawSolidCircle(Vec2(32, 32), 20, 0, 16); });
  EXPECT_TRUE(pixelIs(32, 32, kRed));
}

}  // namespace
}  // namespace kite
