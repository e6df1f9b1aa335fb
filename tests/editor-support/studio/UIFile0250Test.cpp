// The earliest UI files: the fixed table of type names and each kind's own
// setter; no binary form.
#include <gtest/gtest.h>

#include <string>

#include "editor-support/studio/UIFileFixture.h"
#include "editor-support/studio/WidgetPropertiesReader0250.h"
#include "nodes/SpriteFrameCache.h"
#include "ui/Button.h"
#include "ui/ScrollView.h"
#include "ui/Slider.h"
#include "ui/Text.h"
#include "ui/TextAtlas.h"
#include "ui/TextField.h"

namespace kitestudio::test {
namespace {

using kite::ui::Widget;

// A reader whose folder a test sets, as a load would.
class Reader0250 : public WidgetPropertiesReader0250 {
 public:
  explicit Reader0250(const std::string& folder) { filePath = folder; }
};

class AtlasProbe : public kite::ui::TextAtlas {
 public:
  int itemWidth() const { return _itemWidth; }
  int itemHeight() const { return _itemHeight; }
  const std::string& charMap() const { return _charMapFileName; }
};

template <class Probe>
Probe* probe() {
  auto* widget = new Probe();
  widget->init();
  widget->autorelease();
  return widget;
}

rapidjson::Document parsed(const std::string& text) {
  rapidjson::Document document;
  document.Parse(text.c_str());
  EXPECT_FALSE(document.HasParseError()) << text;
  return document;
}

using UIFile0250Test = UIFileTest;

// A file without "version": the fixed type names only (newer names and
// unknown entries give nothing, their children are not built), "DragPanel"
// a scroll view that keeps its own clipping, the root panel resized.
TEST_F(UIFile0250Test, TreeThroughFixedSetters) {
  GUIReader* gui = GUIReader::getInstance();
  const std::string file = writeJson("ui_0250.json", fixture("ui_0250.json"));
  Widget* root = gui->widgetFromJsonFile(file);
  ASSERT_NE(root, nullptr);
  auto* panel = dynamic_cast<kite::ui::Layout*>(root);
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->isClippingEnabled());
  EXPECT_TRUE(root->getContentSize().equals(kite::Size(480, 320)));
  EXPECT_TRUE(gui->getFileDesignSize(file).equals(kite::Size(480, 320)));
  EXPECT_NE(kite::SpriteFrameCache::getInstance()->getSpriteFrameByName("arm.png"), nullptr);
  EXPECT_NE(ActionManagerEx::getInstance()->getActionByName("ui_0250.json", "blink"), nullptr);

  ASSERT_EQ(root->getChildrenCount(), 6);
  for (const char* name : {"newerLayout", "newerText", "newerList", "unknown", "orphan"})
    EXPECT_EQ(find(root, name), nullptr) << name;
  auto* go = findAs<kite::ui::Button>(root, "go");
  ASSERT_NE(go, nullptr);
  EXPECT_EQ(go->getPosition(), kite::Vec2(5, 6));
  EXPECT_EQ(go->getTitleText(), "Go");
  EXPECT_EQ(go->getTitleColor(), kite::Color3B(10, 255, 255)) << "missing channels 255";
  EXPECT_FLOAT_EQ(go->getTitleFontSize(), 18);
  auto* label = findAs<kite::ui::Text>(root, "default");
  ASSERT_NE(label, nullptr) << "a label without a name";
  EXPECT_EQ(label->getString(), "hello");
  EXPECT_EQ(label->getOpacity(), 44) << "low 8 bits of 300";

  auto* drag = findAs<kite::ui::ScrollView>(root, "drag");
  ASSERT_NE(drag, nullptr);
  EXPECT_TRUE(drag->isClippingEnabled()) << "\"clipAble\" false is not read for scroll views";
  EXPECT_TRUE(drag->getInnerContainerSize().equals(kite::Size(200, 300)));
  EXPECT_EQ(drag->getDirection(), kite::ui::ScrollView::Direction::VERTICAL);
  EXPECT_TRUE(drag->isBounceEnabled());
  auto* secret = findAs<kite::ui::TextField>(root, "secret");
  ASSERT_NE(secret, nullptr);
  EXPECT_STREQ(secret->getPasswordStyleText(), "*") << "no mask in the file";
  auto* slider = findAs<kite::ui::Slider>(root, "slider");
  ASSERT_NE(slider, nullptr);
  EXPECT_FLOAT_EQ(slider->getContentSize().width, 300);
  EXPECT_EQ(slider->getPercent(), 40);

  // The same content has no binary form, with or without a version below 250.
  EXPECT_EQ(gui->widgetFromBinaryFile(writeBinary("ui_0250.ksb", fixture("ui_0250.json"))), nullptr);
  EXPECT_EQ(gui->widgetFromBinaryFile(writeBinary("v249.ksb", R"({"version": "0.2.4.9", "widgetTree":
      {"classname": "Panel", "options": {}}})")),
            nullptr);
}

// "useMergedTexture" picks a frame name as written over a file under the
// reader's folder: hero.png is an 8 x 8 file there, arm.png a 4 x 4 frame.
TEST_F(UIFile0250Test, MergedTextureChoosesFrameOrFile) {
  struct Case {
    const char* options;
    float size;  // of the image loaded, 0 for none
  } cases[] = {
      {R"({"normal": "hero.png"})", 8},
      {R"({"normal": "arm.png"})", 0},
      {R"({"normal": "arm.png", "useMergedTexture": true})", 4},
      {R"({"normal": "hero.png", "useMergedTexture": true})", 0},
      {R"({"useMergedTexture": true})", 0},
  };
  kite::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet, image);
  Reader0250 reader(dir.path());
  for (const Case& c : cases) {
    auto* button = kite::ui::Button::create();
    reader.setPropsForButtonFromJsonDictionary(button, parsed(c.options));
    EXPECT_TRUE(button->getVirtualRendererSize().equals(kite::Size(c.size, c.size))) << c.options;
  }
}

// The atlas cell is divided by the content scale factor and truncated; a
// cell below one point is refused. Font sizes follow the engine's bound, and
// a password field without a mask masks with "*".
TEST_F(UIFile0250Test, ScaledCellsFontSizesAndMasks) {
  struct Cell {
    float scale;
    int width, height;  // 0: refused
  } cells[] = {{1, 48, 64}, {2, 24, 32}, {3, 16, 21}, {100, 0, 0}};
  Reader0250 reader(dir.path());
  const rapidjson::Document atlas = parsed(
      R"({"stringValue": "12", "charMapFile": "cells.png", "itemWidth": 48, "itemHeight": 64, "startCharMap": "0"})");
  for (const Cell& c : cells) {
    kite::Director::getInstance()->setContentScaleFactor(c.scale);
    AtlasProbe* label = probe<AtlasProbe>();
    reader.setPropsForLabelAtlasFromJsonDictionary(label, atlas);
    EXPECT_EQ(label->itemWidth(), c.width) << c.scale;
    EXPECT_EQ(label->itemHeight(), c.height) << c.scale;
    EXPECT_EQ(label->charMap(), c.width ? dir.path() + "cells.png" : "") << c.scale;
  }
  kite::Director::getInstance()->setContentScaleFactor(1);
  EXPECT_TRUE(log.contains("label atlas cell 0 x 0"));

  struct Font {
    const char* options;
    float size;
  } fonts[] = {{R"({"fontSize": 30})", 30}, {R"({"fontSize": 5000})", 20}, {R"({"fontSize": 0})", 20}};
  for (const Font& f : fonts) {
    auto* label = kite::ui::Text::create("", "", 20);
    reader.setPropsForLabelFromJsonDictionary(label, parsed(f.options));
    EXPECT_FLOAT_EQ(label->getFontSize(), f.size) << f.options;
  }

  struct Mask {
    const char* options;
    const char* mask;
  } masks[] = {{R"({"passwordEnable": true})", "*"},
               {R"({"passwordEnable": true, "passwordStyleText": "#"})", "#"},
               {R"({"passwordEnable": true, "passwordStyleText": null})", "*"}};
  for (const Mask& m : masks) {
    auto* field = kite::ui::TextField::create();
    reader.setPropsForTextFieldFromJsonDictionary(field, parsed(m.options));
    EXPECT_TRUE(field->isPasswordEnabled());
    EXPECT_STREQ(field->getPasswordStyleText(), m.mask) << m.options;
  }

  // A setter given another kind of widget leaves it alone.
  auto* plain = Widget::create();
  reader.setPropsForButtonFromJsonDictionary(plain, parsed(R"({"name": "x"})"));
  EXPECT_EQ(plain->getName(), "");
}

}  // namespace
}  // namespace kitestudio::test
