/*
 * Applies the properties every widget shares, from four sources: a JSON dictionary, a binary JSON
 * node, an editor XML element turned into a WidgetOptions table, and such a table applied to a
 * widget. The JSON pass writes each key to the widget as it reads it. The binary pass stages size,
 * position, percentages, colour, opacity and anchor in member fields between
 * beginSetBasicProperties and endSetBasicProperties, so keys can arrive in any order and are
 * applied together at the end. Derived readers reuse walkBinaryNode, setBasicPropertyFromBinary
 * and the cap-inset helpers for their own keys. The staged fields belong to the reader instance
 * and are reset at the start of each pass.
 */
#include "editor-support/studio/WidgetReader.h"

#include <cstring>
#include <new>

#include "app/Director.h"
#include "editor-support/studio/DictionaryHelper.h"
#include "editor-support/studio/GUIReader.h"
#include "editor-support/studio/KiteLoader.h"
#include "editor-support/studio/NodeReader.h"
#include "editor-support/studio/ReadingRules.h"
#include "editor-support/studio/StudioLayoutFields.h"
#include "editor-support/studio/WidgetKeys.h"
#include "foundation/Geometry.h"
#include "foundation/Log.h"
#include "ui/LayoutParameter.h"
#include "ui/Widget.h"

namespace kitestudio {

namespace {

// Shorthand for the shared DictionaryHelper that every JSON read below goes through.
DictionaryHelper& widgetReaderDict() { return *DictionaryHelper::getInstance(); }

// No check is made here: the caller must pass a table that really is a WidgetOptions.
const schema::WidgetOptions* widgetReaderOptions(const flatbuffers::Table* table) {
  return reinterpret_cast<const schema::WidgetOptions*>(table);
}

// Logs which pass received a null widget and returns false so that pass stops early.
bool widgetReaderHasWidget(kite::ui::Widget* widget, const char* pass) {
  if (widget) return true;
  kite::log("WidgetReader: %s without a widget", pass);
  return false;
}

using kite::ui::LinearLayoutParameter;
using kite::ui::RelativeLayoutParameter;

}  // namespace

// Registers createInstance with the object factory under the name "WidgetReader".
kite::ObjectFactory::TInfo WidgetReader::__Type("WidgetReader", &WidgetReader::createInstance);

// Stored as std::function members so that derived readers convert binary values through the same
// calls.
WidgetReader::WidgetReader()
    : valueToInt([](const char* text) { return static_cast<int>(kite::utils::textToInt32(text)); }),
      valueToBool([](const char* text) { return textToBool(text); }),
      valueToFloat([](const char* text) { return textToFloat(text); }) {}

WidgetReader::~WidgetReader() = default;

// ---- JSON ----

void WidgetReader::setPropsFromJsonDictionary(kite::ui::Widget* widget, const rapidjson::Value& options) {
  if (!widgetReaderHasWidget(widget, "JSON pass")) return;
  DictionaryHelper& dict = widgetReaderDict();
  // ignoreSize is applied only when the key is present; otherwise the widget keeps its current
  // setting.
  if (dict.checkObjectExist_json(options, P_IgnoreSize)) {
    widget->ignoreContentAdaptWithSize(dict.getBooleanValue_json(options, P_IgnoreSize));
  }
  widget->setSizeType(static_cast<kite::ui::Widget::SizeType>(dict.getIntValue_json(options, P_SizeType)));
  widget->setPositionType(
      static_cast<kite::ui::Widget::PositionType>(dict.getIntValue_json(options, P_PositionType)));
  widget->setSizePercent(
      kite::Vec2(dict.getFloatValue_json(options, P_SizePercentX), dict.getFloatValue_json(options, P_SizePercentY)));
  widget->setPositionPercent(kite::Vec2(dict.getFloatValue_json(options, P_PositionPercentX),
                                        dict.getFloatValue_json(options, P_PositionPercentY)));

  // When adaptScreen is present and true, the window size replaces width and height. For example,
  // width 100 and height 50 on a 960x640 window give 960x640.
  kite::Size size(dict.getFloatValue_json(options, P_Width), dict.getFloatValue_json(options, P_Height));
  if (dict.checkObjectExist_json(options, P_AdaptScreen) && dict.getBooleanValue_json(options, P_AdaptScreen)) {
    size = kite::Director::getInstance()->getWinSize();
  }
  widget->setContentSize(size);

  widget->setTag(dict.getIntValue_json(options, P_Tag));
  widget->setActionTag(dict.getIntValue_json(options, P_ActionTag));
  widget->setTouchEnabled(dict.getBooleanValue_json(options, P_TouchAble));
  // A missing name becomes "default".
  widget->setName(dict.getStringValue_json(options, P_Name, "default"));
  widget->setPosition(kite::Vec2(dict.getFloatValue_json(options, P_X), dict.getFloatValue_json(options, P_Y)));
  // The scales default to 1, so a dictionary without scale keys leaves the widget at normal size
  // and not at zero.
  widget->setScaleX(dict.getFloatValue_json(options, P_ScaleX, 1.0f));
  widget->setScaleY(dict.getFloatValue_json(options, P_ScaleY, 1.0f));
  widget->setRotation(dict.getFloatValue_json(options, P_Rotation));
  // Visibility, like ignoreSize, is changed only when its key is present.
  if (dict.checkObjectExist_json(options, P_Visbile)) {
    widget->setVisible(dict.getBooleanValue_json(options, P_Visbile));
  }
  widget->setLocalZOrder(dict.getIntValue_json(options, P_ZOrder));

  // Without a layoutParameter key, the widget's existing layout parameter is left as it is.
  if (!dict.checkObjectExist_json(options, P_LayoutParameter)) return;
  const rapidjson::Value& layout = dict.getSubDictionary_json(options, P_LayoutParameter);
  kite::ui::LayoutParameter* parameter = nullptr;
  // Type 1 builds a linear parameter with gravity and type 2 a relative one with names and align.
  // Any other type attaches nothing, and its margins are not read.
  switch (dict.getIntValue_json(layout, P_Type)) {
    case 1:
      if (LinearLayoutParameter* linear = LinearLayoutParameter::create()) {
        linear->setGravity(static_cast<LinearLayoutParameter::LinearGravity>(dict.getIntValue_json(layout, P_Gravity)));
        parameter = linear;
      }
      break;
    case 2:
      if (RelativeLayoutParameter* relative = RelativeLayoutParameter::create()) {
        relative->setRelativeName(dict.getStringValue_json(layout, P_RelativeName, ""));
        relative->setRelativeToWidgetName(dict.getStringValue_json(layout, P_RelativeToName, ""));
        relative->setAlign(static_cast<RelativeLayoutParameter::RelativeAlign>(dict.getIntValue_json(layout, P_Align)));
        parameter = relative;
      }
      break;
    default:
      break;
  }
  if (!parameter) return;
  // The margins are passed in the order left, top, right, bottom, and the key marginDown fills the
  // bottom.
  parameter->setMargin(kite::ui::Margin(
      dict.getFloatValue_json(layout, P_MarginLeft), dict.getFloatValue_json(layout, P_MarginTop),
      dict.getFloatValue_json(layout, P_MarginRight), dict.getFloatValue_json(layout, P_MarginDown)));
  widget->setLayoutParameter(parameter);
}

void WidgetReader::setColorPropsFromJsonDictionary(kite::ui::Widget* widget, const rapidjson::Value& options) {
  if (!widgetReaderHasWidget(widget, "JSON colour pass")) return;
  DictionaryHelper& dict = widgetReaderDict();
  if (dict.checkObjectExist_json(options, P_Opacity)) {
    widget->setOpacity(static_cast<uint8_t>(dict.getIntValue_json(options, P_Opacity)));
  }
  // Each missing channel defaults to 255, so {colorR: 10} gives (10, 255, 255); the cast narrows
  // any value outside 0..255.
  auto channel = [&](const char* key) {
    return static_cast<uint8_t>(dict.checkObjectExist_json(options, key) ? dict.getIntValue_json(options, key) : 255);
  };
  // The colour is always set, so a dictionary with no colour keys resets the widget to white.
  widget->setColor(kite::Color3B(channel(P_ColorR), channel(P_ColorG), channel(P_ColorB)));
  setAnchorPointForWidget(widget, options);
  widget->setFlippedX(dict.getBooleanValue_json(options, P_FlipX));
  widget->setFlippedY(dict.getBooleanValue_json(options, P_FlipY));
}

void WidgetReader::setAnchorPointForWidget(kite::ui::Widget* widget, const rapidjson::Value& options) {
  if (!widget) return;
  DictionaryHelper& dict = widgetReaderDict();
  // A missing component keeps the widget's current value. For example, only anchorPointX 0.2 on an
  // anchor of (0.5, 0.5) gives (0.2, 0.5).
  const bool hasX = dict.checkObjectExist_json(options, P_AnchorPointX);
  const bool hasY = dict.checkObjectExist_json(options, P_AnchorPointY);
  if (!hasX && !hasY) return;
  const kite::Vec2 current = widget->getAnchorPoint();
  widget->setAnchorPoint(kite::Vec2(hasX ? dict.getFloatValue_json(options, P_AnchorPointX) : current.x,
                                    hasY ? dict.getFloatValue_json(options, P_AnchorPointY) : current.y));
}

std::string WidgetReader::getResourcePath(const rapidjson::Value& dict, const std::string& key, int type) {
  const char* value = widgetReaderDict().getStringValue_json(dict, key.c_str());
  // A missing or empty value gives "" for every type.
  if (!value || !*value) return std::string();
  if (type == 0) {
    GUIReader* gui = GUIReader::getInstance();
    // For type 0 the GUI reader's path is put in front, so "ui/" and "a.png" give "ui/a.png".
    // Without a GUI reader, the bare value is returned.
    return (gui ? gui->getFilePath() : std::string()) + value;
  }
  return type == 1 ? std::string(value) : std::string();
}

// ---- binary JSON ----

std::string WidgetReader::getResourcePath(KiteLoader* loader, stExpKiteNode* node, int type) {
  const std::string text = binaryImagePath(loader, node);
  // Text shorter than three characters counts as no resource, so "ab" gives "".
  if (text.size() < 3) return std::string();
  if (type == 0) {
    GUIReader* gui = GUIReader::getInstance();
    return (gui ? gui->getFilePath() : std::string()) + text;
  }
  return type == 1 ? text : std::string();
}

// Positions, opacity and anchor are seeded from the widget, so any key the pass doesn't meet keeps
// the widget's value. Percentages and size restart at zero, and the colour restarts at white, both
// in the staged fields and on the widget.
void WidgetReader::beginSetBasicProperties(kite::ui::Widget* widget) {
  if (!widget) return;
  // A pass starts from the constructor's sizes, so one widget's size never
  // carries over to the next.
  _sizePercentX = _sizePercentY = 0;
  _positionPercentX = _positionPercentY = 0;
  _width = _height = 0;
  _isAdaptScreen = false;

  _positionX = widget->getPosition().x;
  _positionY = widget->getPosition().y;
  _colorR = _colorG = _colorB = 255;
  widget->setColor(kite::Color3B(255, 255, 255));
  _opacity = widget->getOpacity();
  _anchorPointX = widget->getAnchorPoint().x;
  _anchorPointY = widget->getAnchorPoint().y;
}

// Writes the staged values in one go, whatever order their keys had in the node.
void WidgetReader::endSetBasicProperties(kite::ui::Widget* widget) {
  if (!widget) return;
  widget->setPositionPercent(kite::Vec2(_positionPercentX, _positionPercentY));
  widget->setSizePercent(kite::Vec2(_sizePercentX, _sizePercentY));
  // _isAdaptScreen is only ever reset in this file, so this branch runs only if a derived reader
  // sets it.
  if (_isAdaptScreen) {
    const kite::Size window = kite::Director::getInstance()->getWinSize();
    _width = window.width;
    _height = window.height;
  }
  widget->setColor(kite::Color3B(_colorR, _colorG, _colorB));
  widget->setOpacity(static_cast<uint8_t>(_opacity));
  // The size is written only when ignoreSize, applied at once during the walk, left the widget not
  // ignoring its content size.
  if (!widget->isIgnoreContentAdaptWithSize()) widget->setContentSize(kite::Size(_width, _height));
  widget->setPosition(kite::Vec2(_positionX, _positionY));
  widget->setAnchorPoint(kite::Vec2(_anchorPointX, _anchorPointY));
}

void WidgetReader::setPropsFromBinary(kite::ui::Widget* widget, KiteLoader* loader, stExpKiteNode* node) {
  if (!widgetReaderHasWidget(widget, "binary pass")) return;
  beginSetBasicProperties(widget);
  const int count = binaryChildCount(loader, node);
  // allKeys is false here, so opacity, colour, flips and anchor keys are not read.
  // endSetBasicProperties still writes the seeded white colour and the widget's own opacity and
  // anchor.
  for (int i = 0; i < count; ++i) setBasicPropertyFromBinary(widget, loader, binaryChild(loader, node, i), false);
  endSetBasicProperties(widget);
}

kite::Rect WidgetReader::jsonCapInsets(const rapidjson::Value& options, float sizeDefault) {
  DictionaryHelper& dict = widgetReaderDict();
  namespace nine = keys::nineSlice;
  // The cap width and height fall back to sizeDefault when their keys are missing.
  return kite::Rect(dict.getFloatValue_json(options, nine::capX.json),
                    dict.getFloatValue_json(options, nine::capY.json),
                    dict.getFloatValue_json(options, nine::capWidth.json, sizeDefault),
                    dict.getFloatValue_json(options, nine::capHeight.json, sizeDefault));
}

// Handles one child's key at a time. It returns false for keys that are not cap insets, so the
// caller can try its own keys next.
bool WidgetReader::binaryCapInset(const std::string& key, const char* value, kite::Rect& capInsets) {
  namespace nine = keys::nineSlice;
  if (key == nine::capX.json) capInsets.origin.x = valueToFloat(value);
  else if (key == nine::capY.json) capInsets.origin.y = valueToFloat(value);
  else if (key == nine::capWidth.json) capInsets.size.width = valueToFloat(value);
  else if (key == nine::capHeight.json) capInsets.size.height = valueToFloat(value);
  else return false;
  return true;
}

// Each child is tried against all common keys first, and only the unmatched ones reach own, with
// their name, value and node. This does not call begin or end itself, so the caller must wrap the
// walk in those two calls.
void WidgetReader::walkBinaryNode(
    kite::ui::Widget* widget, KiteLoader* loader, stExpKiteNode* node,
    const std::function<void(const std::string& key, const char* value, stExpKiteNode* child)>& own) {
  const int count = binaryChildCount(loader, node);
  for (int i = 0; i < count; ++i) {
    stExpKiteNode* child = binaryChild(loader, node, i);
    if (setBasicPropertyFromBinary(widget, loader, child, true)) continue;
    own(binaryName(loader, child), binaryValue(loader, child), child);
  }
}

bool WidgetReader::setBasicPropertyFromBinary(kite::ui::Widget* widget, KiteLoader* loader, stExpKiteNode* child,
                                              bool allKeys) {
  // A null widget or child counts as not handled, so walkBinaryNode would pass that child on to
  // own.
  if (!widget || !child) return false;
  const std::string key = binaryName(loader, child);
  const char* value = binaryValue(loader, child);
  // Percentages, size, position, colour, opacity and anchor go only to the staged fields for
  // endSetBasicProperties; every other key is applied to the widget at once. An empty name becomes
  // "default". When allKeys is false, the chain returns false at the split, before the colour,
  // opacity, flip and anchor keys.
  if (key == P_IgnoreSize) widget->ignoreContentAdaptWithSize(valueToBool(value));
  else if (key == P_SizeType) widget->setSizeType(static_cast<kite::ui::Widget::SizeType>(valueToInt(value)));
  else if (key == P_PositionType)
    widget->setPositionType(static_cast<kite::ui::Widget::PositionType>(valueToInt(value)));
  else if (key == P_SizePercentX) _sizePercentX = valueToFloat(value);
  else if (key == P_SizePercentY) _sizePercentY = valueToFloat(value);
  else if (key == P_PositionPercentX) _positionPercentX = valueToFloat(value);
  else if (key == P_PositionPercentY) _positionPercentY = valueToFloat(value);
  else if (key == P_Width) _width = valueToFloat(value);
  else if (key == P_Height) _height = valueToFloat(value);
  else if (key == P_Tag) widget->setTag(valueToInt(value));
  else if (key == P_ActionTag) widget->setActionTag(valueToInt(value));
  else if (key == P_TouchAble) widget->setTouchEnabled(valueToBool(value));
  else if (key == P_Name) widget->setName(*value ? value : "default");
  else if (key == P_X) _positionX = valueToFloat(value);
  else if (key == P_Y) _positionY = valueToFloat(value);
  else if (key == P_ScaleX) widget->setScaleX(valueToFloat(value));
  else if (key == P_ScaleY) widget->setScaleY(valueToFloat(value));
  else if (key == P_Rotation) widget->setRotation(valueToFloat(value));
  else if (key == P_Visbile) widget->setVisible(valueToBool(value));
  else if (key == P_ZOrder) widget->setLocalZOrder(valueToInt(value));
  else if (key == P_LayoutParameter) setLayoutParameterFromBinary(widget, loader, child);
  else if (!allKeys) return false;
  else if (key == P_Opacity) _opacity = valueToInt(value);
  else if (key == P_ColorR) _colorR = static_cast<unsigned char>(valueToInt(value));
  else if (key == P_ColorG) _colorG = static_cast<unsigned char>(valueToInt(value));
  else if (key == P_ColorB) _colorB = static_cast<unsigned char>(valueToInt(value));
  else if (key == P_FlipX) widget->setFlippedX(valueToBool(value));
  else if (key == P_FlipY) widget->setFlippedY(valueToBool(value));
  else if (key == P_AnchorPointX) _anchorPointX = valueToFloat(value);
  else if (key == P_AnchorPointY) _anchorPointY = valueToFloat(value);
  else return false;
  return true;
}

void WidgetReader::setLayoutParameterFromBinary(kite::ui::Widget* widget, KiteLoader* loader,
                                                stExpKiteNode* parameterNode) {
  // Both parameter kinds are built up front because the type key may come after the keys that fill
  // them. Every gravity, name, align and margin key lands in one of them whatever the type turns
  // out to be.
  LinearLayoutParameter* linear = LinearLayoutParameter::create();
  RelativeLayoutParameter* relative = RelativeLayoutParameter::create();
  // If either create fails, nothing is attached.
  if (!linear || !relative) return;
  kite::ui::Margin margin;
  int type = -1;
  const int count = binaryChildCount(loader, parameterNode);
  for (int i = 0; i < count; ++i) {
    stExpKiteNode* child = binaryChild(loader, parameterNode, i);
    const std::string key = binaryName(loader, child);
    const char* value = binaryValue(loader, child);
    if (key == P_Type) type = valueToInt(value);
    else if (key == P_Gravity) linear->setGravity(static_cast<LinearLayoutParameter::LinearGravity>(valueToInt(value)));
    else if (key == P_RelativeName) relative->setRelativeName(value);
    else if (key == P_RelativeToName) relative->setRelativeToWidgetName(value);
    else if (key == P_Align) relative->setAlign(static_cast<RelativeLayoutParameter::RelativeAlign>(valueToInt(value)));
    else if (key == P_MarginLeft) margin.left = valueToFloat(value);
    else if (key == P_MarginTop) margin.top = valueToFloat(value);
    else if (key == P_MarginRight) margin.right = valueToFloat(value);
    else if (key == P_MarginDown) margin.bottom = valueToFloat(value);
  }
  // Both parameters get the same margins. For example, type 1 with marginLeft 4 attaches a linear
  // parameter whose left margin is 4.
  linear->setMargin(margin);
  relative->setMargin(margin);
  // Only types 2 and 1 attach a parameter; a missing or other type leaves the widget's current one
  // in place.
  if (type == 2) widget->setLayoutParameter(relative);
  else if (type == 1) widget->setLayoutParameter(linear);
}

// ---- editor XML and WidgetOptions ----

flatbuffers::Offset<flatbuffers::Table> WidgetReader::createOptionsWithFlatBuffers(
    const tinyxml2::XMLElement* objectData, flatbuffers::FlatBufferBuilder* builder) {
  // The editor XML is written through NodeReader, which builds the whole WidgetOptions table.
  return NodeReader::writeWidgetOptions(objectData, builder, true);
}

void WidgetReader::setPropsWithFlatBuffers(kite::Node* node, const flatbuffers::Table* table) {
  auto* widget = dynamic_cast<kite::ui::Widget*>(node);
  const schema::WidgetOptions* options = widgetReaderOptions(table);
  // Logs which precondition failed, a non-widget node or a null table, and applies nothing.
  if (!widget || !options) {
    kite::log("WidgetReader: %s", widget ? "no widget options" : "options applied to a node that is no widget");
    return;
  }
  // The anchor is zeroed here and replaced by the table's anchor further down.
  widget->setCascadeColorEnabled(true);
  widget->setCascadeOpacityEnabled(true);
  widget->setAnchorPoint(kite::Vec2(0, 0));

  // ignoreSize from the table is applied only while unify size is enabled. It is then forced off,
  // so the following setContentSize runs with content-size ignoring turned off.
  widget->setUnifySizeEnabled(true);
  widget->ignoreContentAdaptWithSize(options->ignoreSize());
  widget->setUnifySizeEnabled(false);
  widget->setLayoutComponentEnabled(true);
  widget->ignoreContentAdaptWithSize(false);
  widget->setContentSize(field::size(options->size()));

  widget->setTag(options->tag());
  widget->setActionTag(options->actionTag());
  NodeReader::setExtensionData(widget, field::text(options->customProperty()), options->actionTag());
  widget->setTouchEnabled(options->touchEnabled());
  widget->setName(field::text(options->name()));

  widget->setPosition(field::position(options->position()));
  const kite::Vec2 scale = field::scale(options->scale());
  widget->setScaleX(scale.x);
  widget->setScaleY(scale.y);
  // The table stores rotation as a skew pair, applied in place of a single rotation.
  const kite::Vec2 skew = field::rotationSkew(options->rotationSkew());
  widget->setRotationSkewX(skew.x);
  widget->setRotationSkewY(skew.y);
  widget->setVisible(options->visible());
  widget->setLocalZOrder(options->zOrder());

  // Only the colour's RGB is used; opacity comes from the separate alpha field.
  const kite::Color4B color = field::color(options->color());
  widget->setColor(kite::Color3B(color.r, color.g, color.b));
  widget->setOpacity(options->alpha());
  widget->setAnchorPoint(field::anchorPoint(options->anchorPoint()));
  widget->setFlippedX(options->flipX());
  widget->setFlippedY(options->flipY());
  widget->setCallbackType(field::text(options->callBackType()));
  widget->setCallbackName(field::text(options->callBackName()));
  // The layout component step runs last, after every other property is in place.
  setLayoutComponentPropsWithFlatBuffers(widget, table);
}

// Delegates the whole step to the NodeReader singleton.
void WidgetReader::setLayoutComponentPropsWithFlatBuffers(kite::Node* node, const flatbuffers::Table* options) {
  NodeReader::getInstance()->setLayoutComponentPropsWithFlatBuffers(node, options);
}

kite::Node* WidgetReader::createNodeWithFlatBuffers(const flatbuffers::Table* options) {
  // A failed create returns null before any properties are applied.
  kite::ui::Widget* widget = kite::ui::Widget::create();
  if (!widget) return nullptr;
  setPropsWithFlatBuffers(widget, options);
  return widget;
}

}  // namespace kitestudio
