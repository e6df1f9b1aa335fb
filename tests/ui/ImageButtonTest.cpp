#include <string>

#include "foundation/Scheduler.h"
#include "nodes/Sprite.h"
#include "renderer/Texture2D.h"
#include "text/Label.h"
#include "text/LabelFixture.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Scale9Sprite.h"
#include "ui/TouchFixture.h"

namespace kite::ui {
namespace {

class ImageButtonTest : public test::TouchFrameTest {
 protected:
  void TearDown() override {
    FontFNT::purgeCachedData();
    test::TouchFrameTest::TearDown();
  }
  // The 64 x 32 sheet of coloured 16 x 16 cells (red at the top left).
  std::string sheet() { return test::writeGlyphSheet(dir); }
  std::string solid(const std::string& name, int w, int h, const test::Pixel& color) {
    return test::writeSolidImage(dir, name, w, h, color);
  }
  // A button centred in the frame with the sheet as its normal image.
  Button* sheetButton(const std::string& pressed = "", const std::string& disabled = "") {
    Button* button = Button::create(sheet(), pressed, disabled);
    button->setPosition(Vec2(32, 32));
    return button;
  }
  test::TempDir dir;
};

// Nine-slice on keeps the current size and refuses ignore-size; off restores
// the remembered flag, so the widget follows its image again.
TEST_F(ImageButtonTest, ImageViewNineSliceAndIgnoreSize) {
  ImageView* view = ImageView::create(sheet());
  EXPECT_TRUE(test::sizeIs(view->getContentSize(), 64, 32));
  view->setScale9Enabled(true);
  EXPECT_FALSE(view->isIgnoreContentAdaptWithSize());
  view->ignoreContentAdaptWithSize(true);
  EXPECT_FALSE(view->isIgnoreContentAdaptWithSize());
  view->loadTexture(solid("small.png", 10, 10, {0, 0, 255, 255}));
  EXPECT_TRUE(test::sizeIs(view->getContentSize(), 64, 32));
  view->setScale9Enabled(false);
  EXPECT_TRUE(view->isIgnoreContentAdaptWithSize());
  EXPECT_TRUE(test::sizeIs(view->getContentSize(), 10, 10));
  view->loadTexture("");
  EXPECT_TRUE(test::sizeIs(view->getContentSize(), 10, 10));
}

// Cap insets are clamped per axis to the image; a texture rect applies only
// with an image and nine-slice off.
TEST_F(ImageButtonTest, ImageViewInsetsAndTextureRect) {
  ImageView* empty = ImageView::create();
  empty->setTextureRect(Rect(0, 0, 4, 4));  // nothing loaded: no effect, no crash
  EXPECT_EQ(empty->getImageRenderer()->getSprite(), nullptr);

  ImageView* view = ImageView::create(sheet());
  view->setCapInsets(Rect(10, 4, 100, 8));
  EXPECT_TRUE(view->getCapInsets().equals(Rect(0, 4, 0, 8)));

  Sprite* image = view->getImageRenderer()->getSprite();
  ASSERT_NE(image, nullptr);
  view->setScale9Enabled(true);
  view->setTextureRect(Rect(0, 0, 16, 16));
  EXPECT_TRUE(image->getTextureRect().equals(Rect(0, 0, 64, 32)));
  view->setScale9Enabled(false);
  view->getImageRenderer()->getSprite()->setTextureRect(Rect(0, 0, 64, 32));
  view->setTextureRect(Rect(0, 0, 16, 16));
  EXPECT_TRUE(view->getImageRenderer()->getSprite()->getTextureRect().equals(Rect(0, 0, 16, 16)));
  EXPECT_TRUE(test::sizeIs(view->getContentSize(), 64, 32));
}

// Without a pressed image the normal image zooms by the zoom scale at once and
// the (empty) pressed renderer shows as well; release restores it.
TEST_F(ImageButtonTest, ButtonZoomsWithoutPressedImage) {
  Button* button = sheetButton();
  drawFrame(button);
  touch("begin", 32, 32);
  EXPECT_FLOAT_EQ(button->getRendererNormal()->getScaleX(), 1.1f);
  EXPECT_FLOAT_EQ(button->getRendererNormal()->getScaleY(), 1.1f);
  EXPECT_TRUE(button->getRendererClicked()->isVisible());
  touch("end", 32, 32);
  EXPECT_FLOAT_EQ(button->getRendererNormal()->getScaleX(), 1.0f);
  EXPECT_FALSE(button->getRendererClicked()->isVisible());
}

// With a pressed image: pressed action off only swaps; on, the pressed image
// and the title scale over 0.05 s to their fit scale plus the zoom.
TEST_F(ImageButtonTest, ButtonPressedActionScalesOverTime) {
  for (bool action : {false, true}) {
    Button* button = sheetButton(solid("pressed.png", 64, 32, {0, 0, 255, 255}));
    button->setTitleText("Go");
    button->setPressedActionEnabled(action);
    drawFrame(button);
    touch("begin", 32, 32);
    EXPECT_FALSE(button->getRendererNormal()->isVisible());
    EXPECT_TRUE(button->getRendererClicked()->isVisible());
    EXPECT_FLOAT_EQ(button->getRendererClicked()->getScaleX(), 1.0f) << "at once, action " << action;
    for (int i = 0; i < 2; ++i) Director::getInstance()->getScheduler()->update(0.06f);  // the first step starts it
    const float want = action ? 1.1f : 1.0f;
    EXPECT_FLOAT_EQ(button->getRendererClicked()->getScaleX(), want) << "action " << action;
    EXPECT_FLOAT_EQ(button->getTitleRenderer()->getScaleX(), want) << "action " << action;
    touch("end", 32, 32);
    EXPECT_FLOAT_EQ(button->getRendererClicked()->getScaleX(), 1.0f);
    EXPECT_FLOAT_EQ(button->getTitleRenderer()->getScaleX(), 1.0f);
    touch("cancel", 0, 0);
  }
}

// A disabled button without a disabled image draws its normal image gray;
// with one it draws that image.
TEST_F(ImageButtonTest, ButtonDisabledLooks) {
  Button* gray = sheetButton();
  gray->setEnabled(false);
  drawFrame(gray);
  // The red cell at the top left of the image, now gray.
  const test::Pixel got = target->pixel(8, 40);
  EXPECT_GT(got[0], 0);
  EXPECT_NEAR(got[0], got[1], 2);
  EXPECT_NEAR(got[1], got[2], 2);

  Button* blue = sheetButton("", solid("disabled.png", 64, 32, {0, 0, 255, 255}));
  blue->setEnabled(false);
  drawFrame(blue);
  // The disabled image, blue, where the red cell was.
  EXPECT_TRUE(pixelIs(8, 40, {0, 0, 255, 255}));
}

// Title font: the size is truncated; an existing ".FNT" file is a bitmap title
// whose size change leaves the content size; without an image the virtual
// renderer size is the title's.
TEST_F(ImageButtonTest, ButtonTitleFonts) {
  Button* button = Button::create();
  button->setTitleFontSize(12.9f);
  EXPECT_EQ(button->getTitleFontSize(), 12.0f);

  button->setTitleText("AB");
  const Size titleSize = button->getTitleRenderer()->getContentSize();
  EXPECT_GT(titleSize.width, 0);
  EXPECT_TRUE(button->getVirtualRendererSize().equals(titleSize));
  EXPECT_TRUE(button->getContentSize().equals(titleSize));

  const std::string font = test::writeBitmapFont(dir, "FONT.FNT");
  button->setTitleFontName(font);
  EXPECT_EQ(button->getTitleFontName(), font);
  const Size bitmapSize = button->getContentSize();
  EXPECT_TRUE(bitmapSize.equals(button->getTitleRenderer()->getContentSize()));
  button->setTitleFontSize(30);
  EXPECT_TRUE(button->getContentSize().equals(bitmapSize));

  button->setTitleFontName("DejaVu Sans");
  EXPECT_EQ(button->getTitleFontName(), "DejaVu Sans");
}

// A clone has the images (by sprite frame), insets, title, font, size, colour,
// pressed action and zoom of its model.
TEST_F(ImageButtonTest, ButtonCloneCopiesItsLook) {
  Button* source = Button::create(sheet(), solid("p.png", 32, 32, {0, 0, 255, 255}),
                                  solid("d.png", 32, 32, {0, 255, 0, 255}));
  source->setCapInsetsNormalRenderer(Rect(4, 4, 8, 8));
  source->setCapInsetsPressedRenderer(Rect(2, 2, 4, 4));
  source->setTitleText("Go");
  source->setTitleFontName(test::dejaVuSans());
  source->setTitleFontSize(14);
  source->setTitleColor(Color3B(10, 20, 30));
  source->setPressedActionEnabled(true);
  source->setZoomScale(0.3f);

  auto* copy = dynamic_cast<Button*>(source->clone());
  ASSERT_NE(copy, nullptr);
  for (auto [mine, theirs] : {std::pair{copy->getRendererNormal(), source->getRendererNormal()},
                              {copy->getRendererClicked(), source->getRendererClicked()},
                              {copy->getRendererDisabled(), source->getRendererDisabled()}}) {
    ASSERT_NE(mine->getSprite(), nullptr);
    EXPECT_EQ(mine->getSprite()->getTexture(), theirs->getSprite()->getTexture());
  }
  EXPECT_TRUE(copy->getNormalTextureSize().equals(Size(64, 32)));
  EXPECT_TRUE(copy->getCapInsetsNormalRenderer().equals(Rect(4, 4, 8, 8)));
  EXPECT_TRUE(copy->getCapInsetsPressedRenderer().equals(Rect(2, 2, 4, 4)));
  EXPECT_EQ(copy->getTitleText(), "Go");
  EXPECT_EQ(copy->getTitleFontName(), test::dejaVuSans());
  EXPECT_EQ(copy->getTitleFontSize(), 14.0f);
  EXPECT_EQ(copy->getTitleColor(), Color3B(10, 20, 30));
  EXPECT_TRUE(copy->isPressedActionEnabled());
  EXPECT_FLOAT_EQ(copy->getZoomScale(), 0.3f);
}

}  // namespace
}  // namespace kite::ui
