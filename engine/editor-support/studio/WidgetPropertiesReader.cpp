/*
 * Maps widget class names to reader class names, creates widgets and readers by name through the
 * object factory, attaches children according to the parent's kind, and runs the JSON load that
 * every subclass shares. createWidget stores the directory in filePath before the tree walk. It
 * then loads the sprite sheets and records the design size. Next it hands the "widgetTree" entry
 * to the subclass's widgetFromJsonDictionary and sizes a bare root layout. Last, it binds the
 * "animation" entry to the root. The subclass's setters read filePath while the tree walk runs.
 * The per-property and binary passes are empty defaults that subclasses may override.
 */
#include "editor-support/studio/WidgetPropertiesReader.h"

#include <rapidjson/document.h>

#include "app/Director.h"
#include "editor-support/studio/ActionManagerEx.h"
#include "editor-support/studio/DictionaryHelper.h"
#include "editor-support/studio/GUIReader.h"
#include "editor-support/studio/StudioLayoutBuffer.h"
#include "editor-support/studio/WidgetReader.h"
#include "foundation/ObjectFactory.h"
#include "nodes/SpriteFrameCache.h"
#include "ui/Button.h"
#include "ui/CheckBox.h"
#include "ui/ImageView.h"
#include "ui/ListView.h"
#include "ui/LoadingBar.h"
#include "ui/PageView.h"
#include "ui/Slider.h"
#include "ui/Text.h"
#include "ui/TextAtlas.h"
#include "ui/TextBMFont.h"
#include "ui/TextField.h"

namespace kitestudio {

using kite::ui::Widget;

// Delegates to currentClassName.
std::string WidgetPropertiesReader::getGUIClassName(const std::string& name) { return currentClassName(name); }

std::string WidgetPropertiesReader::getWidgetReaderClassName(const std::string& classname) {
  // The name is mapped first, so an old class name gets the reader of its current class.
  return getGUIClassName(classname) + "Reader";
}

std::string WidgetPropertiesReader::getWidgetReaderClassName(Widget* widget) {
  namespace ui = kite::ui;
  if (!widget) return std::string();
  // Derived classes before their bases: list and page views are scroll views
  // and layouts.
  if (dynamic_cast<ui::Button*>(widget)) return "ButtonReader";
  if (dynamic_cast<ui::CheckBox*>(widget)) return "CheckBoxReader";
  if (dynamic_cast<ui::ImageView*>(widget)) return "ImageViewReader";
  if (dynamic_cast<ui::TextAtlas*>(widget)) return "TextAtlasReader";
  if (dynamic_cast<ui::TextBMFont*>(widget)) return "TextBMFontReader";
  if (dynamic_cast<ui::Text*>(widget)) return "TextReader";
  if (dynamic_cast<ui::LoadingBar*>(widget)) return "LoadingBarReader";
  if (dynamic_cast<ui::Slider*>(widget)) return "SliderReader";
  if (dynamic_cast<ui::TextField*>(widget)) return "TextFieldReader";
  if (dynamic_cast<ui::ListView*>(widget)) return "ListViewReader";
  if (dynamic_cast<ui::PageView*>(widget)) return "PageViewReader";
  if (dynamic_cast<ui::ScrollView*>(widget)) return "ScrollViewReader";
  if (dynamic_cast<ui::Layout*>(widget)) return "LayoutReader";
  // Reached by any widget that matches none of the classes above.
  return "WidgetReader";
}

Widget* WidgetPropertiesReader::createGUI(const std::string& classname) {
  // The cast yields null when the factory's object for that name is not a widget.
  return dynamic_cast<Widget*>(kite::ObjectFactory::getInstance()->createObject(getGUIClassName(classname)));
}

WidgetReaderProtocol* WidgetPropertiesReader::createWidgetReaderProtocol(const std::string& readerName) {
  return dynamic_cast<WidgetReaderProtocol*>(kite::ObjectFactory::getInstance()->createObject(readerName));
}

void WidgetPropertiesReader::setAnchorPointForWidget(Widget* widget, const rapidjson::Value& options) {
  WidgetReader::getInstance()->setAnchorPointForWidget(widget, options);
}

void WidgetPropertiesReader::shiftByParentAnchor(Widget* parent, Widget* child) {
  // Percent positions are shifted by the parent's anchor point itself, not by its point offset.
  if (child->getPositionType() == Widget::PositionType::PERCENT)
    child->setPositionPercent(child->getPositionPercent() + parent->getAnchorPoint());
  // For example, a child at (10, 10) under a parent whose anchor point in points is (50, 20) ends
  // at (60, 30).
  child->setPosition(child->getPosition() + parent->getAnchorPointInPoints());
}

bool WidgetPropertiesReader::attachChild(Widget* parent, Widget* child) {
  if (!parent || !child) return false;
  // Page views are tested first because their children must be layouts. Any other child is refused
  // with false and is not attached.
  if (auto* pageView = dynamic_cast<kite::ui::PageView*>(parent)) {
    auto* page = dynamic_cast<kite::ui::Layout*>(child);
    if (!page) return false;
    pageView->addPage(page);
    return true;
  }
  // List view items go in as custom items, with no anchor shift.
  if (auto* listView = dynamic_cast<kite::ui::ListView*>(parent)) {
    listView->pushBackCustomItem(child);
    return true;
  }
  // Layouts place their children without the shift; every other parent kind gets it before
  // addChild.
  if (!dynamic_cast<kite::ui::Layout*>(parent)) shiftByParentAnchor(parent, child);
  parent->addChild(child);
  return true;
}

void WidgetPropertiesReader::recordDesignSize(const std::string& fileName, float width, float height) {
  GUIReader* gui = GUIReader::getInstance();
  if (!gui) return;
  // For example, a file with a designWidth of 0 records the window size whatever its designHeight
  // is.
  if (width <= 0 || height <= 0)
    gui->storeFileDesignSize(fileName, kite::Director::getInstance()->getWinSize());
  else
    gui->storeFileDesignSize(fileName, kite::Size(width, height));
}

void WidgetPropertiesReader::sizeRootLayout(Widget* root, float width, float height) {
  // Only a layout root whose content size is exactly zero is resized; any other root keeps its
  // size.
  if (root && root->getContentSize().equals(kite::Size(0, 0)) && dynamic_cast<kite::ui::Layout*>(root))
    root->setContentSize(kite::Size(width, height));
}

Widget* WidgetPropertiesReader::createWidget(const rapidjson::Value& document, const std::string& dir,
                                             const std::string& fileName) {
  // Stored before the walk because the subclass setters prefix file-based resource names with it.
  filePath = dir;
  DictionaryHelper& dict = *DictionaryHelper::getInstance();
  // Sheets are loaded before any widget, so merged-texture names in the tree can be looked up in
  // the sprite-frame cache. A null sheet name is skipped.
  const int sheets = dict.getArrayCount_json(document, "textures");
  for (int i = 0; i < sheets; ++i) {
    const char* sheet = dict.getStringValueFromArray_json(document, "textures", i);
    if (sheet) kite::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(dir + sheet);
  }
  const float width = dict.getFloatValue_json(document, "designWidth");
  const float height = dict.getFloatValue_json(document, "designHeight");
  // Recorded before the tree is read, so the size is stored even when no root comes back.
  recordDesignSize(fileName, width, height);
  Widget* root = widgetFromJsonDictionary(dict.getSubDictionary_json(document, "widgetTree"));
  // Without a root, neither sizing nor the animation step runs.
  if (!root) return nullptr;
  sizeRootLayout(root, width, height);
  // The animation is bound to the root only after the root has been sized.
  ActionManagerEx::getInstance()->initWithDictionary(fileName.c_str(), dict.getSubDictionary_json(document, "animation"),
                                                     root);
  return root;
}

// No-op defaults; the binary entry points below always return null.
void WidgetPropertiesReader::setPropsForAllWidgetFromJsonDictionary(WidgetReaderProtocol*, Widget*,
                                                                    const rapidjson::Value&) {}
void WidgetPropertiesReader::setPropsForAllCustomWidgetFromJsonDictionary(const std::string&, Widget*,
                                                                          const rapidjson::Value&) {}
Widget* WidgetPropertiesReader::createWidgetFromBinary(KiteLoader*, stExpKiteNode*, const std::string&) {
  return nullptr;
}
Widget* WidgetPropertiesReader::widgetFromBinary(KiteLoader*, stExpKiteNode*) { return nullptr; }
void WidgetPropertiesReader::setPropsForAllWidgetFromBinary(WidgetReaderProtocol*, Widget*, KiteLoader*,
                                                            stExpKiteNode*) {}

}  // namespace kitestudio
