/*
 * Builds a widget tree from the early JSON UI format by walking "classname", "options" and
 * "children" entries recursively. A table ties each old type name to a factory function and to the
 * member setter for its options. Each typed setter checks the widget's kind, runs the common
 * widget pass and then its own keys, and ends with the color, anchor and flip pass. Small helpers
 * read values under each key's older name. Resource names are resolved against filePath, which
 * createWidget must set before the walk. A depth counter and limit, kept for the reader's life,
 * bound the recursion.
 */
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

namespace atlasKeys = keys::textAtlas;
namespace barKeys = keys::loadingBar;
namespace boxKeys = keys::checkBox;
namespace buttonKeys = keys::button;
namespace fieldKeys = keys::textField;
namespace labelKeys = keys::label;
namespace nineSliceKeys = keys::nineSlice;
namespace panelKeys = keys::panel;
namespace scrollKeys = keys::scrollView;
namespace sliderKeys = keys::slider;
namespace textKeys = keys::text;

using OldTextureType = Widget::TextureResType;
using OldSetter = void (WidgetPropertiesReader0250::*)(Widget*, const rapidjson::Value&);

// One row per old type name: the name, a factory returning a new widget, and the member that
// applies that type's options.
struct OldKind {
  // Compared with the entry's "classname" by exact string match.
  const char* name;
  Widget* (*create)();
  // Called on the new widget through this reader, so it can read filePath.
  OldSetter setter;
};

// Wraps each widget class's create into one plain function type, so every row of the table can
// share a signature that returns Widget*.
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

// Every read below goes through the one DictionaryHelper instance.
DictionaryHelper& oldDict() { return *DictionaryHelper::getInstance(); }

bool oldHas(const rapidjson::Value& options, const char* key) { return oldDict().checkObjectExist_json(options, key); }
bool oldBool(const rapidjson::Value& options, const char* key) { return oldDict().getBooleanValue_json(options, key); }
int oldInt(const rapidjson::Value& options, const char* key) { return oldDict().getIntValue_json(options, key); }
float oldFloat(const rapidjson::Value& options, const char* key) { return oldDict().getFloatValue_json(options, key); }
std::string oldText(const rapidjson::Value& options, const char* key) {
  return oldDict().getStringValue_json(options, key, "");
}
// The same reads by a key table row, under its key of the older files.
bool oldHas(const rapidjson::Value& options, const WidgetKey& key) { return oldHas(options, key.oldKey()); }
bool oldBool(const rapidjson::Value& options, const WidgetKey& key) { return oldBool(options, key.oldKey()); }
int oldInt(const rapidjson::Value& options, const WidgetKey& key) { return oldInt(options, key.oldKey()); }
float oldFloat(const rapidjson::Value& options, const WidgetKey& key) { return oldFloat(options, key.oldKey()); }
std::string oldText(const rapidjson::Value& options, const WidgetKey& key) { return oldText(options, key.oldKey()); }
kite::Size oldSize(const rapidjson::Value& options, const WidgetKey& width, const WidgetKey& height) {
  return kite::Size(oldFloat(options, width), oldFloat(options, height));
}
// The conversion wraps modulo 256, so 300 becomes 44 and -1 becomes 255.
uint8_t oldByte(int value) { return static_cast<uint8_t>(value); }
// A oldChannel tested alone: 255 when missing.
uint8_t oldChannel(const rapidjson::Value& options, const char* key) {
  // For example, with only r = 10 and b = 20 present, oldColor gives (10, 255, 20).
  return oldHas(options, key) ? oldByte(oldInt(options, key)) : 255;
}
Color3B oldColor(const rapidjson::Value& options, const char* r, const char* g, const char* b) {
  return Color3B(oldChannel(options, r), oldChannel(options, g), oldChannel(options, b));
}
Color3B oldColor(const rapidjson::Value& options, const WidgetColorKey& key) {
  return oldColor(options, key.r.oldKey(), key.g.oldKey(), key.b.oldKey());
}
// The nine-slice cap rectangle comes from the capX, capY, capWidth and capHeight keys; none of
// them is checked for presence.
kite::Rect oldCapInsets(const rapidjson::Value& options) {
  return kite::Rect(oldFloat(options, nineSliceKeys::capX), oldFloat(options, nineSliceKeys::capY),
                    oldFloat(options, nineSliceKeys::capWidth), oldFloat(options, nineSliceKeys::capHeight));
}
// The file's font size within the engine's bound; false (logged) outside it.
bool oldFontSize(const rapidjson::Value& options, float* size) {
  return kite::utils::fontSizeFromFile(oldInt(options, keys::label::fontSize), "UI file font size", size);
}

// A oldResource name: a file behind the reader's directory, or with
// "useMergedTexture" a sprite-frame name as written.
struct OldResource {
  // Either a full file path or a sprite-frame name, as chosen by type.
  std::string name;
  OldTextureType type;
};
// Every resource of one entry reads the same "useMergedTexture" flag, so all of them share one
// type.
OldResource oldResource(const std::string& dir, const rapidjson::Value& options, const WidgetKey& key) {
  const std::string name = oldText(options, key);
  if (oldBool(options, "useMergedTexture")) return {name, OldTextureType::PLIST};
  // An empty name stays empty, so an absent texture does not become the bare directory. For
  // example, dir "ui/" and name "btn.png" give "ui/btn.png".
  return {name.empty() ? std::string() : dir + name, OldTextureType::LOCAL};
}

template <class W>
W* oldKind(Widget* widget, const char* setter) {
  auto* typed = dynamic_cast<W*>(widget);
  // Only a non-null widget of the wrong kind is logged; a null widget returns null silently.
  if (!typed && widget) kite::log("UI file: %s setter given another kind of widget", setter);
  return typed;
}

}  // namespace

// The limit object is labelled for its messages and lives as long as the reader, so every tree
// this reader walks shares it.
WidgetPropertiesReader0250::WidgetPropertiesReader0250()
    : _jsonDepth(std::make_unique<TreeDepthLimit>("UI file widget tree")) {}

WidgetPropertiesReader0250::~WidgetPropertiesReader0250() = default;

Widget* WidgetPropertiesReader0250::widgetFromJsonDictionary(const rapidjson::Value& entry) {
  // The depth is checked before DepthScope raises it. The scope lowers it again on every return,
  // including the early ones below.
  if (!entry.IsObject() || !_jsonDepth->allows(_depth)) return nullptr;
  DepthScope scope(_depth);
  const std::string classname = oldText(entry, "classname");
  const rapidjson::Value& options = oldDict().getSubDictionary_json(entry, "options");
  Widget* widget = nullptr;
  // Rows are tested in table order, and the first match ends the search. "Label" and "TextArea"
  // both make text widgets with the same setter.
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
    // A child that fails is skipped, and its siblings are still read. Children go in with plain
    // addChild, so no anchor shift or page and item handling is applied.
    for (const rapidjson::Value& childEntry : children.GetArray())
      if (Widget* child = widgetFromJsonDictionary(childEntry)) widget->addChild(child);
  }
  return widget;
}

void WidgetPropertiesReader0250::setPropsForWidgetFromJsonDictionary(Widget* widget, const rapidjson::Value& options) {
  if (!widget) return;
  // ignoreContentAdaptWithSize is called only when the key is present, but the content size below
  // is always set.
  if (oldHas(options, P_IgnoreSize)) widget->ignoreContentAdaptWithSize(oldBool(options, P_IgnoreSize));
  widget->setContentSize(kite::Size(oldFloat(options, P_Width), oldFloat(options, P_Height)));
  widget->setTag(oldInt(options, P_Tag));
  widget->setActionTag(oldInt(options, P_ActionTag));
  widget->setTouchEnabled(oldBool(options, P_TouchAble));
  // A missing name becomes "default".
  widget->setName(oldDict().getStringValue_json(options, P_Name, "default"));
  widget->setPosition(kite::Vec2(oldFloat(options, P_X), oldFloat(options, P_Y)));
  // Scale, rotation and visibility keep the widget's own values when their keys are absent.
  if (oldHas(options, P_ScaleX)) widget->setScaleX(oldFloat(options, P_ScaleX));
  if (oldHas(options, P_ScaleY)) widget->setScaleY(oldFloat(options, P_ScaleY));
  if (oldHas(options, P_Rotation)) widget->setRotation(oldFloat(options, P_Rotation));
  if (oldHas(options, P_Visbile)) widget->setVisible(oldBool(options, P_Visbile));
  widget->setLocalZOrder(oldInt(options, P_ZOrder));
}

void WidgetPropertiesReader0250::setColorPropsForWidgetFromJsonDictionary(Widget* widget,
                                                                          const rapidjson::Value& options) {
  if (!widget) return;
  // Opacity is set only when present; color channels that are absent default to 255.
  if (oldHas(options, P_Opacity)) widget->setOpacity(oldByte(oldInt(options, P_Opacity)));
  widget->setColor(oldColor(options, P_ColorR, P_ColorG, P_ColorB));
  // The color pass also sets the anchor point and both flips. Each typed setter runs it last.
  setAnchorPointForWidget(widget, options);
  widget->setFlippedX(oldBool(options, P_FlipX));
  widget->setFlippedY(oldBool(options, P_FlipY));
}

void WidgetPropertiesReader0250::setPropsForButtonFromJsonDictionary(Widget* widget, const rapidjson::Value& options) {
  auto* button = oldKind<ui::Button>(widget, "button");
  if (!button) return;
  setPropsForWidgetFromJsonDictionary(widget, options);
  const bool scale9 = oldBool(options, nineSliceKeys::enabled);
  // Scale9 is switched on or off before the textures load.
  button->setScale9Enabled(scale9);
  const OldResource normal = oldResource(filePath, options, buttonKeys::normal);
  const OldResource pressed = oldResource(filePath, options, buttonKeys::pressed);
  const OldResource disabled = oldResource(filePath, options, buttonKeys::disabled);
  // The pressed and disabled textures take the normal texture's type, which is the same for all
  // three.
  button->loadTextures(normal.name, pressed.name, disabled.name, normal.type);
  if (scale9) {
    button->setCapInsets(oldCapInsets(options));
    // When both keys are present, the nine-slice size replaces the content size from the common
    // pass.
    if (oldHas(options, nineSliceKeys::width) && oldHas(options, nineSliceKeys::height))
      button->setContentSize(oldSize(options, nineSliceKeys::width, nineSliceKeys::height));
  }
  if (oldHas(options, buttonKeys::text)) button->setTitleText(oldText(options, buttonKeys::text));
  // Title color channels that are absent default to 255.
  button->setTitleColor(oldColor(options, buttonKeys::textColor));
  float size = 0;
  // A font size outside the engine's bound is logged and leaves the title size unchanged.
  if (oldHas(options, labelKeys::fontSize) && oldFontSize(options, &size)) button->setTitleFontSize(size);
  if (oldHas(options, labelKeys::fontName)) button->setTitleFontName(oldText(options, labelKeys::fontName));
  setColorPropsForWidgetFromJsonDictionary(widget, options);
}

void WidgetPropertiesReader0250::setPropsForCheckBoxFromJsonDictionary(Widget* widget,
                                                                       const rapidjson::Value& options) {
  auto* box = oldKind<ui::CheckBox>(widget, "check box");
  if (!box) return;
  setPropsForWidgetFromJsonDictionary(widget, options);
  const OldResource back = oldResource(filePath, options, boxKeys::backGround);
  // The four other textures take the background's type, which is the same for all of them.
  box->loadTextures(back.name, oldResource(filePath, options, boxKeys::backGroundSelected).name,
                    oldResource(filePath, options, boxKeys::frontCross).name,
                    oldResource(filePath, options, boxKeys::backGroundDisabled).name,
                    oldResource(filePath, options, boxKeys::frontCrossDisabled).name, back.type);
  box->setSelected(oldBool(options, boxKeys::selected));
  setColorPropsForWidgetFromJsonDictionary(widget, options);
}

void WidgetPropertiesReader0250::setPropsForImageViewFromJsonDictionary(Widget* widget,
                                                                        const rapidjson::Value& options) {
  auto* image = oldKind<ui::ImageView>(widget, "image view");
  if (!image) return;
  setPropsForWidgetFromJsonDictionary(widget, options);
  // Unlike the button, the image view tests for the key before reading it.
  const bool scale9 = oldHas(options, nineSliceKeys::enabled) && oldBool(options, nineSliceKeys::enabled);
  image->setScale9Enabled(scale9);
  const OldResource file = oldResource(filePath, options, keys::imageView::file);
  image->loadTexture(file.name, file.type);
  if (scale9) {
    // Here the size is applied before the cap insets; the button sets the insets first.
    if (oldHas(options, nineSliceKeys::width) && oldHas(options, nineSliceKeys::height))
      image->setContentSize(oldSize(options, nineSliceKeys::width, nineSliceKeys::height));
    image->setCapInsets(oldCapInsets(options));
  }
  setColorPropsForWidgetFromJsonDictionary(widget, options);
}

void WidgetPropertiesReader0250::setPropsForLabelFromJsonDictionary(Widget* widget, const rapidjson::Value& options) {
  auto* label = oldKind<ui::Text>(widget, "label");
  if (!label) return;
  setPropsForWidgetFromJsonDictionary(widget, options);
  label->setTouchScaleChangeEnabled(oldBool(options, textKeys::touchScale));
  label->setString(oldText(options, textKeys::text));
  float size = 0;
  if (oldHas(options, labelKeys::fontSize) && oldFontSize(options, &size)) label->setFontSize(size);
  if (oldHas(options, labelKeys::fontName)) label->setFontName(oldText(options, labelKeys::fontName));
  // The text area size is applied only when both sides are present.
  if (oldHas(options, textKeys::areaWidth) && oldHas(options, textKeys::areaHeight))
    label->setTextAreaSize(oldSize(options, textKeys::areaWidth, textKeys::areaHeight));
  if (oldHas(options, textKeys::hAlignment))
    label->setTextHorizontalAlignment(static_cast<kite::TextHAlignment>(oldInt(options, textKeys::hAlignment)));
  if (oldHas(options, textKeys::vAlignment))
    label->setTextVerticalAlignment(static_cast<kite::TextVAlignment>(oldInt(options, textKeys::vAlignment)));
  setColorPropsForWidgetFromJsonDictionary(widget, options);
}

void WidgetPropertiesReader0250::setPropsForLabelAtlasFromJsonDictionary(Widget* widget,
                                                                         const rapidjson::Value& options) {
  auto* label = oldKind<ui::TextAtlas>(widget, "label atlas");
  if (!label) return;
  setPropsForWidgetFromJsonDictionary(widget, options);
  const std::string charMap = oldText(options, atlasKeys::charMap);
  // All five keys must be present and the char map non-empty; otherwise the atlas keeps its
  // defaults, and only the common and color passes apply.
  if (oldHas(options, atlasKeys::text) && oldHas(options, atlasKeys::charMap) &&
      oldHas(options, atlasKeys::itemWidth) && oldHas(options, atlasKeys::itemHeight) &&
      oldHas(options, atlasKeys::startChar) && !charMap.empty()) {
    // The file gives the cell in pixels of the design, the atlas wants points.
    const double scale = kite::Director::getInstance()->getContentScaleFactor();
    // For example, with a content scale factor of 2, a 32 x 48 cell becomes 16 x 24.
    const int itemWidth = kite::utils::truncateToInt32(oldInt(options, atlasKeys::itemWidth) / scale);
    const int itemHeight = kite::utils::truncateToInt32(oldInt(options, atlasKeys::itemHeight) / scale);
    // A cell whose side comes out below 1 is logged and leaves the atlas unset.
    if (itemWidth < 1 || itemHeight < 1)
      kite::log("UI file: label atlas cell %d x %d of \"%s\" refused", itemWidth, itemHeight, charMap.c_str());
    else
      label->setProperty(oldText(options, atlasKeys::text), filePath + charMap, itemWidth, itemHeight,
                         oldText(options, atlasKeys::startChar));
  }
  setColorPropsForWidgetFromJsonDictionary(widget, options);
}

void WidgetPropertiesReader0250::setPropsForLabelBMFontFromJsonDictionary(Widget* widget,
                                                                          const rapidjson::Value& options) {
  auto* label = oldKind<ui::TextBMFont>(widget, "bitmap label");
  if (!label) return;
  setPropsForWidgetFromJsonDictionary(widget, options);
  // The font file is always prefixed with filePath; it has no merged-texture form.
  label->setFntFile(filePath + oldText(options, keys::textBMFont::font));
  label->setString(oldText(options, keys::textBMFont::text));
  setColorPropsForWidgetFromJsonDictionary(widget, options);
}

void WidgetPropertiesReader0250::setPropsForLoadingBarFromJsonDictionary(Widget* widget,
                                                                         const rapidjson::Value& options) {
  auto* bar = oldKind<ui::LoadingBar>(widget, "loading bar");
  if (!bar) return;
  setPropsForWidgetFromJsonDictionary(widget, options);
  const OldResource texture = oldResource(filePath, options, barKeys::texture);
  bar->loadTexture(texture.name, texture.type);
  // The stored integers are cast straight to the direction enum and to a float percent.
  bar->setDirection(static_cast<ui::LoadingBar::Direction>(oldInt(options, barKeys::direction)));
  bar->setPercent(static_cast<float>(oldInt(options, barKeys::percent)));
  setColorPropsForWidgetFromJsonDictionary(widget, options);
}

void WidgetPropertiesReader0250::setPropsForSliderFromJsonDictionary(Widget* widget, const rapidjson::Value& options) {
  auto* slider = oldKind<ui::Slider>(widget, "slider");
  if (!slider) return;
  setPropsForWidgetFromJsonDictionary(widget, options);
  const bool scale9 = oldBool(options, sliderKeys::scale9);
  slider->setScale9Enabled(scale9);
  // Without a bar key, no bar texture is loaded and no length is applied.
  if (oldHas(options, sliderKeys::bar)) {
    const OldResource bar = oldResource(filePath, options, sliderKeys::bar);
    slider->loadBarTexture(bar.name, bar.type);
    if (scale9) {
      // The length replaces only the width, and the height stays as the bar texture left it.
      slider->setContentSize(kite::Size(oldFloat(options, sliderKeys::length), slider->getContentSize().height));
    }
  }
  const OldResource normal = oldResource(filePath, options, sliderKeys::ballNormal);
  // The pressed and disabled ball textures take the normal ball's type.
  slider->loadSlidBallTextures(normal.name, oldResource(filePath, options, sliderKeys::ballPressed).name,
                               oldResource(filePath, options, sliderKeys::ballDisabled).name, normal.type);
  slider->setPercent(oldInt(options, sliderKeys::percent));
  const OldResource progress = oldResource(filePath, options, sliderKeys::progressBar);
  slider->loadProgressBarTexture(progress.name, progress.type);
  setColorPropsForWidgetFromJsonDictionary(widget, options);
}

void WidgetPropertiesReader0250::setPropsForTextFieldFromJsonDictionary(Widget* widget,
                                                                        const rapidjson::Value& options) {
  auto* field = oldKind<ui::TextField>(widget, "text field");
  if (!field) return;
  setPropsForWidgetFromJsonDictionary(widget, options);
  if (oldHas(options, fieldKeys::placeHolder)) field->setPlaceHolder(oldText(options, fieldKeys::placeHolder));
  field->setString(oldText(options, fieldKeys::text));
  float size = 0;
  // The checked size is cast to int for the field's setter.
  if (oldHas(options, labelKeys::fontSize) && oldFontSize(options, &size)) field->setFontSize(static_cast<int>(size));
  if (oldHas(options, labelKeys::fontName)) field->setFontName(oldText(options, labelKeys::fontName));
  if (oldHas(options, fieldKeys::touchWidth) && oldHas(options, fieldKeys::touchHeight))
    field->setTouchSize(oldSize(options, fieldKeys::touchWidth, fieldKeys::touchHeight));
  field->setMaxLengthEnabled(oldBool(options, fieldKeys::maxLengthEnabled));
  // The maximum length is read only when the feature is enabled.
  if (oldBool(options, fieldKeys::maxLengthEnabled)) field->setMaxLength(oldInt(options, fieldKeys::maxLength));
  field->setPasswordEnabled(oldBool(options, fieldKeys::password));
  if (oldBool(options, fieldKeys::password)) {
    // A missing mask masks with "*".
    const char* mask = oldDict().getStringValue_json(options, fieldKeys::passwordStyle.oldKey());
    field->setPasswordStyleText(mask ? mask : "*");
  }
  setColorPropsForWidgetFromJsonDictionary(widget, options);
}

void WidgetPropertiesReader0250::setLayoutKeys(Widget* widget, const rapidjson::Value& options) {
  auto* panel = dynamic_cast<ui::Layout*>(widget);
  if (!panel) return;
  // Clipping is left untouched on scroll views, which also come through this layout pass.
  if (!dynamic_cast<ui::ScrollView*>(widget)) panel->setClippingEnabled(oldBool(options, panelKeys::clip));
  const bool scale9 = oldBool(options, panelKeys::backGroundScale9);
  panel->setBackGroundImageScale9Enabled(scale9);
  auto rgb = [&](const WidgetColorKey& key) {
    // Unlike oldColor, these channels have no 255 default and go straight through oldByte.
    return Color3B(oldByte(oldInt(options, key.r)), oldByte(oldInt(options, key.g)),
                   oldByte(oldInt(options, key.b)));
  };
  const Color3B single = rgb(panelKeys::color);
  const Color3B start = rgb(panelKeys::startColor);
  const Color3B end = rgb(panelKeys::endColor);
  panel->setBackGroundColorVector(
      kite::Vec2(oldFloat(options, panelKeys::vectorX), oldFloat(options, panelKeys::vectorY)));
  panel->setBackGroundColorType(
      static_cast<ui::Layout::BackGroundColorType>(oldInt(options, panelKeys::colorType)));
  // Both the gradient pair and the single color are set, whatever the color type read just above.
  panel->setBackGroundColor(start, end);
  panel->setBackGroundColor(single);
  panel->setBackGroundColorOpacity(oldByte(oldInt(options, panelKeys::colorOpacity)));
  const OldResource image = oldResource(filePath, options, panelKeys::backGroundImage);
  panel->setBackGroundImage(image.name, image.type);
  // Cap insets apply only to a nine-slice background.
  if (scale9) panel->setBackGroundImageCapInsets(oldCapInsets(options));
}

void WidgetPropertiesReader0250::setPropsForLayoutFromJsonDictionary(Widget* widget, const rapidjson::Value& options) {
  // The kind check reads only the result; the later passes recast the widget themselves.
  if (!oldKind<ui::Layout>(widget, "layout")) return;
  setPropsForWidgetFromJsonDictionary(widget, options);
  setLayoutKeys(widget, options);
  setColorPropsForWidgetFromJsonDictionary(widget, options);
}

void WidgetPropertiesReader0250::setPropsForScrollViewFromJsonDictionary(Widget* widget,
                                                                         const rapidjson::Value& options) {
  auto* view = oldKind<ui::ScrollView>(widget, "scroll view");
  if (!view) return;
  // The layout pass runs first: common props, layout keys without clipping, and the color pass.
  setPropsForLayoutFromJsonDictionary(widget, options);
  view->setInnerContainerSize(oldSize(options, scrollKeys::innerWidth, scrollKeys::innerHeight));
  view->setDirection(static_cast<ui::ScrollView::Direction>(
      kite::utils::truncateToInt32(oldFloat(options, scrollKeys::direction))));
  view->setBounceEnabled(oldBool(options, scrollKeys::bounce));
  setColorPropsForWidgetFromJsonDictionary(widget, options);
}

}  // namespace kitestudio
