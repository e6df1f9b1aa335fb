/*
 * Tests DrawNode, which appends shapes as vertices to three buffers (triangles, points, lines) and
 * draws each non-empty buffer as one batch. Buffers are read back through count and vertex
 * accessors to check how many vertices each call appends and where they land: fill fans, mitred
 * borders, capsule segments and curve ends. Other tests check that too-small input appends nothing
 * and logs, that capacity grows and survives clear, and that a rendered frame shows the shapes
 * with one draw call per used buffer.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "RenderFixture.h"
#include "app/Director.h"
#include "nodes/DrawNode.h"
#include "nodes/PointArray.h"
#include "renderer/Renderer.h"
#include "support/LogCapture.h"

using namespace kite;

namespace {

// The node stores colours as bytes, so kRed4F reads back as Color4B(255, 0, 0, 255).
const Color4F kRed4F(1, 0, 0, 1);
const Color4F kGreen4F(0, 1, 0, 1);
const Color4F kBlue4F(0, 0, 1, 1);

class DrawNodeTest : public test::FrameTest {};

bool sameColor(const Color4B& a, const Color4B& b) {
  return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// Colour is checked separately; texture coordinates carry shape data, such as ±1 across a border
// or dot.
void expectVertex(const V2F_C4B_T2F& v, Vec2 pos, Vec2 tex, float eps = 1e-4f) {
  EXPECT_NEAR(v.vertices.x, pos.x, eps);
  EXPECT_NEAR(v.vertices.y, pos.y, eps);
  EXPECT_NEAR(v.texCoords.u, tex.x, eps);
  EXPECT_NEAR(v.texCoords.v, tex.y, eps);
}

// How many vertices each operation appends, and to which buffer.
TEST_F(DrawNodeTest, VertexCountsPerOperation) {
  const Vec2 square[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  auto* spline = PointArray::create(3);
  spline->addControlPoint(Vec2(0, 0));
  spline->addControlPoint(Vec2(10, 10));
  spline->addControlPoint(Vec2(20, 0));
  // The counts are vertices, not primitives: a dot is two triangles and counts 6, and a line
  // counts 2.
  struct Case {
    const char* name;
    std::function<void(DrawNode*)> op;
    int triangles, points, lines;
  };
  // A closed polyline of n points gives 2n line vertices and an open one 2(n-1). A 10-segment
  // circle has 11 rim points, the first repeated, so 22, or 24 with the centre. A 10-segment
  // quadratic Bézier has 11 points, so 20. Fills are fans of n-2 triangles and each bordered edge
  // adds 6, so a bordered square is 6 + 4×6 = 30, while two bordered points give only their 12
  // border vertices.
  const std::vector<Case> cases = {
      {"point", [](DrawNode* d) { d->drawPoint(Vec2(1, 1), 4, kRed4F); }, 0, 1, 0},
      {"points", [&](DrawNode* d) { d->drawPoints(square, 4, kRed4F); }, 0, 4, 0},
      {"line", [](DrawNode* d) { d->drawLine(Vec2(), Vec2(1, 1), kRed4F); }, 0, 0, 2},
      {"rect", [](DrawNode* d) { d->drawRect(Vec2(), Vec2(5, 5), kRed4F); }, 0, 0, 8},
      {"closed poly", [&](DrawNode* d) { d->drawPoly(square, 4, true, kRed4F); }, 0, 0, 8},
      {"open poly", [&](DrawNode* d) { d->drawPoly(square, 4, false, kRed4F); }, 0, 0, 6},
      {"closed poly of one", [&](DrawNode* d) { d->drawPoly(square, 1, true, kRed4F); }, 0, 0, 2},
      {"open poly of one", [&](DrawNode* d) { d->drawPoly(square, 1, false, kRed4F); }, 0, 0, 0},
      {"circle", [](DrawNode* d) { d->drawCircle(Vec2(), 5, 0, 10, false, kRed4F); }, 0, 0, 22},
      {"circle to centre", [](DrawNode* d) { d->drawCircle(Vec2(), 5, 0, 10, true, kRed4F); }, 0, 0, 24},
      {"quad bezier", [](DrawNode* d) { d->drawQuadBezier(Vec2(), Vec2(5, 9), Vec2(9, 0), 10, kRed4F); }, 0, 0, 20},
      {"cubic bezier",
       [](DrawNode* d) { d->drawCubicBezier(Vec2(), Vec2(1, 9), Vec2(8, 9), Vec2(9, 0), 7, kRed4F); }, 0, 0, 14},
      {"cardinal spline", [&](DrawNode* d) { d->drawCardinalSpline(spline, 0.2f, 12, kRed4F); }, 0, 0, 24},
      {"catmull-rom", [&](DrawNode* d) { d->drawCatmullRom(spline, 5, kRed4F); }, 0, 0, 10},
      {"dot", [](DrawNode* d) { d->drawDot(Vec2(), 100, kRed4F); }, 6, 0, 0},
      {"segment", [](DrawNode* d) { d->drawSegment(Vec2(), Vec2(3, 3), 0.1f, kRed4F); }, 18, 0, 0},
      {"polygon", [&](DrawNode* d) { d->drawPolygon(square, 4, kRed4F, 0, kBlue4F); }, 6, 0, 0},
      {"polygon outlined", [&](DrawNode* d) { d->drawPolygon(square, 4, kRed4F, 1, kBlue4F); }, 30, 0, 0},
      {"polygon clear border",
       [&](DrawNode* d) { d->drawPolygon(square, 4, kRed4F, 1, Color4F(0, 0, 1, 0)); }, 6, 0, 0},
      {"outlined two points", [&](DrawNode* d) { d->drawPolygon(square, 2, kRed4F, 1, kBlue4F); }, 12, 0, 0},
      {"solid rect", [](DrawNode* d) { d->drawSolidRect(Vec2(), Vec2(4, 4), kRed4F); }, 6, 0, 0},
      {"solid circle", [](DrawNode* d) { d->drawSolidCircle(Vec2(), 5, 0, 8, kRed4F); }, 18, 0, 0},
      {"triangle", [](DrawNode* d) { d->drawTriangle(Vec2(), Vec2(1, 0), Vec2(0, 1), kRed4F); }, 3, 0, 0},
  };
  for (const Case& c : cases) {
    auto* node = DrawNode::create();
    ASSERT_NE(node, nullptr);
    c.op(node);
    EXPECT_EQ(node->getTriangleCount(), c.triangles) << c.name;
    EXPECT_EQ(node->getPointCount(), c.points) << c.name;
    EXPECT_EQ(node->getLineCount(), c.lines) << c.name;
  }
}

// The fill is a fan; the border straddles the edges, mitred at the corners.
TEST_F(DrawNodeTest, PolygonFillAndBorderVertices) {
  auto* node = DrawNode::create();
  node->drawSolidRect(Vec2(0, 0), Vec2(10, 10), kRed4F);
  const V2F_C4B_T2F* v = node->getTriangleVertices();
  // The fill fans out from the first corner, and every fill vertex has zero texture coordinates.
  const Vec2 fill[] = {{0, 0}, {10, 0}, {10, 10}, {0, 0}, {10, 10}, {0, 10}};
  for (int i = 0; i < 6; ++i) expectVertex(v[i], fill[i], Vec2());
  EXPECT_TRUE(sameColor(v[0].colors, Color4B(255, 0, 0, 255)));

  node->clear();
  const Vec2 square[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  node->drawPolygon(square, 4, kRed4F, 1, kBlue4F);
  ASSERT_EQ(node->getTriangleCount(), 30);
  v = node->getTriangleVertices();
  // The first border quad follows the 6 fill vertices and covers the bottom edge. Its outer
  // corners sit one width out on both axes, (-1,-1) and (11,-1); its inner corners are (1,1) and
  // (9,1). Texture v is -1 outside and +1 inside.
  expectVertex(v[6], Vec2(-1, -1), Vec2(0, -1));
  expectVertex(v[7], Vec2(11, -1), Vec2(0, -1));
  expectVertex(v[8], Vec2(9, 1), Vec2(0, 1));
  expectVertex(v[9], Vec2(-1, -1), Vec2(0, -1));
  expectVertex(v[10], Vec2(1, 1), Vec2(0, 1));
  expectVertex(v[11], Vec2(9, 1), Vec2(0, 1));
  EXPECT_TRUE(sameColor(v[6].colors, Color4B(0, 0, 255, 255)));
}

// Capsule and dot corners, and exact curve ends.
TEST_F(DrawNodeTest, SegmentDotAndCurveVertices) {
  auto* node = DrawNode::create();
  node->drawSegment(Vec2(1, 2), Vec2(5, 7), 0.5f, kRed4F);
  // The direction (4,5)/√41 ≈ (0.6247, 0.7809) plus its perpendicular (0.7809, -0.6247) gives
  // (1.4056, 0.1562), the texture coordinate. Half of that (radius 0.5) added to (5,7) gives the
  // position; 1e-3 covers the rounding.
  expectVertex(node->getTriangleVertices()[0], Vec2(5.7028f, 7.0781f), Vec2(1.4056f, 0.1562f), 1e-3f);
  node->drawDot(Vec2(3, 4), 2, kRed4F);
  // The dot follows the segment's 18 vertices in the same buffer. Centre (3,4) and radius 2 give a
  // quad spanning 1..5 by 2..6, with ±1 texture corners.
  const V2F_C4B_T2F* dot = node->getTriangleVertices() + 18;
  expectVertex(dot[0], Vec2(1, 2), Vec2(-1, -1));
  expectVertex(dot[1], Vec2(1, 6), Vec2(-1, 1));
  expectVertex(dot[2], Vec2(5, 6), Vec2(1, 1));
  expectVertex(dot[5], Vec2(5, 2), Vec2(1, -1));

  node->drawQuadBezier(Vec2(0, 0), Vec2(5, 9), Vec2(9.3f, 0.7f), 10, kRed4F);
  const V2F_C4B_T2F& last = node->getLineVertices()[node->getLineCount() - 1];
  // This is compared exactly, so the curve must end on the destination bit for bit.
  EXPECT_EQ(last.vertices.x, 9.3f);
  EXPECT_EQ(last.vertices.y, 0.7f);
  // The midpoint of a quadratic curve: 0.25·origin + 0.5·control + 0.25·destination.
  const V2F_C4B_T2F& mid = node->getLineVertices()[10];
  // Line vertex 10 starts the sixth line, so it is point 5 of 10, t = 0.5: x = 0.5·5 + 0.25·9.3 =
  // 4.825.
  EXPECT_NEAR(mid.vertices.x, 0.5f * 5 + 0.25f * 9.3f, 1e-4f);

  node->drawCircle(Vec2(10, 10), 4, 0, 4, false, kRed4F);
  // The circle follows the Bézier's 20 line vertices. The rim starts at angle 0, (14,10), and each
  // of the 4 segments is a quarter turn, so the next point is (10,14).
  const V2F_C4B_T2F* circle = node->getLineVertices() + 20;
  expectVertex(circle[0], Vec2(14, 10), Vec2());
  expectVertex(circle[1], Vec2(10, 14), Vec2());
  expectVertex(circle[7], Vec2(14, 10), Vec2());  // closes on the first rim point

  auto* spline = PointArray::create(2);
  spline->addControlPoint(Vec2(0, 0));
  spline->addControlPoint(Vec2(8, 8));
  node->drawCatmullRom(spline, 4, kRed4F);
  // Four segments give four lines, the last 8 line vertices.
  const V2F_C4B_T2F* curve = node->getLineVertices() + node->getLineCount() - 8;
  expectVertex(curve[0], Vec2(0, 0), Vec2());
  expectVertex(curve[7], Vec2(8, 8), Vec2());
}

// Calls below their geometric minimum append nothing and say why.
TEST_F(DrawNodeTest, BelowMinimumIsRefused) {
  auto* node = DrawNode::create();
  const Vec2 pts[] = {{0, 0}, {1, 0}, {1, 1}};
  test::LogCapture logs;
  // Two points with no border are refused, unlike two bordered points in the count table.
  node->drawPolygon(pts, 2, kRed4F, 0, kBlue4F);
  node->drawPolygon(pts, 1, kRed4F, 1, kBlue4F);
  node->drawPolygon(nullptr, 3, kRed4F, 0, kBlue4F);
  node->drawSolidPoly(pts, 2, kRed4F);
  node->drawSolidCircle(Vec2(), 5, 0, 2, kRed4F);
  node->drawCircle(Vec2(), 5, 0, 0, false, kRed4F);
  node->drawPoly(pts, 0, true, kRed4F);
  node->drawQuadBezier(Vec2(), Vec2(), Vec2(), 0, kRed4F);
  node->drawCubicBezier(Vec2(), Vec2(), Vec2(), Vec2(), 0, kRed4F);
  node->drawCardinalSpline(PointArray::create(0), 0.5f, 4, kRed4F);
  node->drawCatmullRom(nullptr, 4, kRed4F);
  EXPECT_EQ(node->getTriangleCount(), 0);
  EXPECT_EQ(node->getLineCount(), 0);
  EXPECT_GE(logs.lines().size(), 11u);
  EXPECT_TRUE(logs.contains("drawPolygon needs at least 3 points"));
  EXPECT_TRUE(logs.contains("drawSolidCircle needs at least 3 segments"));
}

// Capacity grows by at least its own size and never shrinks; clear keeps it.
TEST_F(DrawNodeTest, CapacityGrowthAndClear) {
  auto* node = DrawNode::create();
  EXPECT_EQ(node->getTriangleCapacity(), 512);
  // 166 triangles make 498 vertices and one more makes 501; the segment needs 519, so capacity
  // doubles to 1024.
  for (int i = 0; i < 500 / 3; ++i) node->drawTriangle(Vec2(), Vec2(1, 0), Vec2(0, 1), kRed4F);
  node->drawTriangle(Vec2(), Vec2(1, 0), Vec2(0, 1), kRed4F);
  node->drawSegment(Vec2(), Vec2(1, 1), 1, kRed4F);  // 501 + 18 > 512
  EXPECT_EQ(node->getTriangleCapacity(), 1024);
  EXPECT_EQ(node->getTriangleCount(), 519);
  // With 519 used of 1024, asking for 5000 gives exactly 1024 + 5000.
  node->ensureCapacity(5000);
  EXPECT_EQ(node->getTriangleCapacity(), 1024 + 5000);

  node->setLineWidth(5);
  // Clear also puts the line width back to 2.
  node->clear();
  EXPECT_EQ(node->getLineWidth(), 2);
  EXPECT_EQ(node->getTriangleCount(), 0);
  EXPECT_EQ(node->getTriangleCapacity(), 6024);
}

// A buffer that cannot grow is refused with a log line, and the node stays usable.
TEST_F(DrawNodeTest, FailedGrowthIsReported) {
  auto* node = DrawNode::create();
  test::LogCapture logs;
  // The largest int cannot be allocated: capacity stays at 512 and the next dot still appends.
  node->ensureCapacity(0x7fffffff);
  EXPECT_EQ(node->getTriangleCapacity(), 512);
  EXPECT_TRUE(logs.contains("too large"));
  node->drawDot(Vec2(), 1, kRed4F);
  EXPECT_EQ(node->getTriangleCount(), 6);
}

// Each buffer is one draw call; empty buffers queue nothing; shapes drawn show.
TEST_F(DrawNodeTest, FramesShowShapesWithOneCallPerBuffer) {
  auto* root = Node::create();
  drawFrame(root);
  auto* renderer = Director::getInstance()->getRenderer();
  const int64_t baseBatches = renderer->getDrawnBatches();

  auto* node = DrawNode::create();
  root->addChild(node);
  nextFrame();
  EXPECT_EQ(renderer->getDrawnBatches(), baseBatches);  // new node: nothing queued

  node->drawSolidRect(Vec2(4, 4), Vec2(20, 20), kRed4F);
  node->drawDot(Vec2(40, 40), 6, kGreen4F);
  node->drawPolygon(std::vector<Vec2>{{4, 40}, {20, 40}, {20, 56}, {4, 56}}.data(), 4, kBlue4F, 2, kGreen4F);
  node->drawPoint(Vec2(50.5f, 10.5f), 3, kBlue4F);
  node->drawLine(Vec2(30, 0.5f), Vec2(30, 30), kGreen4F);
  nextFrame();
  // Five shapes fill three buffers, so there are three batches: triangles 6 (rect) + 6 (dot) + 30
  // (bordered square), then 1 point and 2 line vertices.
  EXPECT_EQ(renderer->getDrawnBatches(), baseBatches + 3);
  EXPECT_EQ(renderer->getDrawnVertices(), 6 + 6 + 30 + 1 + 2);

  EXPECT_TRUE(pixelIs(12, 12, {255, 0, 0, 255}));
  EXPECT_TRUE(pixelIs(40, 40, {0, 255, 0, 255}));
  // The dot's quad spans 34..46, but (45,45) is √50 ≈ 7.07 from the centre, beyond radius 6.
  EXPECT_TRUE(pixelIs(45, 45, {0, 0, 0, 255}));  // the dot's corner falls away
  EXPECT_TRUE(pixelIs(12, 48, {0, 0, 255, 255}));
  // x = 4 is the square's left edge, and the width-2 border straddles it.
  EXPECT_TRUE(pixelIs(4, 48, {0, 255, 0, 255}));  // border over the edge
  EXPECT_TRUE(pixelIs(50, 10, {0, 0, 255, 255}));
  EXPECT_TRUE(pixelIs(30, 15, {0, 255, 0, 255}, 60));

  // Appends after a frame mark the buffers dirty again and show on the next.
  node->drawPoint(Vec2(58.5f, 58.5f), 3, kRed4F);
  node->drawRect(Vec2(40.5f, 4.5f), Vec2(56.5f, 20.5f), kRed4F);
  nextFrame();
  EXPECT_TRUE(pixelIs(58, 58, {255, 0, 0, 255}));
  EXPECT_TRUE(pixelIs(48, 20, {255, 0, 0, 255}, 60));

  node->clear();
  nextFrame();
  // With every buffer empty, only the baseline batches remain.
  EXPECT_EQ(renderer->getDrawnBatches(), baseBatches);
  EXPECT_TRUE(pixelIs(12, 12, {0, 0, 0, 255}));
}

}  // namespace
