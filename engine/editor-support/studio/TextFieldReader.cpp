/*
 * Loads text-input fields from the same four layout sources. Every font size goes through a helper
 * that lets kite::utils::fontSizeFromFile accept or reject it; a rejected size leaves the field's
 * current one. The JSON and table passes set the maximum length and the password mask only when
 * their switches are on. The binary pass applies each key on its own as it arrives. The XML pass
 * collects attributes into local defaults and writes a TextFieldOptions table, and the table pass
 * applies that table, then fixes the field's size from the widget options.
 */
#include "editor-support/studio/TextFieldReader.h"

#include <tinyxml2.h>

#include <cstring>
#include <string>

#include "editor-support/studio/DictionaryHelper.h"
#include "editor-support/studio/GUIReader.h"
#include "editor-support/studio/KiteLoader.h"
#include "editor-support/studio/ReadingRules.h"
#include "editor-support/studio/StudioLayoutFields.h"
#include "editor-support/studio/WidgetKeys.h"
#include "editor-support/studio/TextReader.h"
#include "editor-support/studio/WidgetImages.h"
#include "editor-support/studio/WidgetReaderParts.h"
#include "foundation/FileUtils.h"
#include "foundation/Log.h"
#include "foundation/Utils.h"
#include "text/Label.h"
#include "ui/TextField.h"

namespace kitestudio {

namespace {

using kite::ui::TextField;
namespace fieldKeys = keys::textField;
namespace labelKeys = keys::label;

// Font sizes from files stay within the engine's bound; a refused one keeps
// the field's size.
void textFieldReaderFontSize(TextField* input, double size) {
  float checked = 0;
  // The accepted size arrives as a float and is truncated on the cast: 17.9 becomes 17.
  if (kite::utils::fontSizeFromFile(size, "TextFieldReader fontSize", &checked)) {
    input->setFontSize(static_cast<int>(checked));
  }
}

}  // namespace

kite::ObjectFactory::TInfo TextFieldReader::__Type("TextFieldReader", &TextFieldReader::createInstance);

void TextFieldReader::setPropsFromJsonDictionary(kite::ui::Widget* widget, const rapidjson::Value& options) {
  TextField* input = readerWidget<TextField>(widget, "TextFieldReader", "JSON pass");
  if (!input) return;
  WidgetReader::setPropsFromJsonDictionary(widget, options);
  DictionaryHelper& dict = *DictionaryHelper::getInstance();
  // Only a key that is present changes the place-holder; when the key is absent, the field keeps
  // its own.
  if (dict.checkObjectExist_json(options, fieldKeys::placeHolder.json)) {
    input->setPlaceHolder(dict.getStringValue_json(options, fieldKeys::placeHolder.json, "input words here"));
  }
  input->setString(dict.getStringValue_json(options, fieldKeys::text.json, "Text Tield"));
  // The size is read as an int with 20 as the default, then passed to the helper as a double.
  textFieldReaderFontSize(input, dict.getIntValue_json(options, labelKeys::fontSize.json, 20));
  GUIReader* gui = GUIReader::getInstance();
  // fontInDirectory returns the directory-joined path when that file exists; otherwise it returns
  // the bare font name, which then names a system font.
  input->setFontName(TextReader::fontInDirectory(gui ? gui->getFilePath() : std::string(),
                                                 dict.getStringValue_json(options, labelKeys::fontName.json, "")));
  // The touch size is set only when both the width and the height are present. If only one is
  // present, the touch size is left unchanged.
  if (dict.checkObjectExist_json(options, fieldKeys::touchWidth.json) &&
      dict.checkObjectExist_json(options, fieldKeys::touchHeight.json)) {
    input->setTouchSize(kite::Size(dict.getFloatValue_json(options, fieldKeys::touchWidth.json),
                                   dict.getFloatValue_json(options, fieldKeys::touchHeight.json)));
  }
  const bool maxLengthEnabled = dict.getBooleanValue_json(options, fieldKeys::maxLengthEnabled.json);
  input->setMaxLengthEnabled(maxLengthEnabled);
  // The maximum length is read only when the switch is on, with 10 as its default.
  if (maxLengthEnabled) input->setMaxLength(dict.getIntValue_json(options, fieldKeys::maxLength.json, 10));
  const bool passwordEnabled = dict.getBooleanValue_json(options, fieldKeys::password.json);
  input->setPasswordEnabled(passwordEnabled);
  if (passwordEnabled) {
    // When password mode is on and no style is given, the mask is "*".
    input->setPasswordStyleText(dict.getStringValue_json(options, fieldKeys::passwordStyle.json, "*"));
  }
  setColorPropsFromJsonDictionary(widget, options);
}

void TextFieldReader::setPropsFromBinary(kite::ui::Widget* widget, KiteLoader* loader, stExpKiteNode* node) {
  TextField* input = readerWidget<TextField>(widget, "TextFieldReader", "binary pass");
  if (!input) return;
  beginSetBasicProperties(widget);
  // Touch width and height are separate keys. Each one keeps the other dimension from the current
  // touch size, so either order gives the same result. The font name here is used as given, with
  // no directory lookup. The maximum length is set whether or not its switch is on.
  walkBinaryNode(widget, loader, node, [&](const std::string& key, const char* value, stExpKiteNode*) {
    if (key == fieldKeys::placeHolder.json) input->setPlaceHolder(value);
    else if (key == fieldKeys::text.json) input->setString(value);
    else if (key == labelKeys::fontSize.json) textFieldReaderFontSize(input, valueToInt(value));
    else if (key == labelKeys::fontName.json) input->setFontName(value);
    else if (key == fieldKeys::touchWidth.json)
      input->setTouchSize(kite::Size(valueToFloat(value), input->getTouchSize().height));
    else if (key == fieldKeys::touchHeight.json)
      input->setTouchSize(kite::Size(input->getTouchSize().width, valueToFloat(value)));
    else if (key == fieldKeys::maxLengthEnabled.json) input->setMaxLengthEnabled(valueToBool(value));
    else if (key == fieldKeys::maxLength.json) input->setMaxLength(valueToInt(value));
    else if (key == fieldKeys::password.json) input->setPasswordEnabled(valueToBool(value));
    else if (key == fieldKeys::passwordStyle.json) input->setPasswordStyleText(value);
  });
  endSetBasicProperties(widget);
}

flatbuffers::Offset<flatbuffers::Table> TextFieldReader::createOptionsWithFlatBuffers(
    const tinyxml2::XMLElement* objectData, flatbuffers::FlatBufferBuilder* builder) {
  // As in the other readers, the base options come first; with a null element or builder, they are
  // returned as they are.
  auto widgetOptions = WidgetReader::getInstance()->createOptionsWithFlatBuffers(objectData, builder);
  if (!objectData || !builder) return widgetOptions;
  // Each default stands until a matching attribute replaces it: place-holder "Text Field", empty
  // text and font name, mask "*", size 20, and length 10.
  std::string placeHolder = "Text Field", text, fontName, passwordStyleText = "*";
  int fontSize = 20, maxLength = 10;
  bool maxLengthEnabled = false, passwordEnabled = false, isCustomSize = false;
  // Only the exact string "True" counts as true; "true" or "1" leave the flag false.
  const auto isTrue = [](const char* value) { return std::strcmp(value, "True") == 0; };
  for (const tinyxml2::XMLAttribute* a = objectData->FirstAttribute(); a; a = a->Next()) {
    const std::string name = a->Name();
    const char* value = a->Value();
    if (name == fieldKeys::placeHolder.editor) placeHolder = value;
    else if (name == fieldKeys::text.editor) text = value;
    else if (name == labelKeys::fontName.editor) fontName = value;
    else if (name == fieldKeys::passwordStyle.editor) passwordStyleText = value;
    else if (name == labelKeys::fontSize.editor) fontSize = kite::utils::textToInt32(value);
    else if (name == fieldKeys::maxLength.editor) maxLength = kite::utils::textToInt32(value);
    else if (name == fieldKeys::maxLengthEnabled.editor) maxLengthEnabled = isTrue(value);
    else if (name == fieldKeys::password.editor) passwordEnabled = isTrue(value);
    else if (name == labelKeys::customSize.editor) isCustomSize = isTrue(value);
  }
  // The font file is always a plain file: its "Type" is not read.
  WidgetImage font;
  if (const tinyxml2::XMLElement* e = objectData->FirstChildElement(labelKeys::fontResource.editor)) {
    if (const char* value = e->Attribute("Path")) font.path = value;
    if (const char* value = e->Attribute("Plist")) font.plist = value;
  }
  // The font resource is written even when no element was found. In that case its path and plist
  // are empty.
  auto fontData = writeXmlImage(builder, font, false);
  // All strings are created before the table builder opens, for the same FlatBuffers rule noted
  // above.
  auto fontNameOffset = builder->CreateString(fontName);
  auto textOffset = builder->CreateString(text);
  auto placeHolderOffset = builder->CreateString(placeHolder);
  auto passwordOffset = builder->CreateString(passwordStyleText);
  // Fields in the schema order (WidgetReaderParts.h). The editor gives no text
  // area: its width and height stay 0.
  schema::TextFieldOptionsBuilder table(*builder);
  table.add_areaHeight(0);
  table.add_areaWidth(0);
  table.add_maxLength(maxLength);
  table.add_passwordStyleText(passwordOffset);
  table.add_placeHolder(placeHolderOffset);
  table.add_text(textOffset);
  table.add_fontSize(fontSize);
  table.add_fontName(fontNameOffset);
  table.add_fontResource(fontData);
  table.add_widgetOptions(flatbuffers::Offset<schema::WidgetOptions>(widgetOptions.o));
  // The boolean fields are added last, after every wider field.
  table.add_isCustomSize(isCustomSize);
  table.add_maxLengthEnabled(maxLengthEnabled);
  table.add_passwordEnabled(passwordEnabled);
  return flatbuffers::Offset<flatbuffers::Table>(table.Finish().o);
}

void TextFieldReader::setPropsWithFlatBuffers(kite::Node* node, const flatbuffers::Table* table) {
  TextField* input = readerWidget<TextField>(node, "TextFieldReader", "options");
  const auto* options = readerOptions<schema::TextFieldOptions>(input, table, "TextFieldReader");
  if (!options) return;
  input->setPlaceHolder(field::text(options->placeHolder()));
  input->setString(field::text(options->text()));
  textFieldReaderFontSize(input, options->fontSize());
  input->setFontName(field::text(options->fontName()));
  input->setMaxLengthEnabled(options->maxLengthEnabled());
  // Unlike the binary pass, the length is applied only when its switch is on.
  if (options->maxLengthEnabled()) input->setMaxLength(options->maxLength());
  input->setPasswordEnabled(options->passwordEnabled());
  // An absent mask is the empty text.
  if (options->passwordEnabled()) input->setPasswordStyleText(field::text(options->passwordStyleText()).c_str());
  const std::string path = options->fontResource() ? field::text(options->fontResource()->path()) : std::string();
  if (!path.empty() && kite::FileUtils::getInstance()->isFileExist(path)) input->setFontName(path);

  // Common widget options are applied after the field's own properties.
  applyWidgetOptions(input, options);
  input->setUnifySizeEnabled(false);
  // Unify-size and content adaptation are both turned off, so the field keeps the explicit size
  // set at the end rather than fitting its text.
  input->ignoreContentAdaptWithSize(false);
  // The renderer may not be a Label; when it is, lines are allowed to break at any character
  // instead of only at spaces.
  if (auto* renderer = dynamic_cast<kite::Label*>(input->getVirtualRenderer())) {
    renderer->setLineBreakWithoutSpace(true);
  }
  const auto* widgetOptions = options->widgetOptions();
  // This must come after applyWidgetOptions and the adaptation switch so that nothing later
  // overrides it. With no widget options, field::size is given a null pointer.
  input->setContentSize(field::size(widgetOptions ? widgetOptions->size() : nullptr));
}

kite::Node* TextFieldReader::createNodeWithFlatBuffers(const flatbuffers::Table* options) {
  return createReaderWidget<TextField>(this, options);
}

}  // namespace kitestudio
