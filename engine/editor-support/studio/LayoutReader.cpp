/*
 * Reads panel (Layout) properties from JSON, from the binary document and from editor XML written
 * into a FlatBuffers PanelOptions table. Each pass also reads the shared WidgetReader fields. The
 * panel-specific part covers clipping, a single or gradient background colour with its vector and
 * opacity, a background image that may be nine-sliced, and the layout type. The JSON and binary
 * passes gather the colour parts first and set them on the panel together. The FlatBuffers pass
 * applies the table, calls a container hook, then runs the base widget pass.
 */
#include "editor-support/studio/LayoutReader.h"

#include <tinyxml2.h>

#include <cstring>
#include <new>
#include <string>

#include "app/Director.h"
#include "editor-support/studio/DictionaryHelper.h"
#include "editor-support/studio/FlatBuffersSerialize.h"
#include "editor-support/studio/KiteLoader.h"
#include "editor-support/studio/ReadingRules.h"
#include "editor-support/studio/StudioLayoutFields.h"
#include "editor-support/studio/WidgetKeys.h"
#include "foundation/FileUtils.h"
#include "foundation/Log.h"
#include "nodes/SpriteFrameCache.h"
#include "ui/Layout.h"
#include "ui/ListView.h"
#include "ui/PageView.h"
#include "ui/ScrollView.h"

namespace kitestudio {

namespace {

using kite::Color3B;
using kite::ui::Layout;
namespace panelKeys = keys::panel;
namespace nineSliceKeys = keys::nineSlice;

// Returns null, with a log line naming the pass, when the object is not a Layout; each pass then
// returns without touching anything.
kite::ui::Layout* layoutReaderPanel(kite::Ref* object, const char* pass) {
  auto* layout = dynamic_cast<Layout*>(object);
  if (!layout) kite::log("LayoutReader: %s without a panel", pass);
  return layout;
}

struct LayoutReaderColors {
  Color3B single, start, end;
};

// JSON colour defaults by the run-time type; a list view is also a scroll view.
LayoutReaderColors layoutReaderDefaultColors(kite::ui::Widget* widget) {
  if (dynamic_cast<kite::ui::PageView*>(widget)) return {{150, 150, 100}, {255, 255, 255}, {255, 150, 100}};
  // This test must come before the scroll-view test; otherwise list views would get the scroll
  // view's colours.
  if (dynamic_cast<kite::ui::ListView*>(widget)) return {{150, 150, 255}, {255, 255, 255}, {150, 150, 255}};
  if (dynamic_cast<kite::ui::ScrollView*>(widget)) return {{255, 150, 100}, {255, 255, 255}, {255, 150, 100}};
  return {{150, 200, 255}, {255, 255, 255}, {150, 200, 255}};
}

// Keeps the colour's RGB and drops its alpha.
Color3B layoutReaderRgb(const schema::Color* color) {
  const kite::Color4B c = field::color(color);
  return Color3B(c.r, c.g, c.b);
}

}  // namespace

kite::ObjectFactory::TInfo LayoutReader::__Type("LayoutReader", &LayoutReader::createInstance);

void LayoutReader::setPropsFromJsonDictionary(kite::ui::Widget* widget, const rapidjson::Value& options) {
  // Here the base widget pass runs before the panel check, so a widget that is not a panel still
  // gets the shared fields.
  WidgetReader::setPropsFromJsonDictionary(widget, options);
  Layout* panel = layoutReaderPanel(widget, "JSON pass");
  if (!panel) return;
  DictionaryHelper& dict = *DictionaryHelper::getInstance();
  kite::Size size(dict.getFloatValue_json(options, P_Width), dict.getFloatValue_json(options, P_Height));
  // The adapt-screen key must exist and be true; then the window size replaces the stored width
  // and height.
  if (dict.checkObjectExist_json(options, P_AdaptScreen) && dict.getBooleanValue_json(options, P_AdaptScreen)) {
    size = kite::Director::getInstance()->getWinSize();
  }
  panel->setContentSize(size);
  panel->setClippingEnabled(dict.getBooleanValue_json(options, panelKeys::clip.json));
  const bool scale9 = dict.getBooleanValue_json(options, panelKeys::backGroundScale9.json);
  panel->setBackGroundImageScale9Enabled(scale9);

  const LayoutReaderColors defaults = layoutReaderDefaultColors(widget);
  // Values outside 0..255 wrap when cast to a byte; for example, 300 becomes 44.
  auto channel = [&](const char* key, uint8_t fallback) {
    return static_cast<uint8_t>(dict.getIntValue_json(options, key, fallback));
  };
  auto rgb = [&](const WidgetColorKey& key, const Color3B& fallback) {
    return Color3B(channel(key.r.json, fallback.r), channel(key.g.json, fallback.g), channel(key.b.json, fallback.b));
  };
  const Color3B single = rgb(panelKeys::color, defaults.single);
  const Color3B start = rgb(panelKeys::startColor, defaults.start);
  const Color3B end = rgb(panelKeys::endColor, defaults.end);
  // The vector's y defaults to -0.5 when absent, the same default the XML pass uses.
  panel->setBackGroundColorVector(kite::Vec2(dict.getFloatValue_json(options, panelKeys::vectorX.json),
                                             dict.getFloatValue_json(options, panelKeys::vectorY.json, -0.5f)));
  // Opacity defaults to 100 and colour type to 1 when the keys are missing.
  const auto opacity = static_cast<uint8_t>(dict.getIntValue_json(options, panelKeys::colorOpacity.json, 100));
  panel->setBackGroundColorType(
      static_cast<Layout::BackGroundColorType>(dict.getIntValue_json(options, panelKeys::colorType.json, 1)));
  // Both the gradient pair and the single colour are set, whatever colour type was chosen above.
  panel->setBackGroundColor(start, end);
  panel->setBackGroundColor(single);
  panel->setBackGroundColorOpacity(opacity);

  const rapidjson::Value& image = dict.getSubDictionary_json(options, panelKeys::backGroundImage.json);
  const int type = dict.getIntValue_json(image, P_ResourceType);
  panel->setBackGroundImage(getResourcePath(image, P_Path, type), static_cast<kite::ui::Widget::TextureResType>(type));
  if (scale9) {
    panel->setBackGroundImageCapInsets(jsonCapInsets(options, 1));
  }
  // Without the key, the panel keeps its current layout type.
  if (dict.checkObjectExist_json(options, panelKeys::layoutType.json)) {
    panel->setLayoutType(static_cast<Layout::Type>(dict.getIntValue_json(options, panelKeys::layoutType.json)));
  }
  // The image's colour and opacity default to 255 on each channel.
  panel->setBackGroundImageColor(Color3B(channel(P_ColorR, 255), channel(P_ColorG, 255), channel(P_ColorB, 255)));
  panel->setBackGroundImageOpacity(channel(P_Opacity, 255));
  setColorPropsFromJsonDictionary(widget, options);
}

void LayoutReader::setPropsFromBinary(kite::ui::Widget* widget, KiteLoader* loader, stExpKiteNode* node) {
  // The binary pass checks the panel type first, so a widget that is not a panel gets nothing, not
  // even the shared fields.
  Layout* panel = layoutReaderPanel(widget, "binary pass");
  if (!panel) return;
  WidgetReader::setPropsFromBinary(widget, loader, node);
  beginSetBasicProperties(widget);
  // Colour parts, vector, insets and layout type start at zero and are applied after the loop, so
  // keys can arrive in any order.
  Color3B single(0, 0, 0), start(0, 0, 0), end(0, 0, 0);
  kite::Vec2 vector(0, 0);
  kite::Rect insets(0, 0, 0, 0);
  int layoutType = 0;
  // Colour opacity starts at the panel's current value, so it stays unchanged when the key is
  // absent.
  uint8_t colorOpacity = panel->getBackGroundColorOpacity();
  const int count = binaryChildCount(loader, node);
  for (int i = 0; i < count; ++i) {
    stExpKiteNode* child = binaryChild(loader, node, i);
    // Shared widget keys are consumed here first; only keys left over reach the panel checks.
    if (setBasicPropertyFromBinary(widget, loader, child, true)) continue;
    const std::string key = binaryName(loader, child);
    const char* value = binaryValue(loader, child);
    const auto byte = [&] { return static_cast<uint8_t>(valueToInt(value)); };
    // The adapt-screen flag is only stored in the reader; this pass does not resize the panel.
    if (key == P_AdaptScreen) _isAdaptScreen = valueToBool(value);
    else if (key == panelKeys::clip.json) panel->setClippingEnabled(valueToBool(value));
    else if (key == panelKeys::backGroundScale9.json) panel->setBackGroundImageScale9Enabled(valueToBool(value));
    else if (key == panelKeys::color.r.json) single.r = byte();
    else if (key == panelKeys::color.g.json) single.g = byte();
    else if (key == panelKeys::color.b.json) single.b = byte();
    else if (key == panelKeys::startColor.r.json) start.r = byte();
    else if (key == panelKeys::startColor.g.json) start.g = byte();
    else if (key == panelKeys::startColor.b.json) start.b = byte();
    else if (key == panelKeys::endColor.r.json) end.r = byte();
    else if (key == panelKeys::endColor.g.json) end.g = byte();
    else if (key == panelKeys::endColor.b.json) end.b = byte();
    else if (key == panelKeys::vectorX.json) vector.x = valueToFloat(value);
    else if (key == panelKeys::vectorY.json) vector.y = valueToFloat(value);
    else if (key == panelKeys::colorOpacity.json) colorOpacity = byte();
    else if (key == panelKeys::colorType.json)
      panel->setBackGroundColorType(static_cast<Layout::BackGroundColorType>(valueToInt(value)));
    else if (key == panelKeys::backGroundImage.json) {
      const int type = binaryImageType(loader, child);
      panel->setBackGroundImage(getResourcePath(loader, child, type),
                                static_cast<kite::ui::Widget::TextureResType>(type));
    } else if (!binaryCapInset(key, value, insets) && key == panelKeys::layoutType.json) {
      layoutType = valueToInt(value);
    }
  }
  panel->setBackGroundColor(start, end);
  panel->setBackGroundColor(single);
  panel->setBackGroundColorVector(vector);
  panel->setBackGroundColorOpacity(colorOpacity);
  // The image colour and opacity use the reader's _colorR, _colorG, _colorB and _opacity as they
  // stand after the loop.
  panel->setBackGroundImageColor(Color3B(_colorR, _colorG, _colorB));
  panel->setBackGroundImageOpacity(static_cast<uint8_t>(_opacity));
  // Insets are set only if nine-slicing is on after all keys have been read.
  if (panel->isBackGroundImageScale9Enabled()) panel->setBackGroundImageCapInsets(insets);
  // The layout type is always set, so a document without the key gets type 0.
  panel->setLayoutType(static_cast<Layout::Type>(layoutType));
  endSetBasicProperties(widget);
}

LayoutReader::PanelFields LayoutReader::writePanelFields(const tinyxml2::XMLElement* objectData,
                                                         flatbuffers::FlatBufferBuilder* builder) {
  PanelFields f;
  // The widget options are written before the panel table is started, because FlatBuffers needs
  // nested objects finished first.
  auto widgetOptions = WidgetReader::createOptionsWithFlatBuffers(objectData, builder);
  f.widgetOptions = flatbuffers::Offset<schema::WidgetOptions>(widgetOptions.o);
  float insetX = 0, insetY = 0, insetWidth = 0, insetHeight = 0;
  for (const tinyxml2::XMLAttribute* a = objectData->FirstAttribute(); a; a = a->Next()) {
    const std::string name = a->Name();
    const char* value = a->Value();
    // Only the exact text True counts as true; any other text gives false.
    if (name == panelKeys::clip.editor) f.clipEnabled = std::strcmp(value, "True") == 0;
    else if (name == panelKeys::colorType.editor) f.colorType = kite::utils::textToInt32(value);
    else if (name == panelKeys::colorOpacity.editor)
      f.colorOpacity = static_cast<uint8_t>(kite::utils::textToInt32(value));
    else if (name == panelKeys::backGroundScale9.editor)
      f.scale9Enabled = f.scale9Enabled || std::strcmp(value, "True") == 0;
    else if (name == nineSliceKeys::capX.editor) insetX = textToFloat(value);
    else if (name == nineSliceKeys::capY.editor) insetY = textToFloat(value);
    else if (name == nineSliceKeys::capWidth.editor) insetWidth = textToFloat(value);
    else if (name == nineSliceKeys::capHeight.editor) insetHeight = textToFloat(value);
  }
  f.capInsets = schema::CapInsets(insetX, insetY, insetWidth, insetHeight);

  std::string path, plist;
  int resourceType = 0;
  const auto rgb = [](const tinyxml2::XMLElement* e, const WidgetColorKey& key) {
    const auto byte = [e](const WidgetKey& channel) {
      const char* v = e->Attribute(channel.editor);
      // A missing channel reads as 0; alpha is always 255.
      return static_cast<uint8_t>(v ? kite::utils::textToInt32(v) : 0);
    };
    return schema::Color(255, byte(key.r), byte(key.g), byte(key.b));
  };
  for (const tinyxml2::XMLElement* child = objectData->FirstChildElement(); child;
       child = child->NextSiblingElement()) {
    const std::string name = child->Name();
    // The nine-slice size is read only when the flag is already true. Attributes are read before
    // child elements, so the flag is known by then.
    if (name == nineSliceKeys::width.within && f.scale9Enabled) {
      const char* x = child->Attribute(nineSliceKeys::width.editor);
      const char* y = child->Attribute(nineSliceKeys::height.editor);
      f.scale9Size = schema::FlatSize(x ? textToFloat(x) : 0, y ? textToFloat(y) : 0);
    } else if (name == panelKeys::color.r.within) f.single = rgb(child, panelKeys::color);
    else if (name == panelKeys::startColor.r.within) f.start = rgb(child, panelKeys::startColor);
    else if (name == panelKeys::endColor.r.within) f.end = rgb(child, panelKeys::endColor);
    else if (name == panelKeys::vectorX.within) {
      const char* x = child->Attribute(panelKeys::vectorX.editor);
      const char* y = child->Attribute(panelKeys::vectorY.editor);
      // A missing x reads as 0 and a missing y as -0.5, matching the JSON default.
      f.vector = schema::ColorVector(x ? textToFloat(x) : 0, y ? textToFloat(y) : -0.5f);
    } else if (name == panelKeys::backGroundImage.editor) {
      if (const char* v = child->Attribute("Path")) path = v;
      if (const char* v = child->Attribute("Plist")) plist = v;
      if (const char* v = child->Attribute("Type")) resourceType = getResourceType(v);
      // All three attributes are read before this test, so the plist is known even when Type comes
      // before Plist. A later background-image element overwrites the earlier values.
      if (resourceType == 1) FlatBuffersSerialize::getInstance()->addTexture(builder, plist);
    }
  }
  // The strings are created before CreateResourceData and outside any open table builder.
  auto pathOffset = builder->CreateString(path);
  auto plistOffset = builder->CreateString(plist);
  f.backGroundImage = schema::CreateResourceData(*builder, pathOffset, plistOffset, resourceType);
  return f;
}

flatbuffers::Offset<flatbuffers::Table> LayoutReader::createOptionsWithFlatBuffers(
    const tinyxml2::XMLElement* objectData, flatbuffers::FlatBufferBuilder* builder) {
  // Without an element or a builder, a null offset is returned and no panel fields are written.
  if (!objectData || !builder) return flatbuffers::Offset<flatbuffers::Table>();
  const PanelFields f = writePanelFields(objectData, builder);
  schema::PanelOptionsBuilder table(*builder);
  // Wide fields are added before byte fields, following the two helpers of PanelFields.
  f.addWideFields(table);
  f.addByteFields(table);
  return flatbuffers::Offset<flatbuffers::Table>(table.Finish().o);
}

// Does nothing for a plain panel; setPropsWithFlatBuffers calls it after the colours and image and
// before the base widget options.
void LayoutReader::setContainerPropsWithFlatBuffers(kite::ui::Layout*, const flatbuffers::Table*) {}

void LayoutReader::setPropsWithFlatBuffers(kite::Node* node, const flatbuffers::Table* table) {
  Layout* panel = layoutReaderPanel(node, "options");
  // The scrolling views' tables start with the same twelve fields.
  const auto* options = reinterpret_cast<const schema::PanelOptions*>(table);
  if (!panel || !options) return;
  panel->setClippingEnabled(options->clipEnabled());
  const bool scale9 = options->backGroundScale9Enabled();
  panel->setBackGroundImageScale9Enabled(scale9);
  panel->setBackGroundColorVector(field::colorVector(options->colorVector()));
  panel->setBackGroundColorType(static_cast<Layout::BackGroundColorType>(options->colorType()));
  panel->setBackGroundColor(layoutReaderRgb(options->bgStartColor()), layoutReaderRgb(options->bgEndColor()));
  panel->setBackGroundColor(layoutReaderRgb(options->bgColor()));
  panel->setBackGroundColorOpacity(options->bgColorOpacity());

  if (const schema::ResourceData* image = options->backGroundImageData()) {
    const std::string path = field::text(image->path());
    const int type = image->resourceType();
    // An empty path loads no image. A local file (type 0) must exist and a sheet frame (type 1)
    // must be in the frame cache; otherwise the panel keeps its current background image.
    if (path.empty()) {
    } else if (type == 0 && kite::FileUtils::getInstance()->isFileExist(path)) {
      panel->setBackGroundImage(path, kite::ui::Widget::TextureResType::LOCAL);
    } else if (type == 1 && kite::SpriteFrameCache::getInstance()->getSpriteFrameByName(path)) {
      panel->setBackGroundImage(path, kite::ui::Widget::TextureResType::PLIST);
    }
  }

  const schema::WidgetOptions* widgetOptions = options->widgetOptions();
  // Without widget options, the colour comes from field::color given null and the opacity is 255.
  const kite::Color4B color = field::color(widgetOptions ? widgetOptions->color() : nullptr);
  panel->setColor(Color3B(color.r, color.g, color.b));
  panel->setOpacity(widgetOptions ? widgetOptions->alpha() : 255);
  setContainerPropsWithFlatBuffers(panel, table);
  // The base pass gets the nested widget options, which may be null when the table has none.
  WidgetReader::getInstance()->setPropsWithFlatBuffers(panel,
                                                       reinterpret_cast<const flatbuffers::Table*>(widgetOptions));
  // Both size branches run after the base pass, so their size is the final one. Without
  // nine-slicing, the widget size is used only when the panel does not ignore content adaptation.
  if (scale9) {
    panel->setBackGroundImageCapInsets(field::capInsets(options->capInsets()));
    panel->setContentSize(field::size(options->scale9Size()));
  } else if (!panel->isIgnoreContentAdaptWithSize() && widgetOptions) {
    panel->setContentSize(field::size(widgetOptions->size()));
  }
}

kite::Node* LayoutReader::createNodeWithFlatBuffers(const flatbuffers::Table* options) {
  // Returns null if the panel cannot be created; otherwise it applies the options before returning
  // the new panel.
  Layout* panel = Layout::create();
  if (!panel) return nullptr;
  setPropsWithFlatBuffers(panel, options);
  return panel;
}

}  // namespace kitestudio
