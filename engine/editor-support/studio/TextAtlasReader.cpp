/*
 * Reads text atlas labels from three layout forms: JSON options, binary nodes, and the flatbuffer
 * table built here from editor XML. Every form passes through textAtlasReaderSet, which refuses a
 * cell below one pixel. The defaults differ by form: JSON text "12345678" with a 24 x 32 cell;
 * binary empty text with a 24 x 32 cell; XML text "0123456789" with a 0 x 0 cell, which the setter
 * refuses unless the XML gives both sizes.
 */
#include "editor-support/studio/TextAtlasReader.h"

#include <tinyxml2.h>

#include <string>

#include "editor-support/studio/DictionaryHelper.h"
#include "editor-support/studio/GUIReader.h"
#include "editor-support/studio/KiteLoader.h"
#include "editor-support/studio/ReadingRules.h"
#include "editor-support/studio/StudioLayoutFields.h"
#include "editor-support/studio/WidgetKeys.h"
#include "editor-support/studio/WidgetImages.h"
#include "editor-support/studio/WidgetReaderParts.h"
#include "foundation/Log.h"
#include "ui/TextAtlas.h"

namespace kitestudio {

namespace {

using kite::ui::TextAtlas;
namespace atlasKeys = keys::textAtlas;

// Every form ends here. A cell below one pixel is refused: the label stays
// without properties.
void textAtlasReaderSet(TextAtlas* label, const std::string& text, const std::string& charMap, int itemWidth,
                        int itemHeight, const std::string& startCharMap) {
  // An editor file without a "ItemWidth" attribute ends here with width 0 and is logged. The label
  // keeps whatever it had before.
  if (itemWidth < 1 || itemHeight < 1) {
    kite::log("TextAtlasReader: character cell %d x %d of \"%s\" refused", itemWidth, itemHeight, charMap.c_str());
    return;
  }
  label->setProperty(text, charMap, itemWidth, itemHeight, startCharMap);
}

// A binary cell size in whole pixels; past any texture size it saturates.
int textAtlasReaderCell(float value) {
  // The negated test also catches NaN, since every comparison with NaN is false. So 0.5 or NaN
  // gives 0 (refused later), 23.9 gives 23 and 70000 gives 65536.
  if (!(value >= 1)) return 0;
  return value > 65536 ? 65536 : static_cast<int>(value);
}

}  // namespace

// registerStudioReaders registers this same name again.
kite::ObjectFactory::TInfo TextAtlasReader::__Type("TextAtlasReader", &TextAtlasReader::createInstance);

// Returns without touching the widget when it is not a TextAtlas. The base widget properties come
// first, the atlas properties next and the colour last.
void TextAtlasReader::setPropsFromJsonDictionary(kite::ui::Widget* widget, const rapidjson::Value& options) {
  TextAtlas* label = readerWidget<TextAtlas>(widget, "TextAtlasReader", "JSON pass");
  if (!label) return;
  WidgetReader::setPropsFromJsonDictionary(widget, options);
  GUIReader* gui = GUIReader::getInstance();
  const std::string directory = gui ? gui->getFilePath() : std::string();
  DictionaryHelper& dict = *DictionaryHelper::getInstance();
  const rapidjson::Value& data = dict.getSubDictionary_json(options, atlasKeys::charMap.json);
  // Only a resource type of 0 sets the atlas. With the GUI path "ui/" and map path "digits.png",
  // the map is "ui/digits.png".
  if (dict.getIntValue_json(data, P_ResourceType) == 0) {
    textAtlasReaderSet(label, dict.getStringValue_json(options, atlasKeys::text.json, "12345678"),
                       directory + dict.getStringValue_json(data, P_Path, ""),
                       dict.getIntValue_json(options, atlasKeys::itemWidth.json, 24),
                       dict.getIntValue_json(options, atlasKeys::itemHeight.json, 32),
                       dict.getStringValue_json(options, atlasKeys::startChar.json, ""));
  }
  setColorPropsFromJsonDictionary(widget, options);
}

// The walk only collects values, and the label is set once after it. A map that was never seen,
// has a type other than 0 or has an empty path leaves the atlas unset.
void TextAtlasReader::setPropsFromBinary(kite::ui::Widget* widget, KiteLoader* loader, stExpKiteNode* node) {
  TextAtlas* label = readerWidget<TextAtlas>(widget, "TextAtlasReader", "binary pass");
  if (!label) return;
  beginSetBasicProperties(widget);
  std::string text, startCharMap;
  // The JSON form's cell when the node gives none.
  float itemWidth = 24, itemHeight = 32;
  bool charMapRead = false;
  WidgetImage charMap;
  walkBinaryNode(widget, loader, node, [&](const std::string& key, const char* value, stExpKiteNode* child) {
    if (key == atlasKeys::text.json) {
      text = value;
    } else if (key == atlasKeys::charMap.json) {
      charMap = binaryImage(this, loader, child);
      charMapRead = true;
    } else if (key == atlasKeys::itemWidth.json) {
      // Read as floats and cut to whole pixels by textAtlasReaderCell: "23.7" becomes 23.
      itemWidth = valueToFloat(value);
    } else if (key == atlasKeys::itemHeight.json) {
      itemHeight = valueToFloat(value);
    } else if (key == atlasKeys::startChar.json) {
      startCharMap = value;
    }
  });
  if (charMapRead && charMap.type == 0 && !charMap.path.empty()) {
    textAtlasReaderSet(label, text, charMap.path, textAtlasReaderCell(itemWidth), textAtlasReaderCell(itemHeight),
                       startCharMap);
  }
  endSetBasicProperties(widget);
}

// Nested objects are written before the table builder starts: the widget options, the image data,
// then both strings. FlatBuffers cannot create them while a table is open. Without XML or a
// builder, only the widget options are returned.
flatbuffers::Offset<flatbuffers::Table> TextAtlasReader::createOptionsWithFlatBuffers(
    const tinyxml2::XMLElement* objectData, flatbuffers::FlatBufferBuilder* builder) {
  auto widgetOptions = WidgetReader::getInstance()->createOptionsWithFlatBuffers(objectData, builder);
  if (!objectData || !builder) return widgetOptions;
  std::string text = "0123456789", startCharMap;
  int itemWidth = 0, itemHeight = 0;
  if (const char* value = objectData->Attribute(atlasKeys::text.editor)) text = value;
  if (const char* value = objectData->Attribute(atlasKeys::itemWidth.editor)) {
    // Text through textToInt32. An absent attribute keeps 0, which the reading side refuses.
    itemWidth = kite::utils::textToInt32(value);
  }
  if (const char* value = objectData->Attribute(atlasKeys::itemHeight.editor)) {
    itemHeight = kite::utils::textToInt32(value);
  }
  if (const char* value = objectData->Attribute(atlasKeys::startChar.editor)) startCharMap = value;
  // The character map is always a plain file: its "Type" is not read.
  WidgetImage charMap;
  if (const tinyxml2::XMLElement* e = objectData->FirstChildElement(atlasKeys::charMap.editor)) {
    if (const char* value = e->Attribute("Path")) charMap.path = value;
    if (const char* value = e->Attribute("Plist")) charMap.plist = value;
  }
  auto charMapData = writeXmlImage(builder, charMap, false);
  auto textOffset = builder->CreateString(text);
  auto startOffset = builder->CreateString(startCharMap);
  // Fields in the schema order (WidgetReaderParts.h).
  schema::TextAtlasOptionsBuilder table(*builder);
  table.add_itemHeight(itemHeight);
  table.add_itemWidth(itemWidth);
  table.add_startCharMap(startOffset);
  table.add_stringValue(textOffset);
  table.add_charMapFileData(charMapData);
  table.add_widgetOptions(flatbuffers::Offset<schema::WidgetOptions>(widgetOptions.o));
  // The caller gets a generic table offset; setPropsWithFlatBuffers reads it back as
  // TextAtlasOptions.
  return flatbuffers::Offset<flatbuffers::Table>(table.Finish().o);
}

// Nothing is applied without a TextAtlas and a matching table. The atlas is set only for a plain
// file (resource type 0) that availableImage accepts, with the integer cell taken as stored.
void TextAtlasReader::setPropsWithFlatBuffers(kite::Node* node, const flatbuffers::Table* table) {
  TextAtlas* label = readerWidget<TextAtlas>(node, "TextAtlasReader", "options");
  const auto* options = readerOptions<schema::TextAtlasOptions>(label, table, "TextAtlasReader");
  if (!options) return;
  WidgetImage charMap;
  const schema::ResourceData* data = options->charMapFileData();
  if (data && data->resourceType() == 0 && availableImage(data, charMap)) {
    textAtlasReaderSet(label, field::text(options->stringValue()), charMap.path, options->itemWidth(),
                       options->itemHeight(), field::text(options->startCharMap()));
  }
  applyWidgetOptions(label, options);
  // Set after the widget options are applied, so it holds whatever those options set.
  label->ignoreContentAdaptWithSize(true);
}

kite::Node* TextAtlasReader::createNodeWithFlatBuffers(const flatbuffers::Table* options) {
  // The label comes from the shared reader-widget helper, given this reader and the options table.
  return createReaderWidget<TextAtlas>(this, options);
}

}  // namespace kitestudio
