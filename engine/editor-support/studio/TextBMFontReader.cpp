/*
 * Loads bitmap-font labels from four layout sources: a JSON dictionary, a binary node tree read
 * key by key, an editor XML element turned into a TextBMFontOptions flatbuffer table, and that
 * table applied back onto a label. Each setter first checks that the target is a TextBMFont and
 * stops if it is not. Shared widget properties go through the WidgetReader base, and the reader's
 * own keys are handled around that call. In every pass a font is applied only when its resource
 * type is 0, meaning a plain file.
 */
#include "editor-support/studio/TextBMFontReader.h"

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
#include "foundation/FileUtils.h"
#include "foundation/Log.h"
#include "foundation/Vec2.h"
#include "text/FontAtlasCache.h"
#include "ui/TextBMFont.h"

namespace kitestudio {

namespace {

using kite::ui::TextBMFont;
namespace fontKeys = keys::textBMFont;

}  // namespace

// Registers the reader with the object factory under the name "TextBMFontReader", so a lookup by
// that name reaches createInstance.
kite::ObjectFactory::TInfo TextBMFontReader::__Type("TextBMFontReader", &TextBMFontReader::createInstance);

void TextBMFontReader::setPropsFromJsonDictionary(kite::ui::Widget* widget, const rapidjson::Value& options) {
  TextBMFont* label = readerWidget<TextBMFont>(widget, "TextBMFontReader", "JSON pass");
  if (!label) return;
  WidgetReader::setPropsFromJsonDictionary(widget, options);
  DictionaryHelper& dict = *DictionaryHelper::getInstance();
  // The font is a sub-dictionary of its own; its path and resource type are read from it, not from
  // the top-level options.
  const rapidjson::Value& data = dict.getSubDictionary_json(options, fontKeys::font.json);
  const std::string path = dict.getStringValue_json(data, P_Path, "");
  // Without a path there is no font (the folder alone names no file).
  if (dict.getIntValue_json(data, P_ResourceType) == 0 && !path.empty()) {
    GUIReader* gui = GUIReader::getInstance();
    // The path is relative to the layout's directory. For example, directory "ui/" and path
    // "a.fnt" give "ui/a.fnt". When there is no GUIReader, the path is used as it stands.
    label->setFntFile((gui ? gui->getFilePath() : std::string()) + path);
  }
  // A missing text key gives the label "Text Label".
  label->setString(dict.getStringValue_json(options, fontKeys::text.json, "Text Label"));
  // Colour properties are applied after the base pass and the font, so they are the last word on
  // colour.
  setColorPropsFromJsonDictionary(widget, options);
}

void TextBMFontReader::setPropsFromBinary(kite::ui::Widget* widget, KiteLoader* loader, stExpKiteNode* node) {
  TextBMFont* label = readerWidget<TextBMFont>(widget, "TextBMFontReader", "binary pass");
  if (!label) return;
  // beginSetBasicProperties and endSetBasicProperties bracket the walk, so the label's own keys
  // are applied between them.
  beginSetBasicProperties(widget);
  // The callback runs for each child key. Keys other than the font and the text are ignored here.
  walkBinaryNode(widget, loader, node, [&](const std::string& key, const char*, stExpKiteNode* child) {
    if (key == fontKeys::font.json) {
      const WidgetImage font = binaryImage(this, loader, child);
      if (font.type == 0) label->setFntFile(font.path);
    } else if (key == fontKeys::text.json) {
      label->setString(binaryValue(loader, child));
    }
  });
  endSetBasicProperties(widget);
}

flatbuffers::Offset<flatbuffers::Table> TextBMFontReader::createOptionsWithFlatBuffers(
    const tinyxml2::XMLElement* objectData, flatbuffers::FlatBufferBuilder* builder) {
  // The base widget options are built before the null check. With a null element or builder,
  // whatever the base produced is returned unchanged.
  auto widgetOptions = WidgetReader::getInstance()->createOptionsWithFlatBuffers(objectData, builder);
  if (!objectData || !builder) return widgetOptions;
  // This default is used only when the editor gives no text attribute.
  std::string text = "Fnt Text Label";
  if (const char* value = objectData->Attribute(fontKeys::text.editor)) text = value;
  // The font is always a plain file: its "Type" is not read.
  WidgetImage font;
  if (const tinyxml2::XMLElement* e = objectData->FirstChildElement(fontKeys::font.editor)) {
    if (const char* value = e->Attribute("Path")) font.path = value;
    if (const char* value = e->Attribute("Plist")) font.plist = value;
  }
  auto fontData = writeXmlImage(builder, font, false);
  // Strings and nested tables are created before TextBMFontOptionsBuilder starts, because
  // FlatBuffers does not allow creating objects while a table is being built.
  auto textOffset = builder->CreateString(text);
  // Fields in the schema order (WidgetReaderParts.h).
  schema::TextBMFontOptionsBuilder table(*builder);
  table.add_text(textOffset);
  table.add_fileNameData(fontData);
  table.add_widgetOptions(flatbuffers::Offset<schema::WidgetOptions>(widgetOptions.o));
  return flatbuffers::Offset<flatbuffers::Table>(table.Finish().o);
}

void TextBMFontReader::setPropsWithFlatBuffers(kite::Node* node, const flatbuffers::Table* table) {
  TextBMFont* label = readerWidget<TextBMFont>(node, "TextBMFontReader", "options");
  const auto* options = readerOptions<schema::TextBMFontOptions>(label, table, "TextBMFontReader");
  if (!options) return;
  const schema::ResourceData* font = options->fileNameData();
  const std::string path = font ? field::text(font->path()) : std::string();
  // All four tests must pass before a font is applied: resource data present, type 0, a non-empty
  // path, and an existing file. Otherwise the label keeps its current font.
  if (font && font->resourceType() == 0 && !path.empty() && kite::FileUtils::getInstance()->isFileExist(path)) {
    // Only a test that the font builds: the label takes its own reference
    // and this one is given back, so the atlas goes with its last label.
    if (kite::FontAtlas* atlas = kite::FontAtlasCache::getFontAtlasFNT(path, kite::Vec2::ZERO)) {
      label->setFntFile(path);
      kite::FontAtlasCache::releaseFontAtlas(atlas);
    }
  }
  label->setString(field::text(options->text()));
  applyWidgetOptions(label, options);
  // Runs after applyWidgetOptions, so the label sizes itself from its rendered text instead of
  // keeping a size from the table.
  label->ignoreContentAdaptWithSize(true);
}

kite::Node* TextBMFontReader::createNodeWithFlatBuffers(const flatbuffers::Table* options) {
  return createReaderWidget<TextBMFont>(this, options);
}

}  // namespace kitestudio
