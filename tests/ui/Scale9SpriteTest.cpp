#include "ui/Scale9Sprite.h"

#include <png.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "foundation/Image.h"
#include "nodes/RenderFixture.h"
#include "nodes/SheetFixtures.h"
#include "nodes/Sprite.h"
#include "nodes/SpriteFrame.h"
#include "nodes/SpriteFrameCache.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "support/ImageFixtures.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace kite::ui {
namespace {

using Piece = Scale9Sprite::Piece;
using test::Pixel;
using PixelAt = std::function<Pixel(int x, int y)>;

// What one piece must be after the pieces are placed.
struct Want {
  Piece piece;
  Rect rect;  // texture rect, points
  Vec2 anchor;
  Vec2 position;
  Vec2 scale;
};

class Scale9SpriteTest : public test::FrameTest {
 protected:
  void TearDown() override {
    SpriteFrameCache::destroyInstance();
    if (Director::hasInstance()) Director::getInstance()->getTextureCache()->removeAllTextures();
    test::FrameTest::TearDown();
  }
  // A w x h texture of the given pixels (row 0 at the top), nearest filtering.
  static Texture2D* texture(int w, int h, const PixelAt& at, const std::string& key) {
    std::vector<unsigned char> bytes(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const Pixel p = at(x, y);
        std::copy(p.begin(), p.end(), bytes.begin() + (size_t(y) * w + x) * 4);
      }
    auto* image = new Image();
    EXPECT_TRUE(image->initWithRawData(bytes.data(), ssize_t(bytes.size()), w, h, 8, false));
    Texture2D* t = Director::getInstance()->getTextureCache()->addImage(image, key);
    image->release();
    if (t) t->setAliasTexParameters();
    return t;
  }
  static Texture2D* plainTexture(int w, int h) {
    return texture(w, h, [](int, int) { return test::kWhite; }, "plain" + std::to_string(w) + "x" + std::to_string(h));
  }
  // Lays the pieces out for a content size, then checks them against the table.
  static void expectPieces(Scale9Sprite* s, const Size& content, const std::vector<Want>& wants,
                           const char* what) {
    s->setContentSize(content);
    s->sortAllProtectedChildren();
    std::vector<bool> wanted(Scale9Sprite::PIECE_COUNT, false);
    for (const Want& want : wants) {
      wanted[want.piece] = true;
      Sprite* piece = s->getPiece(want.piece);
      ASSERT_NE(piece, nullptr) << what << " piece " << int(want.piece);
      const Rect& r = piece->getTextureRect();
      const std::string label = std::string(what) + " piece " + std::to_string(int(want.piece));
      EXPECT_NEAR(r.origin.x, want.rect.origin.x, 1e-3) << label;
      EXPECT_NEAR(r.origin.y, want.rect.origin.y, 1e-3) << label;
      EXPECT_NEAR(r.size.width, want.rect.size.width, 1e-3) << label;
      EXPECT_NEAR(r.size.height, want.rect.size.height, 1e-3) << label;
      EXPECT_EQ(piece->getAnchorPoint(), want.anchor) << label;
      EXPECT_NEAR(piece->getPosition().x, want.position.x, 1e-3) << label;
      EXPECT_NEAR(piece->getPosition().y, want.position.y, 1e-3) << label;
      EXPECT_NEAR(piece->getScaleX(), want.scale.x, 1e-3) << label;
      EXPECT_NEAR(piece->getScaleY(), want.scale.y, 1e-3) << label;
    }
    for (int i = 0; i < Scale9Sprite::PIECE_COUNT; ++i)
      if (!wanted[i]) {
        EXPECT_EQ(s->getPiece(Piece(i)), nullptr) << what << " piece " << i << " should be absent";
      }
    EXPECT_EQ(s->getSlices().size(), ssize_t(wants.size())) << what;
  }
};

// Piece rects, anchors, positions and scales of a plain frame, stretched to 60 x 42.
TEST_F(Scale9SpriteTest, PlainFramePieces) {
  auto* frame = SpriteFrame::createWithTexture(plainTexture(64, 64), Rect(2, 3, 30, 30));
  auto* s = Scale9Sprite::createWithSpriteFrame(frame, Rect(4, 6, 10, 12));
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->getContentSize().equals(Size(30, 30)));
  // Columns 4, 10, 16 wide; rows 6, 12, 12 high; sx = 4, sy = 2.
  expectPieces(s, Size(60, 42),
               {{Piece::TOP_LEFT, Rect(2, 3, 4, 6), Vec2(1, 0), Vec2(4, 36), Vec2(1, 1)},
                {Piece::TOP, Rect(6, 3, 10, 6), Vec2(0.5f, 0), Vec2(24, 36), Vec2(4, 1)},
                {Piece::TOP_RIGHT, Rect(16, 3, 16, 6), Vec2(0, 0), Vec2(44, 36), Vec2(1, 1)},
                {Piece::LEFT, Rect(2, 9, 4, 12), Vec2(1, 0.5f), Vec2(4, 24), Vec2(1, 2)},
                {Piece::CENTER, Rect(6, 9, 10, 12), Vec2(0.5f, 0.5f), Vec2(24, 24), Vec2(4, 2)},
                {Piece::RIGHT, Rect(16, 9, 16, 12), Vec2(0, 0.5f), Vec2(44, 24), Vec2(1, 2)},
                {Piece::BOTTOM_LEFT, Rect(2, 21, 4, 12), Vec2(1, 1), Vec2(4, 12), Vec2(1, 1)},
                {Piece::BOTTOM, Rect(6, 21, 10, 12), Vec2(0.5f, 1), Vec2(24, 12), Vec2(4, 1)},
                {Piece::BOTTOM_RIGHT, Rect(16, 21, 16, 12), Vec2(0, 1), Vec2(44, 12), Vec2(1, 1)}},
               "plain");
  // Creation order: centre, edges, corners.
  EXPECT_EQ(s->getSlices().at(0), s->getPiece(Piece::CENTER));
  EXPECT_EQ(s->getSlices().at(8), s->getPiece(Piece::BOTTOM_RIGHT));
  // A content size below the two corners gives negative middle scales.
  s->setContentSize(Size(10, 10));
  s->sortAllProtectedChildren();
  EXPECT_LT(s->getPiece(Piece::CENTER)->getScaleX(), 0);
}

// A trimmed frame: cells cut to the pixels that exist, empty cells make no
// piece, and the centre keeps its place through the centre offset.
TEST_F(Scale9SpriteTest, TrimmedFramePieces) {
  // 20 x 20 pixels at (6, 4) of a 30 x 30 image, stored at (2, 3).
  auto* frame = SpriteFrame::createWithTexture(plainTexture(64, 64), Rect(2, 3, 20, 20), false, Vec2(1, -1),
                                               Size(30, 30));
  auto* s = Scale9Sprite::createWithSpriteFrame(frame, Rect(4, 6, 10, 12));
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->getOriginalSize().equals(Size(30, 30)));
  expectPieces(s, Size(60, 42),
               {{Piece::TOP, Rect(2, 3, 8, 2), Vec2(0.5f, 0), Vec2(28, 36), Vec2(4, 1)},
                {Piece::TOP_RIGHT, Rect(10, 3, 12, 2), Vec2(0, 0), Vec2(44, 36), Vec2(1, 1)},
                {Piece::CENTER, Rect(2, 5, 8, 12), Vec2(0.5f, 0.5f), Vec2(28, 24), Vec2(4, 2)},
                {Piece::RIGHT, Rect(10, 5, 12, 12), Vec2(0, 0.5f), Vec2(44, 24), Vec2(1, 2)},
                {Piece::BOTTOM, Rect(2, 17, 8, 6), Vec2(0.5f, 1), Vec2(28, 12), Vec2(4, 1)},
                {Piece::BOTTOM_RIGHT, Rect(10, 17, 12, 6), Vec2(0, 1), Vec2(44, 12), Vec2(1, 1)}},
               "trimmed");
}

// A rotated frame: origins through the quarter turn, sizes unrotated.
TEST_F(Scale9SpriteTest, RotatedFramePieces) {
  // A 30 x 20 image stored turned, 20 wide and 30 high, at (2, 3).
  auto* frame = SpriteFrame::createWithTexture(plainTexture(64, 64), Rect(2, 3, 30, 20), true, Vec2::ZERO,
                                               Size(30, 20));
  auto* s = Scale9Sprite::createWithSpriteFrame(frame, Rect(5, 4, 10, 8));
  ASSERT_NE(s, nullptr);
  // Columns 5, 10, 15; rows 4, 8, 8; at 40 x 28: sx = 2, sy = 2.
  expectPieces(s, Size(40, 28),
               {{Piece::TOP_LEFT, Rect(18, 3, 5, 4), Vec2(1, 0), Vec2(5, 24), Vec2(1, 1)},
                {Piece::TOP, Rect(18, 8, 10, 4), Vec2(0.5f, 0), Vec2(15, 24), Vec2(2, 1)},
                {Piece::TOP_RIGHT, Rect(18, 18, 15, 4), Vec2(0, 0), Vec2(25, 24), Vec2(1, 1)},
                {Piece::LEFT, Rect(10, 3, 5, 8), Vec2(1, 0.5f), Vec2(5, 16), Vec2(1, 2)},
                {Piece::CENTER, Rect(10, 8, 10, 8), Vec2(0.5f, 0.5f), Vec2(15, 16), Vec2(2, 2)},
                {Piece::RIGHT, Rect(10, 18, 15, 8), Vec2(0, 0.5f), Vec2(25, 16), Vec2(1, 2)},
                {Piece::BOTTOM_LEFT, Rect(2, 3, 5, 8), Vec2(1, 1), Vec2(5, 8), Vec2(1, 1)},
                {Piece::BOTTOM, Rect(2, 8, 10, 8), Vec2(0.5f, 1), Vec2(15, 8), Vec2(2, 1)},
                {Piece::BOTTOM_RIGHT, Rect(2, 18, 15, 8), Vec2(0, 1), Vec2(25, 8), Vec2(1, 1)}},
               "rotated");
  for (auto* piece : s->getSlices()) EXPECT_TRUE(static_cast<Sprite*>(piece)->isTextureRectRotated());
}

// A nine-patch frame: the markers give the insets, the border is cut away and
// the content is the original less 2; no border pixel reaches the frame.
TEST_F(Scale9SpriteTest, NinePatchFrame) {
  // 8 x 8: blue inside a clear border that holds red markers along the top and left.
  test::Bytes rgba(8 * 8 * 4);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const bool border = x == 0 || y == 0 || x == 7 || y == 7;
      const bool marker = (y == 0 && (x == 3 || x == 4)) || (x == 0 && y >= 2 && y <= 4);
      const Pixel p = marker ? test::kRed : border ? Pixel{0, 0, 0, 0} : Pixel{0, 0, 255, 255};
      std::copy(p.begin(), p.end(), rgba.begin() + (size_t(y) * 8 + x) * 4);
    }
  test::TempDir dir;
  ASSERT_TRUE(test::writeFile(dir.write("patch.png", ""), test::encodePng(8, 8, PNG_COLOR_TYPE_RGBA, 8, rgba)));
  using namespace test::plist;
  SpriteFrameCache::getInstance()->addSpriteFramesWithFile(dir.write(
      "patch.plist",
      document(dict({{"frames", dict({{"button.9.png", dict({{"width", real(8)}, {"height", real(8)}})}})},
                     {"metadata", dict({{"textureFileName", str("patch.png")}})}}))));
  SpriteFrame* patch = SpriteFrameCache::getInstance()->getSpriteFrameByName("button.9.png");
  ASSERT_NE(patch, nullptr);
  ASSERT_TRUE(patch->getTexture()->isContain9PatchInfo());
  auto* s = Scale9Sprite::createWithSpriteFrameName("button.9.png");
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->getCapInsets().equals(Rect(3, 2, 2, 3)));
  EXPECT_TRUE(s->getContentSize().equals(Size(6, 6)));
  s->getSprite()->getTexture()->setAliasTexParameters();
  expectPieces(s, Size(6, 6),
               {{Piece::TOP_LEFT, Rect(1, 1, 2, 1), Vec2(1, 0), Vec2(2, 5), Vec2(1, 1)},
                {Piece::TOP, Rect(3, 1, 2, 1), Vec2(0.5f, 0), Vec2(3, 5), Vec2(1, 1)},
                {Piece::TOP_RIGHT, Rect(5, 1, 2, 1), Vec2(0, 0), Vec2(4, 5), Vec2(1, 1)},
                {Piece::LEFT, Rect(1, 2, 2, 3), Vec2(1, 0.5f), Vec2(2, 3.5f), Vec2(1, 1)},
                {Piece::CENTER, Rect(3, 2, 2, 3), Vec2(0.5f, 0.5f), Vec2(3, 3.5f), Vec2(1, 1)},
                {Piece::RIGHT, Rect(5, 2, 2, 3), Vec2(0, 0.5f), Vec2(4, 3.5f), Vec2(1, 1)},
                {Piece::BOTTOM_LEFT, Rect(1, 5, 2, 2), Vec2(1, 1), Vec2(2, 2), Vec2(1, 1)},
                {Piece::BOTTOM, Rect(3, 5, 2, 2), Vec2(0.5f, 1), Vec2(3, 2), Vec2(1, 1)},
                {Piece::BOTTOM_RIGHT, Rect(5, 5, 2, 2), Vec2(0, 1), Vec2(4, 2), Vec2(1, 1)}},
               "nine-patch");

  // Drawn at 30 x 30 from (10, 10): blue to its corners, no marker anywhere.
  s->setAnchorPoint(Vec2::ZERO);
  s->setPosition(10, 10);
  s->setContentSize(Size(30, 30));
  drawFrame(s);
  EXPECT_TRUE(pixelIs(11, 11, Pixel{0, 0, 255, 255}));  // bottom-left corner of the content
  EXPECT_TRUE(pixelIs(38, 38, Pixel{0, 0, 255, 255}));  // top-right corner
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const Pixel p = target->pixel(x, y);
      ASSERT_FALSE(p[0] > 128 && p[2] < 128) << "marker red at " << x << ", " << y;
    }
}

// Zero insets slice in thirds, yet read back as zero; setCapInsets keeps the
// content size while the preferred size becomes the original.
TEST_F(Scale9SpriteTest, InsetsAndSizes) {
  auto* s = Scale9Sprite::createWithSpriteFrame(SpriteFrame::createWithTexture(plainTexture(64, 64),
                                                                               Rect(0, 0, 30, 15)));
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->getCapInsets().equals(Rect::ZERO));
  EXPECT_TRUE(s->getPiece(Piece::CENTER)->getTextureRect().equals(Rect(10, 5, 10, 5)));
  EXPECT_TRUE(s->getPiece(Piece::BOTTOM_RIGHT)->getTextureRect().equals(Rect(20, 10, 10, 5)));

  s->setPreferredSize(Size(50, 40));
  s->setCapInsets(Rect(2, 3, 20, 4));
  EXPECT_TRUE(s->getContentSize().equals(Size(50, 40)));
  EXPECT_TRUE(s->getPreferredSize().equals(Size(30, 15)));
  EXPECT_FLOAT_EQ(s->getInsetLeft(), 2);
  EXPECT_FLOAT_EQ(s->getInsetTop(), 3);
  EXPECT_FLOAT_EQ(s->getInsetRight(), 8);
  EXPECT_FLOAT_EQ(s->getInsetBottom(), 8);
  s->setInsetRight(4);
  EXPECT_TRUE(s->getCapInsets().equals(Rect(2, 3, 24, 4)));
  for (auto set : {&Scale9Sprite::setInsetLeft, &Scale9Sprite::setInsetTop, &Scale9Sprite::setInsetRight,
                   &Scale9Sprite::setInsetBottom})
    (s->*set)(0);
  EXPECT_TRUE(s->getCapInsets().equals(Rect::ZERO));
  EXPECT_TRUE(s->getContentSize().equals(Size(50, 40)));

  // Unsliced: no pieces; slicing again rebuilds them.
  s->setScale9Enabled(false);
  EXPECT_TRUE(s->getSlices().empty());
  s->setScale9Enabled(true);
  EXPECT_EQ(s->getSlices().size(), 9);
}

// A new frame replaces the image: unsliced, the whole image shows that frame
// (not its whole texture); a resized copy has an image of its own.
TEST_F(Scale9SpriteTest, NewFrameAndResizedCopy) {
  Texture2D* t = plainTexture(64, 64);
  auto* s = Scale9Sprite::createWithSpriteFrame(SpriteFrame::createWithTexture(t, Rect(0, 0, 30, 30)));
  ASSERT_NE(s, nullptr);
  s->setSpriteFrame(SpriteFrame::createWithTexture(t, Rect(32, 16, 24, 12)), Rect(4, 4, 16, 4));
  EXPECT_TRUE(s->getOriginalSize().equals(Size(24, 12)));
  EXPECT_TRUE(s->getContentSize().equals(Size(24, 12)));
  EXPECT_TRUE(s->getPiece(Piece::TOP_LEFT)->getTextureRect().equals(Rect(32, 16, 4, 4)));
  EXPECT_FLOAT_EQ(s->getInsetRight(), 4);
  EXPECT_FLOAT_EQ(s->getInsetBottom(), 4);
  s->setScale9Enabled(false);
  EXPECT_TRUE(s->getSprite()->getTextureRect().equals(Rect(32, 16, 24, 12)));

  Scale9Sprite* copy = s->resizableSpriteWithCapInsets(Rect(2, 2, 20, 8));
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy->getSprite(), s->getSprite());
  EXPECT_TRUE(copy->getSprite()->getTextureRect().equals(Rect(32, 16, 24, 12)));
  EXPECT_TRUE(copy->getPiece(Piece::CENTER)->getTextureRect().equals(Rect(34, 18, 20, 8)));
}

// A centre of no width or height stretches by 0 on that axis, never by inf or NaN.
TEST_F(Scale9SpriteTest, EmptyCentreScalesByZero) {
  auto* s = Scale9Sprite::createWithSpriteFrame(SpriteFrame::createWithTexture(plainTexture(64, 64),
                                                                               Rect(0, 0, 30, 30)),
                                                Rect(10, 10, 0, 10));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->getPiece(Piece::CENTER), nullptr);
  EXPECT_EQ(s->getPiece(Piece::TOP), nullptr);
  s->setContentSize(Size(50, 50));
  s->sortAllProtectedChildren();
  Sprite* left = s->getPiece(Piece::LEFT);
  Sprite* right = s->getPiece(Piece::RIGHT);
  ASSERT_NE(left, nullptr);
  ASSERT_NE(right, nullptr);
  EXPECT_FLOAT_EQ(right->getPositionX(), 10);
  EXPECT_TRUE(std::isfinite(left->getPositionY()));
  EXPECT_FLOAT_EQ(left->getScaleY(), 3);
  s->setPosition(32, 32);
  drawFrame(s);
  for (Sprite* piece : {left, right})
    for (float v : piece->getModelViewTransform().m) EXPECT_TRUE(std::isfinite(v));
}

// Stretched three times, the corners come out pixel for pixel unscaled; a flip
// mirrors them.
TEST_F(Scale9SpriteTest, CornersStayUnscaled) {
  auto at = [](int x, int y) {
    return Pixel{uint8_t(x * 25 + 20), uint8_t(y * 25 + 20), uint8_t((x + y) % 2 ? 200 : 60), 255};
  };
  auto* s = Scale9Sprite::createWithSpriteFrame(SpriteFrame::createWithTexture(texture(9, 9, at, "corners"),
                                                                               Rect(0, 0, 9, 9)),
                                                Rect(3, 3, 3, 3));
  ASSERT_NE(s, nullptr);
  s->setContentSize(Size(27, 27));
  s->setPosition(31.5f, 31.5f);  // covers pixels 18 to 44
  drawFrame(s);
  // Texel (x, y), y down from the top, of each corner at its place on screen.
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) {
      EXPECT_TRUE(pixelIs(18 + x, 44 - y, at(x, y))) << "top-left " << x << "," << y;
      EXPECT_TRUE(pixelIs(42 + x, 44 - y, at(6 + x, y))) << "top-right " << x << "," << y;
      EXPECT_TRUE(pixelIs(18 + x, 20 - y, at(x, 6 + y))) << "bottom-left " << x << "," << y;
      EXPECT_TRUE(pixelIs(42 + x, 20 - y, at(6 + x, 6 + y))) << "bottom-right " << x << "," << y;
    }
  s->setScale(1);
  s->setFlippedX(true);
  EXPECT_FLOAT_EQ(s->getScaleX(), 1);
  EXPECT_FLOAT_EQ(s->Node::getScaleX(), -1);
  nextFrame();
  for (int x = 0; x < 3; ++x) EXPECT_TRUE(pixelIs(44 - x, 44, at(x, 0))) << "flipped top-left " << x;
  s->setFlippedX(false);
  s->setFlippedY(true);
  nextFrame();
  for (int y = 0; y < 3; ++y) EXPECT_TRUE(pixelIs(18, 18 + y, at(0, y))) << "flipped top-left " << y;
  EXPECT_FLOAT_EQ(s->getScaleY(), 1);
}

// Gray draws each texel's luminance: neither colour nor opacity shows.
TEST_F(Scale9SpriteTest, GrayIgnoresColourAndOpacity) {
  auto* s = Scale9Sprite::createWithSpriteFrame(SpriteFrame::createWithTexture(
      texture(6, 6, [](int, int) { return Pixel{200, 100, 50, 255}; }, "solid"), Rect(0, 0, 6, 6)));
  ASSERT_NE(s, nullptr);
  s->setContentSize(Size(40, 40));
  s->setPosition(32, 32);
  s->setColor(Color3B(255, 0, 0));
  s->setOpacity(128);
  s->setState(Scale9Sprite::State::GRAY);
  EXPECT_EQ(s->getState(), Scale9Sprite::State::GRAY);
  drawFrame(s);
  // 0.2126 x 200 + 0.7152 x 100 + 0.0722 x 50 = 117.7
  for (auto [x, y] : {std::pair{13, 13}, std::pair{32, 32}, std::pair{50, 50}})
    EXPECT_TRUE(pixelIs(x, y, Pixel{118, 118, 118, 255})) << x << "," << y;

  // A state that is neither is refused with a log line.
  test::LogCapture logs;
  s->setState(static_cast<Scale9Sprite::State>(5));
  EXPECT_EQ(s->getState(), Scale9Sprite::State::GRAY);
  EXPECT_TRUE(logs.contains("Scale9Sprite"));

  // The normal state shows the tint again.
  s->setState(Scale9Sprite::State::NORMAL);
  nextFrame();
  const Pixel p = target->pixel(32, 32);
  EXPECT_GT(p[0], 60);
  EXPECT_LT(p[1], 5);
}

// An empty nine-slice draws nothing and takes every setter; bad frames give null.
TEST_F(Scale9SpriteTest, EmptyAndRefused) {
  auto* s = Scale9Sprite::create();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->getSprite(), nullptr);
  EXPECT_TRUE(s->getSlices().empty());
  s->setContentSize(Size(40, 40));
  s->setPosition(32, 32);
  s->setCapInsets(Rect(1, 1, 1, 1));
  s->setInsetLeft(2);
  s->setPreferredSize(Size(30, 30));
  s->setScale9Enabled(false);
  s->setScale9Enabled(true);
  s->setState(Scale9Sprite::State::GRAY);
  s->setBlendFunc(BlendFunc::ADDITIVE);
  s->setFlippedX(true);
  s->setFlippedY(true);
  s->setAnchorPoint(Vec2(0, 0));
  s->setColor(Color3B(1, 2, 3));
  s->setOpacity(9);
  s->setCameraMask(2);
  s->setCascadeOpacityEnabled(true);
  s->setCascadeOpacityEnabled(false);
  s->setSpriteFrame(nullptr);
  EXPECT_EQ(s->resizableSpriteWithCapInsets(Rect::ZERO)->getSprite(), nullptr);
  drawFrame(s);
  EXPECT_EQ(Director::getInstance()->getRenderer()->getDrawnBatches(), 0);
  EXPECT_TRUE(pixelIs(32, 32, target->pixel(1, 1)));

  test::LogCapture logs;
  EXPECT_EQ(Scale9Sprite::createWithSpriteFrame(nullptr), nullptr);
  EXPECT_EQ(Scale9Sprite::createWithSpriteFrameName("no such frame"), nullptr);
  EXPECT_TRUE(logs.contains("Could not allocate Scale9Sprite()"));
  // An image that does not load gives an empty nine-slice.
  auto* missing = Scale9Sprite::create("no/such/image.png");
  ASSERT_NE(missing, nullptr);
  EXPECT_EQ(missing->getSprite(), nullptr);
}

}  // namespace
}  // namespace kite::ui
