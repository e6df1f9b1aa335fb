#include <png.h>

#include <string>
#include <utility>
#include <vector>

#include "RenderFixture.h"
#include "app/Director.h"
#include "nodes/AutoPolygon.h"
#include "nodes/DrawNode.h"
#include "nodes/Layer.h"
#include "nodes/Sprite.h"
#include "nodes/SpriteBatchNode.h"
#include "platform/GL.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "support/ImageFixtures.h"
#include "support/LogCapture.h"
#include "support/Pixels.h"
#include "support/TempDir.h"

using namespace kite;

namespace {

using kite::test::kWhite;
using kite::test::kRed;
using kite::test::kGreen;
using kite::test::kBlue;
const test::Pixel kCleared{0, 0, 0, 0};

// Screen pixels of image pixels for a 32 x 32 sprite centred in the 64 x 64 frame.
std::pair<int, int> screenOf(int ix, int iy) { return {16 + ix, 47 - iy}; }

class PolygonSpriteTest : public test::FrameTest {
 protected:
  void SetUp() override {
    test::FrameTest::SetUp();
    if (IsSkipped()) return;
    imagePath = quadrantImage();
  }
  void TearDown() override {
    if (Director::hasInstance()) {
      Director::getInstance()->setContentScaleFactor(1);
      Director::getInstance()->getTextureCache()->removeAllTextures();
    }
    test::FrameTest::TearDown();
  }

  // 32 x 32, transparent but for the square 8..23 (rows top down) split in
  // quadrants: white top left, red top right, green bottom left, blue bottom right.
  std::string quadrantImage() {
    test::Bytes rows;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        const bool in = x >= 8 && x <= 23 && y >= 8 && y <= 23;
        const bool left = x < 16, top = y < 16;
        const unsigned char r = (top && left) || (top && !left) ? 255 : 0;
        const unsigned char g = (top && left) || (!top && left) ? 255 : 0;
        const unsigned char b = (top && left) || (!top && !left) ? 255 : 0;
        rows.insert(rows.end(), {r, g, b, static_cast<unsigned char>(in ? 255 : 0)});
      }
    const std::string path = dir.path() + "quadrants.png";
    EXPECT_TRUE(test::writeFile(path, test::encodePng(32, 32, PNG_COLOR_TYPE_RGBA, 8, rows)));
    return path;
  }

  // A polygon sprite of the image, centred, with nearest texels.
  Sprite* polygonSprite(const PolygonInfo& info) {
    Sprite* sprite = Sprite::create(info);
    if (!sprite) return nullptr;
    sprite->getTexture()->setAliasTexParameters();
    sprite->setPosition(32, 32);
    return sprite;
  }

  // Draws the sprites over a blue layer.
  void drawOverBlue(const std::vector<Sprite*>& sprites) {
    auto* root = LayerColor::create(Color4B(0, 0, 255, 255), 64, 64);
    for (Sprite* s : sprites) root->addChild(s);
    drawFrame(root);
  }

  ::testing::AssertionResult imagePixelIs(int ix, int iy, const test::Pixel& want) const {
    const auto [x, y] = screenOf(ix, iy);
    return pixelIs(x, y, want);
  }

  test::TempDir dir;
  std::string imagePath;
};

// Drawn with its blending off, the polygon sprite writes pixels only inside
// its mesh; the plain sprite of the same image writes its whole rectangle.
TEST_F(PolygonSpriteTest, DrawsOnlyInsideTheMesh) {
  const PolygonInfo info = AutoPolygon::generatePolygon(imagePath);
  ASSERT_GT(info.getTriaglesCount(), 0u);
  Sprite* polygon = polygonSprite(info);
  ASSERT_NE(polygon, nullptr);
  EXPECT_TRUE(polygon->getContentSize().equals(Size(32, 32)));
  EXPECT_EQ(polygon->getPolygonInfo().getVertCount(), info.getVertCount());
  polygon->setBlendFunc({GL_ONE, GL_ZERO});
  drawOverBlue({polygon});
  EXPECT_TRUE(imagePixelIs(11, 11, kWhite));
  EXPECT_TRUE(imagePixelIs(20, 11, kRed));
  EXPECT_TRUE(imagePixelIs(11, 20, kGreen));
  EXPECT_TRUE(imagePixelIs(20, 20, kBlue));
  for (auto [ix, iy] : {std::pair{1, 1}, {30, 1}, {1, 30}, {30, 30}, {2, 16}, {16, 29}})
    EXPECT_TRUE(imagePixelIs(ix, iy, kBlue)) << ix << "," << iy;

  Sprite* plain = Sprite::create(imagePath);
  ASSERT_NE(plain, nullptr);
  plain->setPosition(32, 32);
  plain->setBlendFunc({GL_ONE, GL_ZERO});
  drawOverBlue({plain});
  EXPECT_TRUE(imagePixelIs(11, 11, kWhite));
  EXPECT_TRUE(imagePixelIs(1, 1, kCleared));
  EXPECT_TRUE(imagePixelIs(30, 30, kCleared));
}

// Flips mirror the mesh inside the content size; colour and opacity reach
// every vertex of the mesh.
TEST_F(PolygonSpriteTest, FlipsTintAndOpacity) {
  const PolygonInfo info = AutoPolygon::generatePolygon(imagePath);
  struct Case {
    bool flipX, flipY;
    test::Pixel topLeft, topRight, bottomLeft, bottomRight;
  };
  const Case cases[] = {
      {true, false, kRed, kWhite, kBlue, kGreen},
      {false, true, kGreen, kBlue, kWhite, kRed},
      {true, true, kBlue, kGreen, kRed, kWhite},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.flipX << c.flipY);
    Sprite* sprite = polygonSprite(info);
    ASSERT_NE(sprite, nullptr);
    sprite->setFlippedX(c.flipX);
    sprite->setFlippedY(c.flipY);
    drawOverBlue({sprite});
    EXPECT_TRUE(imagePixelIs(11, 11, c.topLeft));
    EXPECT_TRUE(imagePixelIs(20, 11, c.topRight));
    EXPECT_TRUE(imagePixelIs(11, 20, c.bottomLeft));
    EXPECT_TRUE(imagePixelIs(20, 20, c.bottomRight));
    EXPECT_TRUE(imagePixelIs(1, 1, kBlue));
  }

  Sprite* tinted = polygonSprite(info);
  ASSERT_NE(tinted, nullptr);
  ASSERT_TRUE(tinted->isOpacityModifyRGB());  // the loaded image is premultiplied
  tinted->setColor(Color3B(128, 255, 255));
  drawOverBlue({tinted});
  EXPECT_TRUE(imagePixelIs(11, 11, {128, 255, 255, 255}));
  EXPECT_TRUE(imagePixelIs(20, 11, {128, 0, 0, 255}));
  // Half opacity over blue: (64, 128, 128, 128) plus half the blue.
  tinted->setOpacity(128);
  nextFrame();
  EXPECT_TRUE(imagePixelIs(11, 11, {64, 128, 255, 255}));
  const PolygonInfo& mesh = tinted->getPolygonInfo();
  for (unsigned int i = 0; i < mesh.getVertCount(); ++i) {
    const Color4B& colour = mesh.triangles.verts[i].colors;
    EXPECT_EQ(colour.r, 64);
    EXPECT_EQ(colour.a, 128);
  }
  // A batch draws the quad, which takes the colour too.
  EXPECT_EQ(tinted->getQuad().tl.colors.r, 64);
}

// Polygon sprites and plain sprites of one texture merge into one draw call.
TEST_F(PolygonSpriteTest, ManySpritesOfOneTextureInOneDraw) {
  const PolygonInfo info = AutoPolygon::generatePolygon(imagePath);
  Renderer* renderer = Director::getInstance()->getRenderer();
  drawFrame(Node::create());
  const int64_t baseDraws = renderer->getDrawnBatches();
  const int64_t baseVertices = renderer->getDrawnVertices();
  auto* root = Node::create();
  Texture2D* texture = nullptr;
  int64_t indices = 0;
  for (int i = 0; i < 40; ++i) {
    Sprite* sprite = i % 4 == 3 ? Sprite::create(imagePath) : Sprite::create(info);
    ASSERT_NE(sprite, nullptr);
    if (!texture) texture = sprite->getTexture();
    EXPECT_EQ(sprite->getTexture(), texture);
    sprite->setPosition(8 + (i % 8) * 6, 16 + (i / 8) * 8);
    sprite->setScale(0.5f);
    indices += sprite->getPolygonInfo().triangles.indexCount;
    root->addChild(sprite);
  }
  texture->setAliasTexParameters();
  drawFrame(root);
  EXPECT_EQ(renderer->getDrawnBatches(), baseDraws + 1);
  EXPECT_EQ(renderer->getDrawnVertices(), baseVertices + indices);
  // The last sprite, at (50, 48) and half size, is on top.
  EXPECT_TRUE(pixelIs(47, 51, kWhite));
  EXPECT_TRUE(pixelIs(52, 46, kBlue));
}

// Creation from a mesh: failures, the content size in points, and the quad
// coming back with the next texture rectangle.
TEST_F(PolygonSpriteTest, CreationAndQuadForm) {
  PolygonInfo missing;
  missing.filename = dir.path() + "missing.png";
  EXPECT_EQ(Sprite::create(missing), nullptr);
  EXPECT_EQ(Sprite::create(PolygonInfo()), nullptr);

  // A plain sprite's triangles are its quad's two.
  Sprite* plain = Sprite::create(imagePath);
  ASSERT_NE(plain, nullptr);
  const PolygonInfo& quad = plain->getPolygonInfo();
  EXPECT_EQ(quad.getVertCount(), 4u);
  EXPECT_EQ(quad.getTriaglesCount(), 2u);
  EXPECT_EQ(quad.triangles.verts, &plain->getQuad().tl);
  EXPECT_EQ(quad.triangles.indices, quadIndices);

  const PolygonInfo info = AutoPolygon::generatePolygon(imagePath);
  plain->setPolygonInfo(info);
  EXPECT_EQ(plain->getPolygonInfo().getVertCount(), info.getVertCount());
  EXPECT_NE(plain->getPolygonInfo().triangles.verts, info.triangles.verts);  // its own copy
  plain->setTextureRect(Rect(0, 0, 32, 32));
  EXPECT_EQ(plain->getPolygonInfo().getVertCount(), 4u);
  EXPECT_EQ(plain->getPolygonInfo().triangles.verts, &plain->getQuad().tl);

  Director::getInstance()->setContentScaleFactor(2);
  Sprite* scaled = Sprite::create(info);
  ASSERT_NE(scaled, nullptr);
  EXPECT_TRUE(scaled->getContentSize().equals(Size(16, 16)));
}

// The debug outline follows the mesh's triangles and is refused in a batch.
TEST_F(PolygonSpriteTest, DebugDrawOutlinesTheTriangles) {
  const PolygonInfo info = AutoPolygon::generatePolygon(imagePath);
  Sprite* sprite = polygonSprite(info);
  ASSERT_NE(sprite, nullptr);
  sprite->debugDraw(true);
  auto* outline = dynamic_cast<DrawNode*>(sprite->getChildByName("debugDraw"));
  ASSERT_NE(outline, nullptr);
  EXPECT_TRUE(outline->isVisible());
  drawOverBlue({sprite});
  // A mesh edge crosses the transparent margin in green.
  bool green = false;
  for (int x = 16; x < 48 && !green; ++x)
    for (int y = 16; y < 48 && !green; ++y) {
      const test::Pixel p = target->pixel(x, y);
      green = p[1] > 200 && p[0] < 50 && p[2] < 50;
    }
  EXPECT_TRUE(green);
  sprite->debugDraw(false);
  EXPECT_FALSE(outline->isVisible());

  auto* batch = SpriteBatchNode::create(imagePath);
  ASSERT_NE(batch, nullptr);
  Sprite* batched = Sprite::create(imagePath);
  batch->addChild(batched);
  test::LogCapture logs;
  batched->debugDraw(true);
  EXPECT_TRUE(logs.contains("Sprite doesn't support debug draw when using SpriteBatchNode"));
  EXPECT_EQ(batched->getChildByName("debugDraw"), nullptr);
}

}  // namespace
