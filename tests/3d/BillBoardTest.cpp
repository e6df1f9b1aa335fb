#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "3d/BillBoard.h"
#include "nodes/Camera.h"
#include "nodes/RenderFixture.h"
#include "support/ImageFixtures.h"
#include "support/TempDir.h"

namespace kite {
namespace {

class BillBoardTest : public test::FrameTest {
 protected:
  void TearDown() override {
    Camera::setVisitingCamera(nullptr);
    test::FrameTest::TearDown();
  }
  std::string solid(const std::string& name, unsigned char r, unsigned char g, unsigned char b) {
    test::Bytes rows;
    for (int i = 0; i < 16; ++i) rows.insert(rows.end(), {r, g, b});
    const test::Bytes png = test::encodePng(4, 4, 2, 8, rows);
    return dir.write(name, std::string(png.begin(), png.end()));
  }
  test::TempDir dir;
};

// The model-view columns for a camera turned 90 degrees about y at the
// origin; the node's own rotation is ignored, its scale kept.
TEST_F(BillBoardTest, FacesTheVisitingCamera) {
  const float r5 = 1 / std::sqrt(5.0f);
  struct Case {
    const char* what;
    BillBoard::Mode mode;
    Vec3 at;
    Vec3 scale;
    float want[9];  // x, y, z columns
  } cases[] = {
      {"view plane", BillBoard::Mode::FACE_VIEW_PLANE, Vec3(-10, 3, 5), Vec3(1, 1, 1), {0, 0, -1, 0, 1, 0, 1, 0, 0}},
      {"camera position", BillBoard::Mode::FACE_CAMERA_POSITION, Vec3(-10, 0, 5), Vec3(1, 1, 1),
       {-r5, 0, -2 * r5, 0, 1, 0, 2 * r5, 0, -r5}},
      {"scaled", BillBoard::Mode::FACE_VIEW_PLANE, Vec3(-10, 0, 0), Vec3(2, 3, 1), {0, 0, -2, 0, 3, 0, 1, 0, 0}},
      {"at the camera", BillBoard::Mode::FACE_CAMERA_POSITION, Vec3(0, 0, 0), Vec3(1, 1, 1),
       {0, 0, 1, 0, 1, 0, -1, 0, 0}},  // the camera's z axis as facing direction
  };
  auto* camera = Camera::create();
  camera->setPosition3D(Vec3(0, 0, 0));
  camera->setRotation3D(Vec3(0, 90, 0));
  drawFrame(camera);
  for (const Case& c : cases) {
    BillBoard* board = BillBoard::create(c.mode);
    ASSERT_NE(board, nullptr);
    board->setAnchorPoint(Vec2(0, 0));
    board->setPosition3D(c.at);
    board->setScaleX(c.scale.x);
    board->setScaleY(c.scale.y);
    board->setRotation3D(Vec3(30, 40, 50));
    Camera::setVisitingCamera(camera);
    board->visit(nullptr, Mat4::IDENTITY, Node::FLAGS_TRANSFORM_DIRTY);
    const Mat4& m = board->getModelViewTransform();
    const int cols[9] = {0, 1, 2, 4, 5, 6, 8, 9, 10};
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(m.m[cols[i]], c.want[i], 1e-4) << c.what << " element " << i;
    EXPECT_NEAR(m.m[12], c.at.x, 1e-4) << c.what;
    EXPECT_NEAR(m.m[13], c.at.y, 1e-4) << c.what;
    EXPECT_NEAR(m.m[14], c.at.z, 1e-4) << c.what;
  }
  // Without a visiting camera the node's own transform stays.
  BillBoard* board = BillBoard::create();
  board->setPosition3D(Vec3(4, 5, 6));
  board->setRotation3D(Vec3(0, 0, 30));
  Camera::setVisitingCamera(nullptr);
  board->visit(nullptr, Mat4::IDENTITY, Node::FLAGS_TRANSFORM_DIRTY);
  const Mat4 own = board->getNodeToParentTransform();
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(board->getModelViewTransform().m[i], own.m[i]);
  EXPECT_EQ(BillBoard::create(dir.path() + "missing.png"), nullptr);
}

// Drawn in the default view: the billboard covers its place; children
// below local z 0 draw before it, the others after it.
TEST_F(BillBoardTest, DrawsWithChildrenInOrder) {
  BillBoard* board = BillBoard::create(solid("red.png", 255, 0, 0));
  ASSERT_NE(board, nullptr);
  board->setPosition(Vec2(32, 32));
  board->setScale(4);  // 16 x 16 px
  auto* under = Sprite::create(solid("green.png", 0, 255, 0));
  under->setAnchorPoint(Vec2(0, 0));
  under->setPosition(Vec2(0, 0));  // the billboard's lower left quarter
  board->addChild(under, -1);
  auto* over = Sprite::create(solid("blue.png", 0, 0, 255));
  over->setAnchorPoint(Vec2(0, 0));
  over->setPosition(Vec2(2, 2));  // the upper right quarter
  board->addChild(over, 1);
  drawFrame(board);
  EXPECT_TRUE(pixelIs(27, 27, test::Pixel{255, 0, 0, 255}));   // red over the green child
  EXPECT_TRUE(pixelIs(37, 37, test::Pixel{0, 0, 255, 255}));   // the blue child on top
  EXPECT_TRUE(pixelIs(37, 27, test::Pixel{255, 0, 0, 255}));
  EXPECT_FALSE(pixelIs(20, 20, test::Pixel{255, 0, 0, 255}));  // outside
}

// Under the view camera turned 45 degrees about y, two billboards straight
// ahead face it as squares of their full size, and the nearer one, queued
// first, is drawn last: transparent 3D commands go back to front.
TEST_F(BillBoardTest, SortedByDepthUnderATurnedCamera) {
  BillBoard* nearBoard = BillBoard::create(solid("red.png", 255, 0, 0));
  BillBoard* farBoard = BillBoard::create(solid("blue.png", 0, 0, 255));
  ASSERT_NE(nearBoard, nullptr);
  ASSERT_NE(farBoard, nullptr);
  farBoard->setScale(3);
  Node* content = Node::create();
  content->addChild(nearBoard);
  content->addChild(farBoard);
  drawFrame(content);
  Camera* camera = Camera::getDefaultCamera();
  camera->setRotation3D(Vec3(0, 45, 0));
  const Vec3 eye = camera->getPosition3D();
  const Vec3 ahead(-std::sqrt(0.5f), 0, -std::sqrt(0.5f));
  nearBoard->setPosition3D(eye + ahead * 20);
  farBoard->setPosition3D(eye + ahead * 40);
  nextFrame();

  // With a 60 degree view, 4 units at distance 20 cover 11 px and 12 units
  // at distance 40 cover 16.6 px, around the middle of the view.
  const test::Pixel red{255, 0, 0, 255}, blue{0, 0, 255, 255}, clear{0, 0, 0, 255};
  expectPixels({
      {32, 32, red, "the near billboard in front"},
      {36, 32, red, "the near one's full width"},
      {27, 32, red, "the near one's full width, left"},
      {39, 32, blue, "the far one around it"},
      {25, 32, blue, "the far one around it, left"},
      {32, 39, blue, "the far one above"},
      {42, 32, clear, "beside both"},
      {32, 43, clear, "above both"},
  });
}

}  // namespace
}  // namespace kite
