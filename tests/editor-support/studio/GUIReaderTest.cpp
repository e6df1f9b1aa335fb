#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "editor-support/studio/GUIReader.h"
#include "editor-support/studio/WidgetPropertiesReader.h"
#include "editor-support/studio/WidgetReader.h"
#include "foundation/ObjectFactory.h"
#include "support/ClearPool.h"
#include "support/GLTestContext.h"
#include "ui/Button.h"
#include "ui/ListView.h"
#include "ui/Widget.h"

namespace kitestudio {
namespace {

class GUIReaderTest : public kite::test::GLTest {
 protected:
  void TearDown() override {
    GUIReader::destroyInstance();
    kite::test::clearPool();
  }
};

// Four components a.b.c.d as a*1000 + b*100 + c*10 + d; under 7 characters 0;
// components past the fourth ignored; large components saturate and the sum
// is clamped to the int range.
TEST_F(GUIReaderTest, VersionNumbers) {
  struct Case {
    const char* version;
    int number;
  } cases[] = {{"1.2.3.4", 1234},         {"0.2.4.9", 249},     {"0.2.5.0", 250},      {"1.0", 0},
               {"1.2.3.4.5", 1234},       {"10.0.0.0", 10000},  {"2.1.0.0", 2100},     {"1.2.3", 0},
               {"1234567", 1234567000},   {"1.2", 0},           {"a.b.c.d", 0},        {"9.x.9.y", 9090},
               {"99999999999.0.0.0", INT_MAX}, {"3000000.0.0.0", INT_MAX}, {"-3000000.0.0.0", INT_MIN},
               {"0.0.0.99999999999", INT_MAX}, {"", 0}};
  GUIReader* reader = GUIReader::getInstance();
  for (const Case& c : cases) EXPECT_EQ(reader->getVersionInteger(c.version), c.number) << c.version;
  EXPECT_EQ(reader->getVersionInteger(nullptr), 0);
}

// Old names of the early format map to current class names, and reader
// names follow from either a class name or a widget's nearest class.
TEST_F(GUIReaderTest, ClassAndReaderNames) {
  struct Name {
    const char* name;
    const char* gui;
    const char* reader;
  } names[] = {{"Panel", "Layout", "LayoutReader"},         {"TextArea", "Text", "TextReader"},
               {"TextButton", "Button", "ButtonReader"},    {"Label", "Text", "TextReader"},
               {"LabelAtlas", "TextAtlas", "TextAtlasReader"}, {"LabelBMFont", "TextBMFont", "TextBMFontReader"},
               {"DragPanel", "DragPanel", "DragPanelReader"}, {"", "", "Reader"}};
  for (const Name& n : names) {
    EXPECT_EQ(WidgetPropertiesReader::getGUIClassName(n.name), n.gui) << n.name;
    EXPECT_EQ(WidgetPropertiesReader::getWidgetReaderClassName(std::string(n.name)), n.reader) << n.name;
  }
  class ButtonChild : public kite::ui::Button {};
  auto* child = new ButtonChild();
  child->init();
  child->autorelease();
  EXPECT_EQ(WidgetPropertiesReader::getWidgetReaderClassName(child), "ButtonReader");
  EXPECT_EQ(WidgetPropertiesReader::getWidgetReaderClassName(kite::ui::ListView::create()), "ListViewReader");
  EXPECT_EQ(WidgetPropertiesReader::getWidgetReaderClassName(kite::ui::Widget::create()), "WidgetReader");
  EXPECT_EQ(WidgetPropertiesReader::getWidgetReaderClassName(static_cast<kite::ui::Widget*>(nullptr)), "");
}

// The reader's first instance registers the widget readers and widget
// classes: each reader name gives a widget reader, each class name a widget
// whose reader is that name plus "Reader". Names from files are type-checked.
TEST_F(GUIReaderTest, RegistersReadersAndWidgets) {
  GUIReader::getInstance();
  const char* readers[] = {"ButtonReader",     "CheckBoxReader",  "SliderReader",     "ImageViewReader",
                           "LoadingBarReader", "TextAtlasReader", "TextReader",       "TextBMFontReader",
                           "TextFieldReader",  "LayoutReader",    "PageViewReader",   "ScrollViewReader",
                           "ListViewReader"};
  const char* widgets[] = {"Button",    "CheckBox",  "ImageView", "Text",     "TextAtlas", "TextBMFont", "LoadingBar",
                           "Slider",    "TextField", "Layout",    "ListView", "PageView",  "ScrollView"};
  for (const char* name : readers)
    EXPECT_NE(WidgetPropertiesReader::createWidgetReaderProtocol(name), nullptr) << name;
  for (const char* name : widgets) {
    kite::ui::Widget* widget = WidgetPropertiesReader::createGUI(name);
    ASSERT_NE(widget, nullptr) << name;
    EXPECT_EQ(WidgetPropertiesReader::getWidgetReaderClassName(widget), std::string(name) + "Reader");
  }
  EXPECT_EQ(WidgetPropertiesReader::createGUI("ButtonReader"), nullptr) << "a reader is no widget";
  EXPECT_EQ(WidgetPropertiesReader::createWidgetReaderProtocol("Button"), nullptr) << "a widget is no reader";
  EXPECT_EQ(WidgetPropertiesReader::createGUI("Nothing"), nullptr);
}

// A custom class: its name goes to the factory unless taken (the first
// registration stays), its target and parser replace earlier ones.
TEST_F(GUIReaderTest, CustomWidgetRegistry) {
  struct Target : kite::Ref {
    void parse(const std::string&, kite::Ref*, const rapidjson::Value&) {}
    void other(const std::string&, kite::Ref*, const rapidjson::Value&) {}
  } first, second;
  auto makeWidget = []() -> kite::Ref* { return kite::ui::Widget::create(); };
  GUIReader* reader = GUIReader::getInstance();
  reader->registerCustomWidget("Button", makeWidget, &first, static_cast<SEL_ParseEvent>(&Target::parse));
  EXPECT_NE(dynamic_cast<kite::ui::Button*>(kite::ObjectFactory::getInstance()->createObject("Button")), nullptr);
  reader->registerCustomWidget("GUIReaderTestWidget", makeWidget, &first, static_cast<SEL_ParseEvent>(&Target::parse));
  reader->registerCustomWidget("GUIReaderTestWidget", makeWidget, &second, static_cast<SEL_ParseEvent>(&Target::other));
  EXPECT_NE(dynamic_cast<kite::ui::Widget*>(kite::ObjectFactory::getInstance()->createObject("GUIReaderTestWidget")),
            nullptr);
  EXPECT_EQ(reader->getParseObjectMap().at("GUIReaderTestWidget"), &second);
  EXPECT_TRUE(reader->getParseCallBackMap().at("GUIReaderTestWidget") == static_cast<SEL_ParseEvent>(&Target::other));
  GUIReader::destroyInstance();
  EXPECT_TRUE(GUIReader::getInstance()->getParseObjectMap().empty());
}

// The file path is a file name's directory, with its slash.
TEST_F(GUIReaderTest, DirectoryOfFileName) {
  struct Case {
    const char* fileName;
    const char* directory;
  } cases[] = {{"ui/main.json", "ui/"}, {"main.json", ""},  {"a/b/c.json", "a/b/"},
               {"/abs.json", "/"},      {"dir/", "dir/"}, {"", ""}};
  for (const Case& c : cases) EXPECT_EQ(GUIReader::directoryOf(c.fileName), c.directory) << c.fileName;
}

// Design sizes are stored under the file name followed by "width" and "height";
// a later store of the same name replaces both.
TEST_F(GUIReaderTest, DesignSizesPerFile) {
  GUIReader* reader = GUIReader::getInstance();
  ASSERT_NE(reader, nullptr);
  reader->storeFileDesignSize("ui/main.json", kite::Size(960, 640));
  reader->storeFileDesignSize("ui/other.json", kite::Size(10, 20));
  const kite::ValueMap& sizes = reader->getDesignSizes();
  ASSERT_EQ(sizes.size(), 4u);
  EXPECT_FLOAT_EQ(sizes.at("ui/main.jsonwidth").asFloat(), 960);
  EXPECT_FLOAT_EQ(sizes.at("ui/main.jsonheight").asFloat(), 640);
  EXPECT_EQ(sizes.at("ui/main.jsonwidth").getType(), kite::Value::Type::FLOAT);

  reader->storeFileDesignSize("ui/main.json", kite::Size(480, 320));
  EXPECT_TRUE(reader->getFileDesignSize("ui/main.json").equals(kite::Size(480, 320)));
  EXPECT_TRUE(reader->getFileDesignSize("ui/other.json").equals(kite::Size(10, 20)));
  EXPECT_TRUE(reader->getFileDesignSize("missing.json").equals(kite::Size(0, 0)));
}

// A new instance after destroyInstance starts empty.
TEST_F(GUIReaderTest, DestroyForgetsState) {
  GUIReader::getInstance()->setFilePath("ui/");
  GUIReader::getInstance()->storeFileDesignSize("ui/main.json", kite::Size(1, 2));
  EXPECT_EQ(GUIReader::getInstance()->getFilePath(), "ui/");
  GUIReader::destroyInstance();
  GUIReader::destroyInstance();  // nothing to destroy
  EXPECT_EQ(GUIReader::getInstance()->getFilePath(), "");
  EXPECT_TRUE(GUIReader::getInstance()->getDesignSizes().empty());
}

}  // namespace
}  // namespace kitestudio
