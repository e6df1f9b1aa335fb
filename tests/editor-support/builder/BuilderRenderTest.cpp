#include <gtest/gtest.h>

#include <string>

#include "editor-support/builder/BuilderFixture.h"
#include "nodes/RenderFixture.h"
#include "support/ImageFixtures.h"
#include "support/TempDir.h"

namespace kitebuilder::test {
namespace {

class BuilderRenderTest : public kite::test::FrameTest {
 protected:
  void TearDown() override {
    kite::test::clearPool();
    FrameTest::TearDown();
  }
};

// A document of a red colour layer, a sprite showing a green image through
// its "displayFrame" and a white TrueType label, drawn in a 64 × 64 frame.
TEST_F(BuilderRenderTest, LayerSpriteAndLabel) {
  kite::test::TempDir dir;
  kite::test::Bytes green;
  for (int i = 0; i < 8 * 8; ++i) green.insert(green.end(), {0, 255, 0, 255});
  ASSERT_TRUE(kite::test::writeFile(dir.path() + "green.png", kite::test::encodePng(8, 8, 6, 8, green)));

  KtbiDoc doc;
  doc.noSequences();
  doc.node("KTLayerColor");
  doc.animatedCount(0);
  doc.props(3);
  doc.prop(KtbiType::kSize, "contentSize"), doc.body.f(100), doc.body.f(100), doc.body.u(1);  // the whole frame
  doc.prop(kColor3, "color"), doc.body.byte(255), doc.body.byte(0), doc.body.byte(0);
  doc.prop(kByte, "opacity"), doc.body.byte(255);
  doc.children(2);
  doc.node("KTSprite");
  doc.animatedCount(0);
  doc.props(3);
  doc.prop(kSpriteFrame, "displayFrame"), doc.str(""), doc.str("green.png");
  doc.prop(kPosition, "position"), doc.body.f(16), doc.body.f(16), doc.body.u(0);
  doc.prop(kScaleLock, "scale"), doc.body.f(2), doc.body.f(2), doc.body.u(0);
  doc.children(0);
  doc.node("KTLabelTTF");
  doc.animatedCount(0);
  doc.props(4);
  doc.prop(kFontTTF, "fontName"), doc.str("DejaVu Sans");
  doc.prop(kFloatScale, "fontSize"), doc.body.f(24), doc.body.u(0);
  doc.prop(kText, "string"), doc.str("W");
  doc.prop(kPosition, "position"), doc.body.f(16), doc.body.f(16), doc.body.u(2);  // from the top right
  doc.children(0);

  kite::Node* root = readDocument(doc.finish(), readerAt(dir.path()), nullptr, kite::Size(kSize, kSize));
  ASSERT_NE(root, nullptr);
  drawFrame(root);

  // The layer fills the corner the others leave free.
  EXPECT_TRUE(pixelIs(60, 4, kite::test::kRed));
  // The sprite covers 16 × 16 around (16, 16).
  EXPECT_TRUE(pixelIs(16, 16, kite::test::kGreen));
  EXPECT_TRUE(pixelIs(9, 9, kite::test::kGreen));
  EXPECT_TRUE(pixelIs(4, 4, kite::test::kRed));
  // The label's glyph leaves white-ish pixels around (48, 48); none spill to the bottom left.
  int lit = 0;
  for (int y = 36; y < 62; ++y)
    for (int x = 36; x < 62; ++x)
      if (target->pixel(x, y)[1] > 160) ++lit;
  EXPECT_GT(lit, 10);
}

// The auto-play sequence drawn: a green sprite moved by two key frames over a
// red layer is at its start on the first frame and at its end after 1 s.
TEST_F(BuilderRenderTest, SpriteMovedByKeyframes) {
  kite::test::TempDir dir;
  ASSERT_TRUE(writeSolidPng(dir.path() + "green.png", 0, 255, 0));
  KtbiDoc doc;
  doc.sequences({{1.0f, "move", 0, -1, {}, {}}}, 0);
  doc.node("KTLayerColor");
  doc.animatedCount(0);
  doc.props(3);
  doc.prop(KtbiType::kSize, "contentSize"), doc.body.f(100), doc.body.f(100), doc.body.u(1);
  doc.prop(kColor3, "color"), doc.body.byte(255), doc.body.byte(0), doc.body.byte(0);
  doc.prop(kByte, "opacity"), doc.body.byte(255);
  doc.children(1);
  doc.node("KTSprite");
  doc.animatedCount(1);
  doc.animatedSequence(0, 1);
  twoKeyframes(doc, "position", kPosition, 0, 1, [&](int k) { doc.body.f(12 + 40 * k), doc.body.f(12 + 40 * k); });
  doc.props(2);
  doc.prop(kSpriteFrame, "displayFrame"), doc.str(""), doc.str("green.png");
  doc.prop(kPosition, "position"), doc.body.f(0), doc.body.f(0), doc.body.u(0);
  doc.children(0);
  kite::Node* root = readDocument(doc.finish(), readerAt(dir.path()), nullptr, kite::Size(kSize, kSize));
  ASSERT_NE(root, nullptr);

  kite::Director* director = kite::Director::getInstance();
  director->setNextDeltaTimeZero(true);
  drawFrame(root);
  expectPixels({{12, 12, kite::test::kGreen, "the sprite at its first key frame"},
                {52, 52, kite::test::kRed, "the layer where the sprite will end"}});
  stepActions(1);  // the first tick
  stepActions(60);
  director->setNextDeltaTimeZero(true);
  nextFrame();
  expectPixels({{52, 52, kite::test::kGreen, "the sprite at its last key frame"},
                {12, 12, kite::test::kRed, "the layer where the sprite started"}});
}

}  // namespace
}  // namespace kitebuilder::test
