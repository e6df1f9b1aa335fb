#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "RenderFixture.h"
#include "app/Director.h"
#include "nodes/Camera.h"
#include "nodes/DrawNode.h"
#include "nodes/Grid.h"
#include "nodes/Layer.h"
#include "nodes/NodeGrid.h"
#include "platform/GL.h"
#include "renderer/Texture2D.h"
#include "support/LogCapture.h"
#include "support/Pixels.h"
#include "support/TestGLView.h"

using namespace kite;
using test::kBlack;
using test::kGreen;
using test::kRed;

namespace {

class GridTest : public test::FrameTest {
 protected:
  // Left half red, right half green: any sideways move of the mesh shows.
  static Node* halves() {
    auto* node = DrawNode::create();
    node->drawSolidRect(Vec2(0, 0), Vec2(32, 64), Color4F(1, 0, 0, 1));
    node->drawSolidRect(Vec2(32, 0), Vec2(64, 64), Color4F(0, 1, 0, 1));
    return node;
  }
  std::vector<test::Pixel> frame() const {
    std::vector<test::Pixel> all;
    for (int y = 0; y < kSize; y += 3)
      for (int x = 0; x < kSize; x += 3) all.push_back(target->pixel(x, y));
    return all;
  }
  // Largest channel difference between two frames.
  static int maxDifference(const std::vector<test::Pixel>& a, const std::vector<test::Pixel>& b) {
    int worst = 0;
    for (size_t i = 0; i < a.size(); ++i)
      for (int c = 0; c < 4; ++c) worst = std::max(worst, std::abs(int(a[i][c]) - int(b[i][c])));
    return worst;
  }
  std::vector<test::Pixel> plainFrame() {
    auto* plain = Node::create();
    plain->addChild(halves());
    drawFrame(plain);
    return frame();
  }
  static NodeGrid* gridNodeWith(GridBase* grid, bool active) {
    auto* node = NodeGrid::create();
    node->addChild(halves());
    if (grid) {
      node->setGrid(grid);
      grid->setActive(active);
    }
    return node;
  }
};

// The window sets the texture: the next powers of two, the window as content.
TEST_F(GridTest, WindowSizedTexture) {
  Director::getInstance()->setOpenGLView(test::TestGLView::create(960, 640));
  auto* grid = Grid3D::create(Size(4, 4));
  ASSERT_NE(grid, nullptr);
  EXPECT_FALSE(grid->isActive());
  EXPECT_TRUE(grid->getGridRect().equals(Rect(0, 0, 960, 640)));
  EXPECT_FLOAT_EQ(grid->getStep().x, 240);
  EXPECT_FLOAT_EQ(grid->getStep().y, 160);
  const auto& mesh = grid->getMesh();
  // Vertex (4, 4) is the top-right corner: s = 960/1024, t = 640/1024.
  EXPECT_FLOAT_EQ(mesh.texCoordinates[24 * 2], 960.0f / 1024);
  EXPECT_FLOAT_EQ(mesh.texCoordinates[24 * 2 + 1], 640.0f / 1024);
}

// The two mesh layouts: vertices column by column, cells row by row, tiles as quads.
TEST_F(GridTest, MeshLayouts) {
  auto* grid = Grid3D::create(Size(1, 1));
  ASSERT_NE(grid, nullptr);
  const auto& m = grid->getMesh();
  EXPECT_EQ(m.vertices, (std::vector<float>{0, 0, 0, 0, 64, 0, 64, 0, 0, 64, 64, 0}));
  EXPECT_EQ(m.indices, (std::vector<uint16_t>{0, 2, 1, 2, 3, 1}));

  auto* tiled = TiledGrid3D::create(Size(2, 1));
  ASSERT_NE(tiled, nullptr);
  const auto& t = tiled->getMesh();
  EXPECT_EQ(t.indices, (std::vector<uint16_t>{0, 1, 2, 1, 2, 3, 4, 5, 6, 5, 6, 7}));
  EXPECT_EQ(t.vertices, (std::vector<float>{0, 0, 0, 32, 0, 0, 0, 64, 0, 32, 64, 0,  //
                                            32, 0, 0, 64, 0, 0, 32, 64, 0, 64, 64, 0}));
  const Quad3 q = tiled->getOriginalTile(Vec2(1, 0));
  EXPECT_FLOAT_EQ(q.bl.x, 32);
  EXPECT_FLOAT_EQ(q.tr.y, 64);
}

// Flipping measures t from the top; the same value again rebuilds nothing.
TEST_F(GridTest, FlippedTextureCoordinates) {
  auto* grid = Grid3D::create(Size(1, 1));
  ASSERT_NE(grid, nullptr);
  const std::vector<float> original = grid->getMesh().texCoordinates;
  grid->setTextureFlipped(true);
  EXPECT_FLOAT_EQ(grid->getMesh().texCoordinates[1], 1.0f);  // vertex (0, 0): image height / pixels high
  EXPECT_FLOAT_EQ(grid->getMesh().texCoordinates[3], 0.0f);  // vertex (0, 1)
  grid->setTextureFlipped(false);
  EXPECT_EQ(grid->getMesh().texCoordinates, original);

  grid->setVertex(Vec2(0, 0), Vec3(5, 5, 5));
  grid->setTextureFlipped(false);
  EXPECT_FLOAT_EQ(grid->getVertex(Vec2(0, 0)).x, 5);
}

// reuse() adopts the current deformation once per count.
TEST_F(GridTest, ReuseCounts) {
  for (auto* grid : std::vector<GridBase*>{Grid3D::create(Size(2, 2)), TiledGrid3D::create(Size(2, 2))}) {
    ASSERT_NE(grid, nullptr);
    auto* g3 = dynamic_cast<Grid3D*>(grid);
    auto* tiled = dynamic_cast<TiledGrid3D*>(grid);
    auto moved = [&] { return g3 ? g3->getOriginalVertex(Vec2(1, 1)).z : tiled->getOriginalTile(Vec2(1, 1)).bl.z; };
    if (g3) g3->setVertex(Vec2(1, 1), Vec3(32, 32, 9));
    if (tiled) tiled->setTile(Vec2(1, 1), Quad3{Vec3(0, 0, 9), Vec3(), Vec3(), Vec3()});
    grid->reuse();
    EXPECT_EQ(moved(), 0);
    grid->setReuseGrid(2);
    grid->reuse();
    EXPECT_EQ(moved(), 9);
    EXPECT_EQ(grid->getReuseGrid(), 1);
  }
}

// Sizes that are not whole and positive, meshes past 16-bit indices, a null
// texture and a zero-sized window make no grid, logged.
TEST_F(GridTest, RefusedSizes) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    Size size;
    bool tiled;
    bool ok;
  } cases[] = {
      {Size(0, 1), false, false},     {Size(1.5f, 1), false, false}, {Size(-2, 2), true, false},
      {Size(nan, 1), true, false},    {Size(255, 255), false, true}, {Size(256, 255), false, false},
      {Size(128, 128), true, true},   {Size(128, 129), true, false}, {Size(1e9f, 1), true, false},
  };
  for (const auto& c : cases) {
    test::LogCapture logs;
    GridBase* grid = c.tiled ? static_cast<GridBase*>(TiledGrid3D::create(c.size)) : Grid3D::create(c.size);
    EXPECT_EQ(grid != nullptr, c.ok) << c.size.width << " x " << c.size.height << (c.tiled ? " tiled" : "");
    if (!c.ok) {
      EXPECT_FALSE(logs.lines().empty());
    }
  }
  test::LogCapture logs;
  EXPECT_EQ(Grid3D::create(Size(1, 1), nullptr, false), nullptr);
  EXPECT_EQ(GridBase::create(Size(1, 1), nullptr, false), nullptr);
  EXPECT_TRUE(logs.contains("no texture"));
  Director::getInstance()->setOpenGLView(test::TestGLView::create(0, 0));
  EXPECT_EQ(TiledGrid3D::create(Size(1, 1)), nullptr);
}

// The stored size and step never move the mesh: accessors stay inside the
// arrays they were built with and refuse positions outside them.
TEST_F(GridTest, MeshKeepsItsDimensions) {
  auto* grid = Grid3D::create(Size(2, 2));
  auto* tiled = TiledGrid3D::create(Size(2, 2));
  ASSERT_TRUE(grid && tiled);
  grid->setGridSize(Size(50, 50));
  grid->setStep(Vec2(1, 1));
  tiled->setGridSize(Size(50, 50));
  test::LogCapture logs;
  grid->setVertex(Vec2(10, 10), Vec3(1, 1, 1));
  tiled->setTile(Vec2(2, 0), Quad3());
  EXPECT_EQ(grid->getOriginalVertex(Vec2(-1, 0)).x, 0);
  EXPECT_EQ(tiled->getOriginalTile(Vec2(0, 2)).tr.y, 0);
  EXPECT_GE(logs.lines().size(), 4u);
  grid->setReuseGrid(1);
  grid->reuse();
  EXPECT_EQ(grid->getMesh().vertices.size(), 27u);
  EXPECT_FLOAT_EQ(grid->getVertex(Vec2(2, 2)).x, 64);
}

// No grid, an inactive grid or one made by new and never initialised: the
// node draws exactly as a plain node. An active undeformed grid matches
// within tolerance.
TEST_F(GridTest, UndeformedGridsLookPlain) {
  const auto plain = plainFrame();
  auto* fresh = new Grid3D();
  fresh->autorelease();
  struct Case {
    const char* name;
    GridBase* grid;
    bool active;
    int tolerance;
  } cases[] = {
      {"none", nullptr, false, 0},
      {"inactive", Grid3D::create(Size(4, 4)), false, 0},
      {"uninitialised", fresh, true, 0},
      {"grid3d", Grid3D::create(Size(4, 4)), true, 2},
      {"tiled", TiledGrid3D::create(Size(3, 5)), true, 2},
  };
  for (const auto& c : cases)
    if (c.grid) c.grid->retain();
  for (const auto& c : cases) {
    drawFrame(gridNodeWith(c.grid, c.active));
    EXPECT_LE(maxDifference(frame(), plain), c.tolerance) << c.name;
  }
  for (const auto& c : cases)
    if (c.grid) c.grid->release();
}

// A moved mesh moves the picture.
TEST_F(GridTest, DeformedFrameDiffers) {
  auto* grid = Grid3D::create(Size(1, 1));
  ASSERT_NE(grid, nullptr);
  for (int i = 0; i <= 1; ++i)
    for (int j = 0; j <= 1; ++j) {
      Vec3 v = grid->getOriginalVertex(Vec2(i, j));
      grid->setVertex(Vec2(i, j), Vec3(v.x + 16, v.y, v.z));
    }
  drawFrame(gridNodeWith(grid, true));
  EXPECT_TRUE(pixelIs(8, 32, test::Pixel{0, 0, 0, 255}));   // uncovered
  EXPECT_TRUE(pixelIs(24, 32, kRed));                       // red half, shifted
  EXPECT_TRUE(pixelIs(40, 32, kRed));                       // red now where green was
  EXPECT_TRUE(pixelIs(56, 32, kGreen));
}

// afterDraw puts back the clear colour and frame buffer of before beforeDraw,
// leaves the camera's default viewport and the grid texture on unit 0.
TEST_F(GridTest, AfterDrawRestoresState) {
  auto* grid = Grid3D::create(Size(2, 2));
  ASSERT_NE(grid, nullptr);
  glViewport(1, 2, 30, 40);
  glClearColor(0.25f, 0.5f, 0.75f, 1.0f);
  GLint fboBefore = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &fboBefore);
  grid->beforeDraw();
  GLint fboInside = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &fboInside);
  EXPECT_NE(fboInside, fboBefore);
  grid->afterDraw(nullptr);

  GLfloat clear[4];
  glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
  EXPECT_FLOAT_EQ(clear[0], 0.25f);
  EXPECT_FLOAT_EQ(clear[2], 0.75f);
  GLint fbo = 0, viewport[4], texture = 0, unit = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &fbo);
  glGetIntegerv(GL_VIEWPORT, viewport);
  glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
  EXPECT_EQ(fbo, fboBefore);
  const auto& vp = Camera::getDefaultViewport();
  EXPECT_EQ(viewport[0], GLint(vp._left));
  EXPECT_EQ(viewport[1], GLint(vp._bottom));
  EXPECT_EQ(viewport[2], GLint(vp._width));
  EXPECT_EQ(viewport[3], GLint(vp._height));
  EXPECT_EQ(unit, GL_TEXTURE0);
  EXPECT_GT(texture, 0);
}

// A depth-tested blit leaves depth test and depth mask as it found them.
TEST_F(GridTest, DepthTestedBlitRestoresDepthState) {
  auto* grid = Grid3D::create(Size(2, 2));
  ASSERT_NE(grid, nullptr);
  grid->setNeedDepthTestForBlit(true);
  for (bool test : {false, true})
    for (bool write : {false, true}) {
      test ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST);
      glDepthMask(write ? GL_TRUE : GL_FALSE);
      grid->beforeBlit();
      EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
      grid->afterBlit();
      GLboolean mask = GL_FALSE;
      glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
      EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST) == GL_TRUE, test);
      EXPECT_EQ(mask == GL_TRUE, write);
    }
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
}

// An invisible grid node queues nothing; the target draws before even the
// negative-z children.
TEST_F(GridTest, VisibilityAndTargetOrder) {
  auto* hidden = gridNodeWith(Grid3D::create(Size(2, 2)), true);
  hidden->setVisible(false);
  drawFrame(hidden);
  EXPECT_TRUE(pixelIs(16, 32, kBlack));

  auto* node = NodeGrid::create();
  node->setTarget(LayerColor::create(Color4B(255, 0, 0, 255), 64, 64));
  auto* behind = LayerColor::create(Color4B(0, 255, 0, 255), 32, 64);
  node->addChild(behind, -1);
  drawFrame(node);
  EXPECT_TRUE(pixelIs(16, 32, kGreen));
  EXPECT_TRUE(pixelIs(48, 32, kRed));
}

// A grid node cannot draw itself or an ancestor as its target.
TEST_F(GridTest, TargetRefusesSelfAndAncestors) {
  auto* parent = Node::create();
  auto* node = NodeGrid::create();
  parent->addChild(node);
  test::LogCapture logs;
  node->setTarget(node);
  node->setTarget(parent);
  EXPECT_EQ(node->getTarget(), nullptr);
  EXPECT_TRUE(logs.contains("ancestors"));
  auto* other = Node::create();
  node->setTarget(other);
  EXPECT_EQ(node->getTarget(), other);
}

}  // namespace
