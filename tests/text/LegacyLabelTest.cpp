#include <gtest/gtest.h>

#include <string>

#include "foundation/AutoreleasePool.h"
#include "text/Label.h"
#include "text/LabelBMFont.h"
#include "text/LabelFixture.h"
#include "text/LabelTTF.h"

using namespace kite;

namespace {

class LegacyLabelTest : public test::LabelFrameTest {};

}  // namespace

// The bitmap-font wrapper mirrors its label's size; tags stand for letters;
// its colour goes only to the label.
TEST_F(LegacyLabelTest, BitmapFontWrapper) {
  const std::string font = test::writeBitmapFont(dir);
  EXPECT_EQ(LabelBMFont::create("AB", dir.path() + "missing.fnt"), nullptr);
  LabelBMFont* wrapper = LabelBMFont::create("AB", font);
  ASSERT_NE(wrapper, nullptr);
  EXPECT_EQ(wrapper->getFntFile(), font);
  EXPECT_TRUE(test::sizeIs(wrapper->getContentSize(), 22, 16));
  EXPECT_EQ(wrapper->getAnchorPoint(), Vec2::ANCHOR_MIDDLE);
  wrapper->setString("AB A");
  EXPECT_TRUE(test::sizeIs(wrapper->getContentSize(), 40, 16));
  wrapper->setWidth(26);
  EXPECT_TRUE(test::sizeIs(wrapper->getContentSize(), 26, 32));

  Node* third = wrapper->getChildByTag(2);
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(third, wrapper->getLabel()->getLetter(2));
  EXPECT_EQ(third, wrapper->getLetter(2));

  wrapper->setColor(Color3B(0, 255, 0));
  EXPECT_EQ(wrapper->getColor(), Color3B::WHITE);
  EXPECT_EQ(wrapper->getLabel()->getColor(), Color3B(0, 255, 0));
  EXPECT_EQ(wrapper->getDescription(), "<LabelBMFont | Tag = -1, Label = 'AB A'>");

  wrapper->setPosition(40, 30);
  drawFrame(wrapper);
  // Centred on (40, 30), the box runs from (27, 14); the green tint leaves
  // only the green B of the first line.
  EXPECT_TRUE(pixelIs(44, 38, {0, 255, 0, 255}));
  EXPECT_TRUE(pixelIs(30, 38, {0, 0, 0, 255}));
  EXPECT_TRUE(pixelIs(44, 20, {0, 0, 0, 255}));
}

// The system-font wrapper: forwarding setters, size mirroring, flips inside,
// and one call that removes every effect.
TEST_F(LegacyLabelTest, SystemFontWrapper) {
  LabelTTF* wrapper = LabelTTF::create("Hi", "DejaVu Sans", 20);
  ASSERT_NE(wrapper, nullptr);
  Label* label = wrapper->getLabel();
  EXPECT_EQ(label->getSystemFontName(), "DejaVu Sans");
  EXPECT_FLOAT_EQ(wrapper->getFontSize(), 20);
  const Size size = wrapper->getContentSize();
  EXPECT_GT(size.width, 10);
  EXPECT_EQ(wrapper->getDescription(), "<LabelTTF | FontName = DejaVu Sans, FontSize = 20.000000, Label = 'Hi'>");

  wrapper->enableStroke(Color3B::RED, 2);
  wrapper->enableShadow(Size(2, -2), 0.5f, 3);
  EXPECT_TRUE(label->isShadowEnabled());
  EXPECT_EQ(label->getLabelEffectType(), LabelEffect::OUTLINE);
  wrapper->disableStroke();
  EXPECT_FALSE(label->isShadowEnabled());
  EXPECT_EQ(label->getLabelEffectType(), LabelEffect::NORMAL);

  wrapper->setFlippedX(true);
  EXPECT_FLOAT_EQ(label->getScaleX(), -1);
  EXPECT_FLOAT_EQ(wrapper->getScaleX(), 1);
  wrapper->setFlippedX(false);
  EXPECT_FLOAT_EQ(label->getScaleX(), 1);

  wrapper->setFontFillColor(Color3B(0, 0, 255));
  EXPECT_FALSE(label->getTextColor() != Color4B(0, 0, 255, 255));
  wrapper->setDimensions(Size(90, 40));
  EXPECT_TRUE(test::sizeIs(wrapper->getDimensions(), 90, 40));
  EXPECT_TRUE(test::sizeIs(wrapper->getContentSize(), 90, 40));

  wrapper->setHorizontalAlignment(TextHAlignment::RIGHT);
  wrapper->setVerticalAlignment(TextVAlignment::BOTTOM);
  const FontDefinition& definition = wrapper->getTextDefinition();
  EXPECT_EQ(definition._alignment, TextHAlignment::RIGHT);
  EXPECT_EQ(definition._vertAlignment, TextVAlignment::BOTTOM);
  EXPECT_EQ(definition._fontFillColor, Color3B(0, 0, 255));

  wrapper->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
  drawFrame(wrapper);
  readFrame();
  // Right and bottom aligned in the 90 x 40 box: blue ink near its right edge.
  const auto box = inkBox(2, 100);
  EXPECT_GT(box[2], 60);
  EXPECT_LE(box[2], 91);
  EXPECT_LT(box[1], 10);
}

// The wrapper holds its label: a script that takes the label out of the
// wrapper's children leaves it valid for the wrapper's setters.
TEST_F(LegacyLabelTest, SystemFontWrapperKeepsALabelTakenOut) {
  LabelTTF* wrapper = LabelTTF::create("Hi", "DejaVu Sans", 20);
  ASSERT_NE(wrapper, nullptr);
  wrapper->retain();
  wrapper->getLabel()->removeFromParent();
  PoolManager::getInstance()->getCurrentPool()->clear();
  wrapper->disableShadow(true);
  wrapper->setString("Ho");
  EXPECT_EQ(wrapper->getLabel()->getString(), "Ho");
  EXPECT_EQ(wrapper->getLabel()->getParent(), nullptr);
  wrapper->release();
}

// Shadow and stroke numbers from outside saturate (an opacity over 1 is
// opaque, a blur or stroke beyond int is int's end) instead of converting
// out of range.
TEST_F(LegacyLabelTest, SystemFontWrapperEffectsSaturate) {
  LabelTTF* wrapper = LabelTTF::create("Hi", "DejaVu Sans", 20);
  ASSERT_NE(wrapper, nullptr);
  for (float v : {255.0f, -1.0f, 1e12f, -1e12f}) {
    wrapper->enableShadow(Size(1, -1), v, v);
    EXPECT_TRUE(wrapper->getLabel()->isShadowEnabled()) << v;
    wrapper->enableStroke(Color3B::RED, v);
    // The same numbers through a font definition.
    FontDefinition definition;
    definition._shadow._shadowEnabled = true;
    definition._shadow._shadowOpacity = v;
    definition._shadow._shadowBlur = v;
    definition._stroke._strokeEnabled = true;
    definition._stroke._strokeSize = v;
    wrapper->getLabel()->setFontDefinition(definition);
    EXPECT_TRUE(wrapper->getLabel()->isShadowEnabled()) << v;
  }
}

// The fill colour reaches the picture at the label's next update, while the
// wrapper's size waits for a size query or a marking setter.
TEST_F(LegacyLabelTest, FillColourAndSizeTiming) {
  LabelTTF* wrapper = LabelTTF::create("Hi", "DejaVu Sans", 20);
  wrapper->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
  drawFrame(wrapper);
  wrapper->setFontFillColor(Color3B(255, 0, 0));
  nextFrame();
  readFrame();
  EXPECT_GT(countAll(0), 20);
  EXPECT_EQ(countAll(1), 0);

  wrapper->getLabel()->setString("Hi there");  // behind the wrapper's back
  nextFrame();
  const Size stale = wrapper->Node::getContentSize();
  EXPECT_LT(stale.width, wrapper->getLabel()->getContentSize().width);
  EXPECT_TRUE(test::sizeIs(wrapper->getContentSize(), wrapper->getLabel()->getContentSize().width,
                           wrapper->getLabel()->getContentSize().height));
}
