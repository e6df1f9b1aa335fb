/*
 * Reads loading bar properties: one texture, a direction, a percent and, on the JSON and binary
 * paths, nine-slice with cap insets. The JSON and binary passes apply the common widget properties
 * first and then the bar's own. The XML pass writes a LoadingBarOptions table that wraps the
 * common WidgetOptions. The table pass reverses it and applies the wrapped widget options last.
 */
#include "editor-support/studio/LoadingBarReader.h"

#include <tinyxml2.h>

#include <cstring>
#include <string>

#include "editor-support/studio/DictionaryHelper.h"
#include "editor-support/studio/KiteLoader.h"
#include "editor-support/studio/ReadingRules.h"
#include "editor-support/studio/StudioLayoutFields.h"
#include "editor-support/studio/WidgetImages.h"
#include "editor-support/studio/WidgetKeys.h"
#include "editor-support/studio/WidgetReaderParts.h"
#include "foundation/Log.h"
#include "ui/LoadingBar.h"

namespace kitestudio {

namespace {

using kite::ui::LoadingBar;
using TexType = kite::ui::Widget::TextureResType;
namespace barKeys = keys::loadingBar;
namespace nineSliceKeys = keys::nineSlice;

}  // namespace

kite::ObjectFactory::TInfo LoadingBarReader::__Type("LoadingBarReader", &LoadingBarReader::createInstance);

void LoadingBarReader::setPropsFromJsonDictionary(kite::ui::Widget* widget, const rapidjson::Value& options) {
  LoadingBar* bar = readerWidget<LoadingBar>(widget, "LoadingBarReader", "JSON pass");
  if (!bar) return;
  // The common widget read runs only after the type check, so a non-bar widget is left untouched.
  WidgetReader::setPropsFromJsonDictionary(widget, options);
  DictionaryHelper& dict = *DictionaryHelper::getInstance();
  const WidgetImage image = jsonImage(this, options, barKeys::texture.json);
  bar->loadTexture(image.path, static_cast<TexType>(image.type));

  const bool scale9 = dict.getBooleanValue_json(options, nineSliceKeys::enabled.json);
  bar->setScale9Enabled(scale9);
  // The insets are read whether or not nine-slice is on, but only applied when it is.
  const kite::Rect capInsets = jsonCapInsets(options, 1);
  if (scale9) bar->setCapInsets(capInsets);
  // The content size is set after `loadTexture`, so the JSON width and height win over any size
  // the texture load sets.
  bar->setContentSize(
      kite::Size(dict.getFloatValue_json(options, P_Width), dict.getFloatValue_json(options, P_Height)));
  bar->setDirection(static_cast<LoadingBar::Direction>(dict.getIntValue_json(options, barKeys::direction.json)));
  // With no percent key the bar is full, 100; the integer is widened to float.
  bar->setPercent(static_cast<float>(dict.getIntValue_json(options, barKeys::percent.json, 100)));
  setColorPropsFromJsonDictionary(widget, options);
}

void LoadingBarReader::setPropsFromBinary(kite::ui::Widget* widget, KiteLoader* loader, stExpKiteNode* node) {
  LoadingBar* bar = readerWidget<LoadingBar>(widget, "LoadingBarReader", "binary pass");
  if (!bar) return;
  WidgetReader::setPropsFromBinary(widget, loader, node);

  beginSetBasicProperties(widget);
  // The percent starts from the bar's current value, so a binary node with no percent key keeps
  // it.
  int percent = static_cast<int>(bar->getPercent());
  kite::Rect capInsets(0, 0, 0, 0);
  // `binaryCapInset` gathers any cap inset key into `capInsets` and returns true, which is why its
  // branch is empty.
  walkBinaryNode(widget, loader, node, [&](const std::string& key, const char* value, stExpKiteNode* child) {
    if (key == nineSliceKeys::enabled.json) {
      bar->setScale9Enabled(valueToBool(value));
    } else if (key == barKeys::texture.json) {
      const WidgetImage image = binaryImage(this, loader, child);
      bar->loadTexture(image.path, static_cast<TexType>(image.type));
    } else if (binaryCapInset(key, value, capInsets)) {
    } else if (key == barKeys::direction.json) {
      bar->setDirection(static_cast<LoadingBar::Direction>(valueToInt(value)));
    } else if (key == barKeys::percent.json) {
      percent = valueToInt(value);
    }
  });
  // The insets and the percent are applied once, after the walk, so keys in any child order give
  // the same result and the last percent key wins.
  if (bar->isScale9Enabled()) bar->setCapInsets(capInsets);
  bar->setPercent(static_cast<float>(percent));
  endSetBasicProperties(widget);
}

flatbuffers::Offset<flatbuffers::Table> LoadingBarReader::createOptionsWithFlatBuffers(
    const tinyxml2::XMLElement* objectData, flatbuffers::FlatBufferBuilder* builder) {
  // The common widget options are written first and are returned unchanged when the element or
  // builder is missing.
  auto widgetOptions = WidgetReader::getInstance()->createOptionsWithFlatBuffers(objectData, builder);
  if (!objectData || !builder) return widgetOptions;
  int percent = 80, direction = 0;
  if (const char* value = objectData->Attribute(barKeys::direction.editor)) {
    // "Left_To_Right" gives direction 0 and any other present text gives 1; with no attribute the
    // direction stays 0 and the percent 80.
    direction = std::strcmp(value, "Left_To_Right") == 0 ? 0 : 1;
  }
  if (const char* value = objectData->Attribute(barKeys::percent.editor)) percent = kite::utils::textToInt32(value);
  WidgetImage image;
  readXmlImage(objectData->FirstChildElement(barKeys::texture.editor), image);
  // The image data is written before the options builder opens, as flatbuffers forbids nesting
  // inside an open table.
  auto textureData = writeXmlImage(builder, image);
  // Fields in the schema order (WidgetReaderParts.h).
  schema::LoadingBarOptionsBuilder table(*builder);
  table.add_direction(direction);
  table.add_percent(percent);
  table.add_textureData(textureData);
  table.add_widgetOptions(flatbuffers::Offset<schema::WidgetOptions>(widgetOptions.o));
  return flatbuffers::Offset<flatbuffers::Table>(table.Finish().o);
}

void LoadingBarReader::setPropsWithFlatBuffers(kite::Node* node, const flatbuffers::Table* table) {
  LoadingBar* bar = readerWidget<LoadingBar>(node, "LoadingBarReader", "options");
  const auto* options = readerOptions<schema::LoadingBarOptions>(bar, table, "LoadingBarReader");
  if (!options) return;
  WidgetImage image;
  // The texture is loaded only when `availableImage` accepts the table's image data; the direction
  // and percent are always set.
  if (availableImage(options->textureData(), image)) bar->loadTexture(image.path, static_cast<TexType>(image.type));
  bar->setDirection(static_cast<LoadingBar::Direction>(options->direction()));
  bar->setPercent(static_cast<float>(options->percent()));
  // The wrapped widget options are applied after the bar's own fields.
  applyWidgetOptions(bar, options);
}

kite::Node* LoadingBarReader::createNodeWithFlatBuffers(const flatbuffers::Table* options) {
  return createReaderWidget<LoadingBar>(this, options);
}

}  // namespace kitestudio
