#include "editor-support/studio/WidgetPropertiesReader0250.h"

#include <rapidjson/document.h>

#include <cstdint>
#include <cstring>
#include <utility>

#include "app/Director.h"
#include "editor-support/studio/DictionaryHelper.h"
#include "editor-support/studio/ReadingRules.h"
#include "editor-support/studio/WidgetKeys.h"
#include "foundation/Log.h"
#include "foundation/Utils.h"
#include "ui/Button.h"
#include "ui/CheckBox.h"
#include "ui/ImageView.h"
#include "ui/LoadingBar.h"
#include "ui/ScrollView.h"
#include "ui/Slider.h"
#include "ui/Text.h"
#include "ui/TextAtlas.h"
#include "ui/TextBMFont.h"
#include "ui/TextField.h"

namespace kitestudio {

namespace ui = kite::ui;
using kite::Color3B;
using ui::Widget;

namespace {

using OldTextureType = Widget::TextureResType;
using OldSetter = void (WidgetPropertiesReader0250::*)(Widget*, const rapidjson::Value&);

struct OldKind {
  const char* name;
  Widget* (*create)();
  OldSetter setter;
};

template <class W>
Widget* makeOld() {
  return W::create();
}

// The reader's type names, tested in this order.
const OldKind kOldKinds[] = {
    {"Button", &makeOld<ui::Button>, &WidgetPropertiesReader0250::setPropsForButtonFromJsonDictionary},
    {"CheckBox", &makeOld<ui::CheckBox>, &WidgetPropertiesReader0250::setPropsForCheckBoxFromJsonDictionary},
    {"Label", &makeOld<ui::Text>, &WidgetPropertiesReader0250::setPropsForLabelFromJsonDictionary},
    {"LabelAtlas", &makeOld<ui::TextAtlas>, &WidgetPropertiesReader0250::setPropsForLabelAtlasFromJsonDictionary},
    {"LoadingBar", &makeOld<ui::LoadingBar>, &WidgetPropertiesReader0250::setPropsForLoadingBarFromJsonDictionary},
    {"ScrollView", &makeOld<ui::ScrollView>, &WidgetPropertiesReader0250::setPropsForScrollViewFromJsonDictionary},
    {"TextArea", &makeOld<ui::Text>, &WidgetPropertiesReader0250::setPropsForLabelFromJsonDictionary},
    {"TextButton", &makeOld<ui::Button>, &WidgetPropertiesReader0250::setPropsForButtonFromJsonDictionary},
    {"TextField", &makeOld<ui::TextField>, &WidgetPropertiesReader0250::setPropsForTextFieldFromJsonDictionary},
    {"ImageView", &makeOld<ui::ImageView>, &WidgetPropertiesReader0250::setPropsForImageViewFromJsonDictionary},
    {"Panel", &makeOld<ui::Layout>, &WidgetPropertiesReader0250::setPropsForLayoutFromJsonDictionary},
    {"Slider", &makeOld<ui::Slider>, &WidgetPropertiesReader0250::setPropsForSliderFromJsonDictionary},
    {"LabelBMFont", &makeOld<ui::TextBMFont>, &WidgetPropertiesReader0250::setPropsForLabelBMFontFromJsonDictionary},
    {"DragPanel", &makeOld<ui::ScrollView>, &WidgetPropertiesReader0250::setPropsForScrollViewFromJsonDictionary},
};

DictionaryHelper& oldDict() { return *DictionaryHelper::getInstance(); }

bool oldHas(const rapidjson::Value& options, const char* key) { return oldDict().checkObjectExist_json(options, key); }
bool oldBool(const rapidjson::Value& options, const char* key) { return oldDict().getBooleanValue_json(options, key); }
int oldInt(const rapidjson::Value& options, const char* key) { return oldDict().getIntValue_json(options, key); }
float oldFloat(const rapidjson::Value& options, const char* key) { return oldDict().getFloatValue_json(options, key); }
std::string oldText(const rapidjson::Value& options, const char* key) {
  return oldDict().getStringValue_json(options, key, "");
}
uint8_t oldByte(int value) { return static_cast<uint8_t>(value); }
// A oldChannel tested alone: 255 when missing.
uint8_t oldChannel(const rapidjson::Value& options, const char* key) {
  return oldHas(options, key) ? oldByte(oldInt(options, key)) : 255;
}
Color3B oldColor(const rapidjson::Value& options, const char* r, const char* g, const char* b) {
  return Color3B(oldChannel(options, r), oldChannel(options, g), oldChannel(options, b));
}
kite::Rect oldCapInsets(const rapidjson::Value& options) {
  namespace nine = keys::nineSlice;
  return kite::Rect(oldFloat(options, nine::capX.oldKey()), oldFloat(options, nine::capY.oldKey()),
                    oldFloat(options, nine::capWidth.oldKey()), oldFloat(options, nine::capHeight.oldKey()));
}
// The file's font size within the engine's bound; false (logged) outside it.
bool oldFontSize(const rapidjson::Value& options, float* size) {
  return kite::utils::fontSizeFromFile(oldInt(options, "fontSize"), "UI file font size", size);
}

// A oldResource name: a file behind the reader's directory, or with
// "useMergedTexture" a sprite-frame name as written.
struct OldResource {
  std::string name;
  OldTextureType type;
};
OldResource oldResource(const std::string& dir, const rapidjson::Value& options, const char* key) {
  const std::string name = oldText(options, key);
  if (oldBool(options, "useMergedTexture")) return {name, OldTextureType::PLIST};
  return {name.empty() ? std::string() : dir + name, OldTextureType::LOCAL};
}

template <class W>
W* oldKind(Widget* widget, const char* setter) {
  auto* typed = dynamic_cast<W*>(widget);
  if (!typed && widget) kite::log("UI file: %s setter given another kind of widget", setter);
  return typed;
}

}  // namespace

WidgetPropertiesReader0250::WidgetPropertiesReader0250()
    : _jsonDepth(std::make_unique<TreeDepthLimit>("UI file widget tree")) {}

WidgetPropertiesReader0250::~WidgetPropertiesReader0250() = default;

Widget* WidgetPropertiesReader0250::widgetFromJsonDictionary(const rapidjson::Value& entry) {
  if (!entry.IsObject() || !_jsonDepth->allows(_depth)) return nullptr;
  DepthScope scope(_depth);
  const std::string classname = oldText(entry, "classname");
  const rapidjson::Value& options = oldDict().getSubDictionary_json(entry, "options");
  Widget* widget = nullptr;
  for (const OldKind& kind : kOldKinds) {
    if (classname != kind.name) continue;
    widget = kind.create();
    if (widget) (this->*kind.setter)(widget, options);
    break;
  }
  // An entry without a widget takes its subtree with it.
  if (!widget) return nullptr;
  const rapidjson::Value& children = oldDict().getSubDictionary_json(entry, "children");
  if (children.IsArray()) {
    for (const rapidjson::Value& childEntry : children.GetArray())
      if (Widget* child = widgetFromJsonDictionary(childEntry)) widget->addChild(child);
  }
  return widget;
}

void WidgetPropertiesReader0250::setPropsForWidgetFromJsonDictionary(Widget* widget, const rapidjson::Value& options) {
  if (!widget) return;
  if (oldHas(options, "ignoreSize")) widget->ignoreContentAdaptWithSize(oldBool(options, "ignoreSize"));
  widget->setContentSize(kite::Size(oldFloat(options, "width"), oldFloat(options, "height")));
  widget->setTag(oldInt(options, "tag"));
  widget->setActionTag(oldInt(options, "actiontag"));
  widget->setTouchEnabled(oldBool(options, "touchAble"));
  widget->setName(oldDict().getStringValue_json(options, "name", "default"));
  widget->setPosition(kite::Vec2(oldFloat(options, "x"), oldFloat(options, "y")));
  if (oldHas(options, "scaleX")) widget->setScaleX(oldFloat(options, "scaleX"));
  if (oldHas(options, "scaleY")) widget->setScaleY(oldFloat(options, "scaleY"));
  if (oldHas(options, "rotation")) widget->setRotation(oldFloat(options, "rotation"));
  if (oldHas(options, "visible")) widget->setVisible(oldBool(options, "visible"));
  widget->setLocalZOrder(oldInt(options, "ZOrder"));
}

void WidgetPropertiesReader0250::setColorPropsForWidgetFromJsonDictionary(Widget* widget,
                                                                          const rapidjson::Value& options) {
  if (!widget) return;
  if (oldHas(options, "opacity")) widget->setOpacity(oldByte(oldInt(options, "opacity")));
  widget->setColor(oldColor(options, "colorR", "colorG", "colorB"));
  setAnchorPointForWidget(widget, options);
  widget->setFlippedX(oldBool(options, "flipX"));
  widget->setFlippedY(oldBool(options, "flipY"));
}

void WidgetPropertiesReader0250::setPropsForButtonFromJsonDictionary(Widget* widget, const rapidjson::Value& options) {
  auto* button = oldKind<ui::Button>(widget, "button");
  if (!button) return;
  setPropsForWidgetFromJsonDictionary(widget, options);
  const bool scale9 = oldBool(options, "scale9Enable");
  button->setScale9Enabled(scale9);
  const OldResource normal = oldResource(filePath, options, "normal");
  const OldResource pressed = oldResource(filePath, options, "pressed");
  const OldResource disabled = oldResource(filePath, options, "disabled");
  button->loadTextures(normal.name, pressed.name, disabled.name, normal.type);
  if (scale9) {
    button->setCapInsets(oldCapInsets(options));
    if (oldHas(options, "scale9Width") && oldHas(options, "scale9Height"))
      button->setContentSize(kite::Size(oldFloat(options, "scale9Width"), oldFloat(options, "scale9Height")));
  }
  if (oldHas(options, "text")) button->setTitleText(oldText(options, "text"));
  button->setTitleColor(oldColor(options, "textColorR", "textColorG", "textColorB"));
  float size = 0;
  if (oldHas(options, "fontSize") && oldFontSize(options, &size)) button->setTitleFontSize(size);
  if (oldHas(options, "fontName")) button->setTitleFontName(oldText(options, "fontName"));
  setColorPropsForWidgetFromJsonDictionary(widget, options);
}

void WidgetPropertiesReader0250::setPropsForCheckBoxFromJsonDictionary(Widget* widget,
                                                                       const rapidjson::Value& options) {
  auto* box = oldKind<ui::CheckBox>(widget, "check box");
  if (!box) return;
  setPropsForWidgetFromJsonDictionary(widget, options);
  const OldResource back = oldResource(filePath, options, "backGroundBox");
  box->loadTextures(back.name, oldResource(filePath, options, "backGroundBoxSelected").name,
                    oldResource(filePath, options, "frontCross").name,
                    oldResource(filePath, options, "backGroundBoxDisabled").name,
                    oldResource(filePath, options, "frontCrossDisabled").name, back.type);
  box->setSelected(oldBool(options, "selectedState"));
  setColorPropsForWidgetFromJsonDictionary(widget, options);
}

void WidgetPropertiesReader0250::setPropsForImageViewFromJsonDictionary(Widget* widget,
                                                                        const rapidjson::Value& options) {
  auto* image = oldKind<ui::ImageView>(widget, "image view");
  if (!image) return;
  setPropsForWidgetFromJsonDictionary(widget, options);
  const bool scale9 = oldHas(options, "scale9Enable") && oldBool(options, "scale9Enable");
  image->setScale9Enabled(scale9);
  const OldResource file = oldResource(filePath, options, "fileName");
  image->loadTexture(file.name, file.type);
  if (scale9) {
    if (oldHas(options, "scale9Width") && oldHas(options, "scale9Height"))
      image->setContentSize(kite::Size(oldFloat(options, "scale9Width"), oldFloat(options, "scale9Height")));
    image->setCapInsets(oldCapInsets(options));
  }
  setColorPropsForWidgetFromJsonDictionary(widget, options);
}

void WidgetPropertiesReader0250::setPropsForLabelFromJsonDictionary(Widget* widget, const rapidjson::Value& options) {
  auto* label = oldKind<ui::Text>(widget, "label");
  if (!label) return;
  setPropsForWidgetFromJsonDictionary(widget, options);
  label->setTouchScaleChangeEnabled(oldBool(options, "touchScaleEnable"));
  label->setString(oldText(options, "text"));
  float size = 0;
  if (oldHas(options, "fontSize") && oldFontSize(options, &size)) label->setFontSize(size);
  if (oldHas(options, "fontName")) label->setFontName(oldText(options, "fontName"));
  if (oldHas(options, "areaWidth") && oldHas(options, "areaHeight"))
    label->setTextAreaSize(kite::Size(oldFloat(options, "areaWidth"), oldFloat(options, "areaHeight")));
  if (oldHas(options, "hAlignment"))
    label->setTextHorizontalAlignment(static_cast<kite::TextHAlignment>(oldInt(options, "hAlignment")));
  if (oldHas(options, "vAlignment"))
    label->setTextVerticalAlignment(static_cast<kite::TextVAlignment>(oldInt(options, "vAlignment")));
  setColorPropsForWidgetFromJsonDictionary(widget, options);
}

void WidgetPropertiesReader0250::setPropsForLabelAtlasFromJsonDictionary(Widget* widget,
                                                                         const rapidjson::Value& options) {
  auto* label = oldKind<ui::TextAtlas>(widget, "label atlas");
  if (!label) return;
  setPropsForWidgetFromJsonDictionary(widget, options);
  const std::string charMap = oldText(options, "charMapFile");
  if (oldHas(options, "stringValue") && oldHas(options, "charMapFile") && oldHas(options, "itemWidth") &&
      oldHas(options, "itemHeight") && oldHas(options, "startCharMap") && !charMap.empty()) {
    // The file gives the cell in pixels of the design, the atlas wants points.
    const double scale = kite::Director::getInstance()->getContentScaleFactor();
    const int itemWidth = kite::utils::truncateToInt32(oldInt(options, "itemWidth") / scale);
    const int itemHeight = kite::utils::truncateToInt32(oldInt(options, "itemHeight") / scale);
    if (itemWidth < 1 || itemHeight < 1)
      kite::log("UI file: label atlas cell %d x %d of \"%s\" refused", itemWidth, itemHeight, charMap.c_str());
    else
      label->setProperty(oldText(options, "stringValue"), filePath + charMap, itemWidth, itemHeight,
                         oldText(options, "startCharMap"));
  }
  setColorPropsForWidgetFromJsonDictionary(widget, options);
}

void WidgetPropertiesReader0250::setPropsForLabelBMFontFromJsonDictionary(Widget* widget,
                                                                          const rapidjson::Value& options) {
  auto* label = oldKind<ui::TextBMFont>(widget, "bitmap label");
  if (!label) return;
  setPropsForWidgetFromJsonDictionary(widget, options);
  label->setFntFile(filePath + oldText(options, "fileName"));
  label->setString(oldText(options, "text"));
  setColorPropsForWidgetFromJsonDictionary(widget, options);
}

void WidgetPropertiesReader0250::setPropsForLoadingBarFromJsonDictionary(Widget* widget,
                                                                         const rapidjson::Value& options) {
  auto* bar = oldKind<ui::LoadingBar>(widget, "loading bar");
  if (!bar) return;
  setPropsForWidgetFromJsonDictionary(widget, options);
  const OldResource texture = oldResource(filePath, options, "texture");
  bar->loadTexture(texture.name, texture.type);
  bar->setDirection(static_cast<ui::LoadingBar::Direction>(oldInt(options, "direction")));
  bar->setPercent(static_cast<float>(oldInt(options, "percent")));
  setColorPropsForWidgetFromJsonDictionary(widget, options);
}

void WidgetPropertiesReader0250::setPropsForSliderFromJsonDictionary(Widget* widget, const rapidjson::Value& options) {
  auto* slider = oldKind<ui::Slider>(widget, "slider");
  if (!slider) return;
  setPropsForWidgetFromJsonDictionary(widget, options);
  const bool scale9 = oldBool(options, "barTextureScale9Enable");
  slider->setScale9Enabled(scale9);
  if (oldHas(options, "barFileName")) {
    const OldResource bar = oldResource(filePath, options, "barFileName");
    slider->loadBarTexture(bar.name, bar.type);
    if (scale9) slider->setContentSize(kite::Size(oldFloat(options, "length"), slider->getContentSize().height));
  }
  const OldResource normal = oldResource(filePath, options, "ballNormal");
  slider->loadSlidBallTextures(normal.name, oldResource(filePath, options, "ballPressed").name,
                               oldResource(filePath, options, "ballDisabled").name, normal.type);
  slider->setPercent(oldInt(options, "percent"));
  const OldResource progress = oldResource(filePath, options, "progressBarFileName");
  slider->loadProgressBarTexture(progress.name, progress.type);
  setColorPropsForWidgetFromJsonDictionary(widget, options);
}

void WidgetPropertiesReader0250::setPropsForTextFieldFromJsonDictionary(Widget* widget,
                                                                        const rapidjson::Value& options) {
  auto* field = oldKind<ui::TextField>(widget, "text field");
  if (!field) return;
  setPropsForWidgetFromJsonDictionary(widget, options);
  if (oldHas(options, "placeHolder")) field->setPlaceHolder(oldText(options, "placeHolder"));
  field->setString(oldText(options, "text"));
  float size = 0;
  if (oldHas(options, "fontSize") && oldFontSize(options, &size)) field->setFontSize(static_cast<int>(size));
  if (oldHas(options, "fontName")) field->setFontName(oldText(options, "fontName"));
  if (oldHas(options, "touchSizeWidth") && oldHas(options, "touchSizeHeight"))
    field->setTouchSize(kite::Size(oldFloat(options, "touchSizeWidth"), oldFloat(options, "touchSizeHeight")));
  field->setMaxLengthEnabled(oldBool(options, "maxLengthEnable"));
  if (oldBool(options, "maxLengthEnable")) field->setMaxLength(oldInt(options, "maxLength"));
  field->setPasswordEnabled(oldBool(options, "passwordEnable"));
  if (oldBool(options, "passwordEnable")) {
    // A missing mask masks with "*".
    const char* mask = oldDict().getStringValue_json(options, "passwordStyleText");
    field->setPasswordStyleText(mask ? mask : "*");
  }
  setColorPropsForWidgetFromJsonDictionary(widget, options);
}

void WidgetPropertiesReader0250::setLayoutKeys(Widget* widget, const rapidjson::Value& options) {
  auto* panel = dynamic_cast<ui::Layout*>(widget);
  if (!panel) return;
  namespace panelKeys = keys::panel;
  if (!dynamic_cast<ui::ScrollView*>(widget)) panel->setClippingEnabled(oldBool(options, panelKeys::clip.oldKey()));
  const bool scale9 = oldBool(options, panelKeys::backGroundScale9.oldKey());
  panel->setBackGroundImageScale9Enabled(scale9);
  auto rgb = [&](const WidgetColorKey& key) {
    return Color3B(oldByte(oldInt(options, key.r.oldKey())), oldByte(oldInt(options, key.g.oldKey())),
                   oldByte(oldInt(options, key.b.oldKey())));
  };
  const Color3B single = rgb(panelKeys::color);
  const Color3B start = rgb(panelKeys::startColor);
  const Color3B end = rgb(panelKeys::endColor);
  panel->setBackGroundColorVector(
      kite::Vec2(oldFloat(options, panelKeys::vectorX.oldKey()), oldFloat(options, panelKeys::vectorY.oldKey())));
  panel->setBackGroundColorType(
      static_cast<ui::Layout::BackGroundColorType>(oldInt(options, panelKeys::colorType.oldKey())));
  panel->setBackGroundColor(start, end);
  panel->setBackGroundColor(single);
  panel->setBackGroundColorOpacity(oldByte(oldInt(options, panelKeys::colorOpacity.oldKey())));
  const OldResource image = oldResource(filePath, options, panelKeys::backGroundImage.oldKey());
  panel->setBackGroundImage(image.name, image.type);
  if (scale9) panel->setBackGroundImageCapInsets(oldCapInsets(options));
}

void WidgetPropertiesReader0250::setPropsForLayoutFromJsonDictionary(Widget* widget, const rapidjson::Value& options) {
  if (!oldKind<ui::Layout>(widget, "layout")) return;
  setPropsForWidgetFromJsonDictionary(widget, options);
  setLayoutKeys(widget, options);
  setColorPropsForWidgetFromJsonDictionary(widget, options);
}

void WidgetPropertiesReader0250::setPropsForScrollViewFromJsonDictionary(Widget* widget,
                                                                         const rapidjson::Value& options) {
  auto* view = oldKind<ui::ScrollView>(widget, "scroll view");
  if (!view) return;
  setPropsForLayoutFromJsonDictionary(widget, options);
  namespace scrollKeys = keys::scrollView;
  view->setInnerContainerSize(
      kite::Size(oldFloat(options, scrollKeys::innerWidth.oldKey()), oldFloat(options, scrollKeys::innerHeight.oldKey())));
  view->setDirection(static_cast<ui::ScrollView::Direction>(
      kite::utils::truncateToInt32(oldFloat(options, scrollKeys::direction.oldKey()))));
  view->setBounceEnabled(oldBool(options, scrollKeys::bounce.oldKey()));
  setColorPropsForWidgetFromJsonDictionary(widget, options);
}

}  // namespace kitestudio
