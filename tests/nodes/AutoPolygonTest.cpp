#include "nodes/AutoPolygon.h"

#include <png.h>

#include <cmath>
#include <vector>

#include "support/GLTestContext.h"
#include "support/ImageFixtures.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace kite {
namespace {

class AutoPolygonTest : public test::GLRenderTest {
 protected:
  // An 8 x 8 RGBA image, transparent but for the opaque square x, y in 2..5.
  std::string squareImage() {
    test::Bytes rows;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        const bool in = x >= 2 && x <= 5 && y >= 2 && y <= 5;
        rows.insert(rows.end(), {200, 10, 10, static_cast<unsigned char>(in ? 255 : 0)});
      }
    const std::string path = dir.path() + "square.png";
    EXPECT_TRUE(test::writeFile(path, test::encodePng(8, 8, PNG_COLOR_TYPE_RGBA, 8, rows)));
    return path;
  }
  test::TempDir dir;
};

// The opaque square grows by epsilon, never past the rectangle, and the mesh
// covers exactly that area with texture coordinates of the image.
TEST_F(AutoPolygonTest, SquareInsideTransparentRect) {
  const std::string path = squareImage();
  struct Case {
    float epsilon;
    float area;
  };
  for (const Case& c : {Case{1, 36}, Case{2, 64}, Case{3, 64}}) {
    SCOPED_TRACE(c.epsilon);
    PolygonInfo info = AutoPolygon::generatePolygon(path, Rect::ZERO, c.epsilon);
    ASSERT_GT(info.getTriaglesCount(), 0u);
    EXPECT_NEAR(info.getArea(), c.area, 1e-3);
    EXPECT_TRUE(info.rect.equals(Rect(0, 0, 8, 8)));
    EXPECT_EQ(info.filename, path);
    for (unsigned int i = 0; i < info.getVertCount(); ++i) {
      const V3F_C4B_T2F& v = info.triangles.verts[i];
      EXPECT_GE(v.vertices.x, 0);
      EXPECT_LE(v.vertices.x, 8);
      EXPECT_GE(v.vertices.y, 0);
      EXPECT_LE(v.vertices.y, 8);
      EXPECT_FLOAT_EQ(v.texCoords.u, v.vertices.x / 8);
      EXPECT_FLOAT_EQ(v.texCoords.v, (8 - v.vertices.y) / 8);
    }
  }
}

// The traced outline keeps only the corners of straight runs.
TEST_F(AutoPolygonTest, TraceCollapsesStraightRuns) {
  AutoPolygon ap(squareImage());
  const Rect real = ap.getRealRect(Rect::ZERO);
  const Vec2 start = ap.findFirstNoneTransparentPixel(real, 0.05f);
  EXPECT_EQ(start, Vec2(2, 3));
  const std::vector<Vec2> outline = ap.marchSquare(real, start, 0.05f);
  ASSERT_GE(outline.size(), 4u);
  EXPECT_LE(outline.size(), 5u);
  for (const Vec2& p : outline) {
    EXPECT_TRUE(p.x == 2 || p.x == 6 || p.y == 2 || p.y == 6) << p.x << "," << p.y;
  }
  EXPECT_EQ(outline.back(), Vec2(2, 5));  // back at the start corner, in points
}

// The reduction limits and the simplification itself.
TEST_F(AutoPolygonTest, ReduceAndSimplify) {
  AutoPolygon ap(squareImage());
  const Rect rect(0, 0, 8, 8);
  test::LogCapture logs;
  const std::vector<Vec2> five = {Vec2(0, 0), Vec2(1, 0), Vec2(1, 1), Vec2(0, 1), Vec2(0, 0.5f)};
  EXPECT_EQ(ap.reduce(five, rect, 2).size(), 5u);
  EXPECT_TRUE(logs.contains("cannot reduce points for"));
  EXPECT_TRUE(ap.reduce({Vec2(0, 0), Vec2(1, 1)}, rect, 2).empty());
  EXPECT_TRUE(logs.contains("that has less than 3 points in input"));

  const std::vector<Vec2> line = {Vec2(0, 0), Vec2(1, 1), Vec2(2, 2), Vec2(3, 3)};
  EXPECT_EQ(ap.rdp(line, 0.1f), (std::vector<Vec2>{Vec2(0, 0), Vec2(3, 3)}));
  EXPECT_FLOAT_EQ(ap.perpendicularDistance(Vec2(0, 2), Vec2(0, 0), Vec2(2, 2)), std::sqrt(2.0f));
  EXPECT_TRUE(ap.expand({Vec2(0, 0)}, rect, 1).empty());
  EXPECT_TRUE(logs.contains("cannot expand points"));
}

// Unreadable images, rectangles without opaque pixels and rectangles outside
// the image give empty meshes, logged.
TEST_F(AutoPolygonTest, NoMeshCases) {
  test::LogCapture logs;
  EXPECT_EQ(AutoPolygon::generatePolygon(dir.path() + "missing.png").getVertCount(), 0u);
  EXPECT_TRUE(logs.contains("cannot read the image"));
  const std::string path = squareImage();
  EXPECT_EQ(AutoPolygon::generatePolygon(path, Rect(0, 0, 2, 2)).getVertCount(), 0u);
  EXPECT_TRUE(logs.contains("no opaque pixel"));
  EXPECT_EQ(AutoPolygon::generatePolygon(path, Rect(20, 20, 4, 4)).getVertCount(), 0u);
  EXPECT_TRUE(logs.contains("outside"));
  // A rectangle reaching past the image is kept inside it.
  PolygonInfo info = AutoPolygon::generatePolygon(path, Rect(-4, -4, 40, 40), 1);
  EXPECT_NEAR(info.getArea(), 36, 1e-3);
}

// Quads are pointed at, copies own their arrays.
// Indices are 16-bit: an outline with more triangles than they can count is
// refused, not wrapped into a corrupt mesh.
TEST_F(AutoPolygonTest, OutlinesBeyondSixteenBitIndicesAreRefused) {
  AutoPolygon ap(squareImage());
  auto circle = [](size_t n) {
    std::vector<Vec2> points;
    for (size_t i = 0; i < n; ++i) {
      const double a = 2 * M_PI * double(i) / double(n);
      points.emplace_back(float(1e4 * std::cos(a)), float(1e4 * std::sin(a)));
    }
    return points;
  };
  test::LogCapture log;
  const std::vector<Vec2> tooMany = circle(AutoPolygon::kMaxOutlinePoints + 1);
  TrianglesCommand::Triangles refused = ap.triangulate(tooMany);
  EXPECT_EQ(refused.verts, nullptr);
  EXPECT_EQ(refused.indexCount, 0);
  EXPECT_TRUE(log.contains("too many outline points"));
  TrianglesCommand::Triangles kept = ap.triangulate(circle(64));
  EXPECT_EQ(kept.indexCount, 3 * 62);
  EXPECT_EQ(kept.vertCount, 64);
  delete[] kept.verts;
  delete[] kept.indices;
}

TEST_F(AutoPolygonTest, PolygonInfoQuadAndCopies) {
  V3F_C4B_T2F_Quad quad{};
  quad.tl.vertices = Vec3(0, 1, 0);
  quad.bl.vertices = Vec3(0, 0, 0);
  quad.tr.vertices = Vec3(1, 1, 0);
  quad.br.vertices = Vec3(1, 0, 0);
  PolygonInfo info;
  info.setQuad(&quad);
  EXPECT_EQ(info.getVertCount(), 4u);
  EXPECT_EQ(info.getTriaglesCount(), 2u);
  EXPECT_FLOAT_EQ(std::fabs(info.getArea()), 1);
  EXPECT_EQ(info.triangles.verts, &quad.tl);

  PolygonInfo copy;
  copy = info;
  EXPECT_NE(copy.triangles.verts, &quad.tl);
  EXPECT_EQ(copy.getVertCount(), 4u);
  quad.tl.vertices = Vec3(5, 5, 0);
  EXPECT_EQ(copy.triangles.verts[0].vertices, Vec3(0, 1, 0));
  PolygonInfo& same = copy;
  copy = same;
  EXPECT_EQ(copy.getTriaglesCount(), 2u);
}

}  // namespace
}  // namespace kite
