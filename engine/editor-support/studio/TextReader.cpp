/*
 * Loads text labels (ui::Text) from four layout sources and provides fontInDirectory, which
 * TextFieldReader also uses. The JSON and binary passes resolve font names against GUIReader's
 * directory. The XML pass gathers attributes and child elements, hands the ones XmlLabelEffects
 * recognizes over to it, and writes a TextOptions table. The table pass applies that table. During
 * it, the node colour is kept across the base widget pass, and the widget colour is given to the
 * text instead.
 */
#include "editor-support/studio/TextReader.h"

#include <tinyxml2.h>

#include <cstring>
#include <new>
#include <string>

#include "editor-support/studio/DictionaryHelper.h"
#include "editor-support/studio/GUIReader.h"
#include "editor-support/studio/KiteLoader.h"
#include "editor-support/studio/ReadingRules.h"
#include "editor-support/studio/StudioLayoutFields.h"
#include "editor-support/studio/WidgetKeys.h"
#include "foundation/FileUtils.h"
#include "foundation/Log.h"
#include "foundation/Utils.h"
#include "ui/Text.h"

namespace kitestudio {

namespace {

namespace textKeys = keys::text;
namespace labelKeys = keys::label;

void textReaderSetFontSize(kite::ui::Text* label, double size, const char* source) {
  float checked = 0;
  // A size rejected by fontSizeFromFile leaves the label's current font size. The source string
  // names the caller in that check.
  if (kite::utils::fontSizeFromFile(size, source, &checked)) label->setFontSize(checked);
}

std::string textReaderDirectory() {
  GUIReader* gui = GUIReader::getInstance();
  // Returns empty when there is no GUIReader, so the joined path is just the font name.
  return gui ? gui->getFilePath() : std::string();
}

kite::ui::Text* textReaderLabel(kite::Ref* object, const char* pass) {
  // Logs which pass received a non-Text object, then returns null so the caller can stop.
  auto* label = dynamic_cast<kite::ui::Text*>(object);
  if (!label) kite::log("TextReader: %s without a text label", pass);
  return label;
}

}  // namespace

// Registers the reader with the object factory under the name "TextReader".
kite::ObjectFactory::TInfo TextReader::__Type("TextReader", &TextReader::createInstance);

// Example: with directory "ui/" and fontName "Arial.ttf", the result is "ui/Arial.ttf" if that
// file exists, and "Arial.ttf" otherwise. An empty name is returned without a file check, because
// the join would be only the directory.
std::string TextReader::fontInDirectory(const std::string& directory, const std::string& fontName) {
  const std::string joined = directory + fontName;
  if (!fontName.empty() && kite::FileUtils::getInstance()->isFileExist(joined)) return joined;
  return fontName;
}

void TextReader::setPropsFromJsonDictionary(kite::ui::Widget* widget, const rapidjson::Value& options) {
  // The base pass runs before the type check, so a widget that is not a Text still gets its common
  // properties before this reader stops.
  WidgetReader::setPropsFromJsonDictionary(widget, options);
  kite::ui::Text* label = textReaderLabel(widget, "JSON pass");
  if (!label) return;
  const std::string directory = textReaderDirectory();
  DictionaryHelper& dict = *DictionaryHelper::getInstance();
  label->setTouchScaleChangeEnabled(dict.getBooleanValue_json(options, textKeys::touchScale.json));
  label->setString(dict.getStringValue_json(options, textKeys::text.json, "Text Label"));
  textReaderSetFontSize(label, dict.getIntValue_json(options, labelKeys::fontSize.json, 20), "TextReader fontSize");
  label->setFontName(fontInDirectory(directory, dict.getStringValue_json(options, labelKeys::fontName.json, "")));
  // The text area needs both width and height; one key alone leaves the area unchanged.
  if (dict.checkObjectExist_json(options, textKeys::areaWidth.json) &&
      dict.checkObjectExist_json(options, textKeys::areaHeight.json)) {
    label->setTextAreaSize(kite::Size(dict.getFloatValue_json(options, textKeys::areaWidth.json),
                                      dict.getFloatValue_json(options, textKeys::areaHeight.json)));
  }
  if (dict.checkObjectExist_json(options, textKeys::hAlignment.json)) {
    // The stored int is cast straight to the alignment enum with no range check.
    label->setTextHorizontalAlignment(
        static_cast<kite::TextHAlignment>(dict.getIntValue_json(options, textKeys::hAlignment.json)));
  }
  if (dict.checkObjectExist_json(options, textKeys::vAlignment.json)) {
    label->setTextVerticalAlignment(
        static_cast<kite::TextVAlignment>(dict.getIntValue_json(options, textKeys::vAlignment.json)));
  }
  setColorPropsFromJsonDictionary(widget, options);
}

void TextReader::setPropsFromBinary(kite::ui::Widget* widget, KiteLoader* loader, stExpKiteNode* node) {
  kite::ui::Text* label = textReaderLabel(widget, "binary pass");
  if (!label) return;
  beginSetBasicProperties(widget);
  const std::string directory = textReaderDirectory();
  const int count = binaryChildCount(loader, node);
  for (int i = 0; i < count; ++i) {
    stExpKiteNode* child = binaryChild(loader, node, i);
    // A child that setBasicPropertyFromBinary consumes is skipped. Every other child is matched
    // against the label's own keys.
    if (setBasicPropertyFromBinary(widget, loader, child, true)) continue;
    const std::string key = binaryName(loader, child);
    const char* value = binaryValue(loader, child);
    if (key == textKeys::touchScale.json) label->setTouchScaleChangeEnabled(valueToBool(value));
    else if (key == textKeys::text.json) label->setString(value);
    else if (key == labelKeys::fontSize.json) textReaderSetFontSize(label, valueToInt(value), "TextReader fontSize");
    else if (key == labelKeys::fontName.json) label->setFontName(fontInDirectory(directory, value));
    else if (key == textKeys::areaWidth.json)
      label->setTextAreaSize(kite::Size(valueToFloat(value), label->getTextAreaSize().height));
    else if (key == textKeys::areaHeight.json)
      label->setTextAreaSize(kite::Size(label->getTextAreaSize().width, valueToFloat(value)));
    else if (key == textKeys::hAlignment.json)
      label->setTextHorizontalAlignment(static_cast<kite::TextHAlignment>(valueToInt(value)));
    else if (key == textKeys::vAlignment.json)
      label->setTextVerticalAlignment(static_cast<kite::TextVAlignment>(valueToInt(value)));
  }
  endSetBasicProperties(widget);
}

flatbuffers::Offset<flatbuffers::Table> TextReader::createOptionsWithFlatBuffers(
    const tinyxml2::XMLElement* objectData, flatbuffers::FlatBufferBuilder* builder) {
  // Here the null check comes before the base call, so null input returns an empty offset and no
  // base options are written.
  if (!objectData || !builder) return flatbuffers::Offset<flatbuffers::Table>();
  auto widgetOptions = WidgetReader::createOptionsWithFlatBuffers(objectData, builder);

  // XmlLabelEffects takes the attributes and child elements it recognizes (its read calls return
  // true), and the loops below skip those. It then writes its own fields into the table in two
  // groups.
  XmlLabelEffects effects;
  bool touchScaleEnabled = false, isCustomSize = false;
  std::string text = "Text Label", fontName, path, plist;
  int fontSize = 20, areaWidth = 0, areaHeight = 0, hAlignment = 0, vAlignment = 0;
  const auto isTrue = [](const char* value) { return std::strcmp(value, "True") == 0; };
  for (const tinyxml2::XMLAttribute* a = objectData->FirstAttribute(); a; a = a->Next()) {
    const std::string name = a->Name();
    const char* value = a->Value();
    if (effects.readAttribute(name, value)) continue;
    if (name == textKeys::touchScale.editor) touchScaleEnabled = isTrue(value);
    else if (name == textKeys::text.editor) text = value;
    else if (name == labelKeys::fontSize.editor) fontSize = kite::utils::textToInt32(value);
    else if (name == labelKeys::fontName.editor) fontName = value;
    else if (name == textKeys::areaWidth.editor) areaWidth = kite::utils::textToInt32(value);
    else if (name == textKeys::areaHeight.editor) areaHeight = kite::utils::textToInt32(value);
    else if (name == textKeys::hAlignment.editor) {
      // Unrecognized alignment strings keep 0. For example, "HT_Center" gives 1 and "VT_Bottom"
      // gives 2.
      if (std::strcmp(value, "HT_Left") == 0) hAlignment = 0;
      else if (std::strcmp(value, "HT_Center") == 0) hAlignment = 1;
      else if (std::strcmp(value, "HT_Right") == 0) hAlignment = 2;
    } else if (name == textKeys::vAlignment.editor) {
      if (std::strcmp(value, "VT_Top") == 0) vAlignment = 0;
      else if (std::strcmp(value, "VT_Center") == 0) vAlignment = 1;
      else if (std::strcmp(value, "VT_Bottom") == 0) vAlignment = 2;
    } else if (name == labelKeys::customSize.editor) isCustomSize = isTrue(value);
  }

  for (const tinyxml2::XMLElement* child = objectData->FirstChildElement(); child;
       child = child->NextSiblingElement()) {
    if (effects.readElement(child)) continue;
    if (std::string(child->Name()) == labelKeys::fontResource.editor) {
      if (const char* value = child->Attribute("Path")) path = value;
      if (const char* value = child->Attribute("Plist")) plist = value;
    }
  }

  auto pathOffset = builder->CreateString(path);
  auto plistOffset = builder->CreateString(plist);
  // The resource type is always written as 0, a plain file, whatever the element says.
  auto resource = schema::CreateResourceData(*builder, pathOffset, plistOffset, 0);
  auto fontNameOffset = builder->CreateString(fontName);
  auto textOffset = builder->CreateString(text);
  // Fields in the schema order (WidgetReaderParts.h).
  schema::TextOptionsBuilder table(*builder);
  // Wide effect fields come first and byte-sized ones after the widget options, following the
  // schema order noted above.
  effects.addWideFields(table);
  table.add_vAlignment(vAlignment);
  table.add_hAlignment(hAlignment);
  table.add_areaHeight(areaHeight);
  table.add_areaWidth(areaWidth);
  table.add_text(textOffset);
  table.add_fontSize(fontSize);
  table.add_fontName(fontNameOffset);
  table.add_fontResource(resource);
  table.add_widgetOptions(flatbuffers::Offset<schema::WidgetOptions>(widgetOptions.o));
  effects.addByteFields(table);
  table.add_isCustomSize(isCustomSize);
  table.add_touchScaleEnable(touchScaleEnabled);
  return flatbuffers::Offset<flatbuffers::Table>(table.Finish().o);
}

void TextReader::setPropsWithFlatBuffers(kite::Node* node, const flatbuffers::Table* table) {
  kite::ui::Text* label = textReaderLabel(node, "options");
  // A null table gives null options, and the pass then returns before touching the label.
  const auto* options = reinterpret_cast<const schema::TextOptions*>(table);
  if (!label || !options) return;
  label->setTouchScaleChangeEnabled(options->touchScaleEnable());
  textReaderSetFontSize(label, options->fontSize(), "TextReader fontSize");
  const kite::Size area(static_cast<float>(options->areaWidth()), static_cast<float>(options->areaHeight()));
  // A zero area leaves the label's area alone. Only both sides being zero counts, so 200 by 0 is
  // still applied.
  if (!area.equals(kite::Size::ZERO)) label->setTextAreaSize(area);

  const std::string path = options->fontResource() ? field::text(options->fontResource()->path()) : std::string();
  // An existing font file from the resource wins; otherwise the stored font name is used.
  if (!path.empty() && kite::FileUtils::getInstance()->isFileExist(path)) label->setFontName(path);
  else label->setFontName(field::text(options->fontName()));

  label->setTextHorizontalAlignment(static_cast<kite::TextHAlignment>(options->hAlignment()));
  label->setTextVerticalAlignment(static_cast<kite::TextVAlignment>(options->vAlignment()));
  // Outline and shadow are enabled only when both their flag and their colour are present.
  if (options->outlineEnabled() && options->outlineColor()) {
    label->enableOutline(field::color(options->outlineColor()), options->outlineSize());
  }
  if (options->shadowEnabled() && options->shadowColor()) {
    label->enableShadow(field::color(options->shadowColor()),
                        kite::Size(options->shadowOffsetX(), options->shadowOffsetY()), options->shadowBlurRadius());
  }
  // The text is set after the font and effects are configured.
  label->setString(field::text(options->text()));

  // The base pass may change the node colour. It is saved before the pass and restored after, and
  // the widget colour is given to the text colour instead.
  const kite::Color3B nodeColor = label->getColor();
  const auto* widgetOptions = options->widgetOptions();
  WidgetReader::setPropsWithFlatBuffers(label, reinterpret_cast<const flatbuffers::Table*>(widgetOptions));
  label->setColor(nodeColor);
  label->setTextColor(field::color(widgetOptions ? widgetOptions->color() : nullptr));

  label->setUnifySizeEnabled(false);
  // If isCustomSize is false, the label adapts to its text. If it is true, adaptation is off and
  // the content size comes from the widget options.
  label->ignoreContentAdaptWithSize(!options->isCustomSize());
  if (!label->isIgnoreContentAdaptWithSize() && widgetOptions) {
    label->setContentSize(field::size(widgetOptions->size()));
  }
}

kite::Node* TextReader::createNodeWithFlatBuffers(const flatbuffers::Table* options) {
  kite::ui::Text* label = kite::ui::Text::create();
  // A failed create returns null before any options are applied.
  if (!label) return nullptr;
  setPropsWithFlatBuffers(label, options);
  return label;
}

}  // namespace kitestudio
