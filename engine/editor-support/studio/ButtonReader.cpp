/*
 * Fills ui::Button widgets from three inputs: a JSON dictionary, a binary node tree walked key by
 * key, and an editor XML element that is first packed into a ButtonOptions flatbuffers table and
 * later applied to a created button. Each pass uses the common WidgetReader properties and then
 * sets the three state textures, nine-slice insets and size, title text, colour, font size and
 * name. The flatbuffers pass also applies a font resource, the title's outline and shadow, and the
 * display state. The anonymous-namespace helpers turn XML text into bytes, booleans and colours,
 * and route every font size through the engine's check.
 */
#include "editor-support/studio/ButtonReader.h"

#include <tinyxml2.h>

#include <cstdlib>
#include <cstring>
#include <new>

#include "editor-support/studio/DictionaryHelper.h"
#include "editor-support/studio/FlatBuffersSerialize.h"
#include "editor-support/studio/KiteLoader.h"
#include "editor-support/studio/ReadingRules.h"
#include "editor-support/studio/StudioLayoutFields.h"
#include "editor-support/studio/WidgetImages.h"
#include "editor-support/studio/WidgetKeys.h"
#include "editor-support/studio/WidgetReaderParts.h"
#include "foundation/FileUtils.h"
#include "foundation/Log.h"
#include "foundation/Utils.h"
#include "text/Label.h"
#include "ui/Button.h"

namespace kitestudio {

namespace {

using TexType = kite::ui::Widget::TextureResType;
namespace buttonKeys = keys::button;
namespace labelKeys = keys::label;
namespace nineSliceKeys = keys::nineSlice;

// Font sizes from files stay within the engine's bound; a refused one keeps
// the button's size.
void buttonReaderFontSize(kite::ui::Button* button, double size) {
  float checked = 0;
  // Only a size that the check accepts and writes to checked reaches the button.
  if (kite::utils::fontSizeFromFile(size, "ButtonReader", &checked)) button->setTitleFontSize(checked);
}

// Null and any spelling other than exactly "True", such as "true", read as false.
bool buttonReaderIsTrue(const char* value) { return value && std::strcmp(value, "True") == 0; }

// The integer is narrowed to 8 bits, so out-of-range text wraps: 300 becomes 44 and -1 becomes
// 255.
uint8_t buttonReaderByte(const char* value) { return static_cast<uint8_t>(kite::utils::textToInt32(value)); }

schema::Color buttonReaderColor(const tinyxml2::XMLElement* e, const schema::Color& start, bool withAlpha) {
  // Each channel starts from the given colour, so a missing attribute keeps its old value. Alpha
  // is read only when withAlpha is set, and the title colour call passes false, so its alpha stays
  // 255.
  uint8_t a = start.a(), r = start.r(), g = start.g(), b = start.b();
  if (withAlpha) {
    if (const char* v = e->Attribute(keys::editorColor::a)) a = buttonReaderByte(v);
  }
  if (const char* v = e->Attribute(keys::editorColor::r)) r = buttonReaderByte(v);
  if (const char* v = e->Attribute(keys::editorColor::g)) g = buttonReaderByte(v);
  if (const char* v = e->Attribute(keys::editorColor::b)) b = buttonReaderByte(v);
  return schema::Color(a, r, g, b);
}

}  // namespace

kite::ObjectFactory::TInfo ButtonReader::__Type("ButtonReader", &ButtonReader::createInstance);

void ButtonReader::setPropsFromJsonDictionary(kite::ui::Widget* widget, const rapidjson::Value& options) {
  // A widget that is not a Button ends the pass before anything is set.
  kite::ui::Button* button = readerWidget<kite::ui::Button>(widget, "ButtonReader", "JSON pass");
  if (!button) return;
  WidgetReader::setPropsFromJsonDictionary(widget, options);
  DictionaryHelper& dict = *DictionaryHelper::getInstance();
  // The same flag decides below whether cap insets and the nine-slice size are read at all.
  const bool scale9 = dict.getBooleanValue_json(options, nineSliceKeys::enabled.json);
  button->setScale9Enabled(scale9);

  const WidgetImage normal = jsonImage(this, options, buttonKeys::normal.json);
  button->loadTextureNormal(normal.path, static_cast<TexType>(normal.type));
  const WidgetImage pressed = jsonImage(this, options, buttonKeys::pressed.json);
  button->loadTexturePressed(pressed.path, static_cast<TexType>(pressed.type));
  const WidgetImage disabled = jsonImage(this, options, buttonKeys::disabled.json);
  button->loadTextureDisabled(disabled.path, static_cast<TexType>(disabled.type));

  if (scale9) {
    button->setCapInsets(jsonCapInsets(options, 0));
    // The size is set only when both width and height keys exist; either one alone leaves the
    // content size as it was.
    if (dict.checkObjectExist_json(options, nineSliceKeys::width.json) &&
        dict.checkObjectExist_json(options, nineSliceKeys::height.json)) {
      button->setContentSize(kite::Size(dict.getFloatValue_json(options, nineSliceKeys::width.json),
                                        dict.getFloatValue_json(options, nineSliceKeys::height.json)));
    }
  }
  if (dict.checkObjectExist_json(options, buttonKeys::text.json)) {
    if (const char* text = dict.getStringValue_json(options, buttonKeys::text.json)) button->setTitleText(text);
  }
  // Each title channel missing from the dictionary defaults to 255, so an absent colour gives
  // white.
  auto channel = [&](const WidgetKey& key) {
    return static_cast<uint8_t>(dict.getIntValue_json(options, key.json, 255));
  };
  const WidgetColorKey& titleColor = buttonKeys::textColor;
  button->setTitleColor(kite::Color3B(channel(titleColor.r), channel(titleColor.g), channel(titleColor.b)));
  // A missing size falls back to 14, and a missing font name falls back to an empty string.
  buttonReaderFontSize(button, dict.getIntValue_json(options, labelKeys::fontSize.json, 14));
  button->setTitleFontName(dict.getStringValue_json(options, labelKeys::fontName.json, ""));
  setColorPropsFromJsonDictionary(widget, options);
}

void ButtonReader::setPropsFromBinary(kite::ui::Widget* widget, KiteLoader* loader, stExpKiteNode* node) {
  kite::ui::Button* button = readerWidget<kite::ui::Button>(widget, "ButtonReader", "binary pass");
  if (!button) return;
  WidgetReader::setPropsFromBinary(widget, loader, node);

  beginSetBasicProperties(widget);
  kite::Rect capInsets(0, 0, 0, 0);
  // Keys may arrive in any order, so the cap insets, the nine-slice size and the title channels
  // are collected during the walk and applied once after it. Textures, text and font are set as
  // each key arrives.
  float scale9Width = 0, scale9Height = 0;
  uint8_t titleR = 255, titleG = 255, titleB = 255;
  walkBinaryNode(widget, loader, node, [&](const std::string& key, const char* value, stExpKiteNode* child) {
    if (key == nineSliceKeys::enabled.json) {
      button->setScale9Enabled(valueToBool(value));
    } else if (key == buttonKeys::normal.json) {
      const WidgetImage image = binaryImage(this, loader, child);
      button->loadTextureNormal(image.path, static_cast<TexType>(image.type));
    } else if (key == buttonKeys::pressed.json) {
      const WidgetImage image = binaryImage(this, loader, child);
      button->loadTexturePressed(image.path, static_cast<TexType>(image.type));
    } else if (key == buttonKeys::disabled.json) {
      const WidgetImage image = binaryImage(this, loader, child);
      button->loadTextureDisabled(image.path, static_cast<TexType>(image.type));
    } else if (key == buttonKeys::text.json) {
      button->setTitleText(value);
    } else if (binaryCapInset(key, value, capInsets)) {
    } else if (key == nineSliceKeys::width.json) {
      scale9Width = valueToFloat(value);
    } else if (key == nineSliceKeys::height.json) {
      scale9Height = valueToFloat(value);
    } else if (key == buttonKeys::textColor.r.json) {
      titleR = static_cast<uint8_t>(valueToInt(value));
    } else if (key == buttonKeys::textColor.g.json) {
      titleG = static_cast<uint8_t>(valueToInt(value));
    } else if (key == buttonKeys::textColor.b.json) {
      titleB = static_cast<uint8_t>(valueToInt(value));
    } else if (key == labelKeys::fontSize.json) {
      buttonReaderFontSize(button, valueToFloat(value));
    } else if (key == labelKeys::fontName.json) {
      button->setTitleFontName(value);
    }
  });
  endSetBasicProperties(widget);
  // Insets and size apply only if nine-slice is on after the walk; without a nine-slice key, the
  // button's earlier setting decides. A missing width or height key sets that side to 0.
  if (button->isScale9Enabled()) {
    button->setCapInsets(capInsets);
    button->setContentSize(kite::Size(scale9Width, scale9Height));
  }
  // Channels not present in the node stay 255.
  button->setTitleColor(kite::Color3B(titleR, titleG, titleB));
}

flatbuffers::Offset<flatbuffers::Table> ButtonReader::createOptionsWithFlatBuffers(
    const tinyxml2::XMLElement* objectData, flatbuffers::FlatBufferBuilder* builder) {
  auto widgetOptions = WidgetReader::getInstance()->createOptionsWithFlatBuffers(objectData, builder);
  // With no element or no builder, only the common widget options are returned, not a button
  // table.
  if (!objectData || !builder) return widgetOptions;

  XmlNineSlice nineSlice;
  XmlLabelEffects effects;
  bool displayState = true;
  std::string text, fontName;
  // These are the values written when the XML says nothing: font size 14, opaque white text and a
  // display state of true.
  int fontSize = 14;
  schema::Color textColor(255, 255, 255, 255);
  WidgetImage normal, pressed, disabled, font;

  for (const tinyxml2::XMLAttribute* a = objectData->FirstAttribute(); a; a = a->Next()) {
    const std::string name = a->Name();
    const char* value = a->Value();
    // Nine-slice and label-effect attributes are taken by their helpers first. The rest are
    // matched by editor key name, and unknown attributes are ignored.
    if (nineSlice.readAttribute(a->Name(), value) || effects.readAttribute(name, value)) continue;
    if (name == buttonKeys::text.editor) text = value;
    else if (name == labelKeys::fontSize.editor) fontSize = kite::utils::textToInt32(value);
    else if (name == labelKeys::fontName.editor) fontName = value;
    else if (name == keys::state::display.editor) displayState = buttonReaderIsTrue(value);
  }
  for (const tinyxml2::XMLElement* e = objectData->FirstChildElement(); e; e = e->NextSiblingElement()) {
    const std::string name = e->Name();
    // Effect elements are consumed first; other child elements are matched by name, and unmatched
    // ones are skipped.
    if (effects.readElement(e)) continue;
    if (name == nineSliceKeys::width.within) {
      nineSlice.readSize(e);
    } else if (name == buttonKeys::textColor.r.within) {
      // The colour element is found by the red key's "within" name; its r, g and b attributes
      // replace the white default.
      textColor = buttonReaderColor(e, textColor, false);
    } else if (name == buttonKeys::normal.editor) {
      readXmlImage(e, normal);
    } else if (name == buttonKeys::pressed.editor) {
      readXmlImage(e, pressed);
    } else if (name == buttonKeys::disabled.editor) {
      readXmlImage(e, disabled);
    } else if (name == labelKeys::fontResource.editor) {
      readXmlImage(e, font);
    }
  }

  // All strings and image tables are created before ButtonOptionsBuilder starts, because
  // flatbuffers cannot create nested objects while a table is under construction.
  auto normalData = writeXmlImage(builder, normal);
  auto pressedData = writeXmlImage(builder, pressed);
  auto disabledData = writeXmlImage(builder, disabled);
  auto fontData = writeXmlImage(builder, font, false);
  auto textOffset = builder->CreateString(text);
  auto fontNameOffset = builder->CreateString(fontName);
  const schema::CapInsets capInsets(nineSlice.capX, nineSlice.capY, nineSlice.capWidth, nineSlice.capHeight);
  const schema::FlatSize scale9Size(nineSlice.width, nineSlice.height);
  // Fields in the schema order (WidgetReaderParts.h).
  schema::ButtonOptionsBuilder table(*builder);
  effects.addWideFields(table);
  table.add_scale9Size(&scale9Size);
  table.add_capInsets(&capInsets);
  table.add_textColor(&textColor);
  table.add_fontSize(fontSize);
  table.add_fontName(fontNameOffset);
  table.add_text(textOffset);
  table.add_fontResource(fontData);
  table.add_disabledData(disabledData);
  table.add_pressedData(pressedData);
  table.add_normalData(normalData);
  table.add_widgetOptions(flatbuffers::Offset<schema::WidgetOptions>(widgetOptions.o));
  effects.addByteFields(table);
  table.add_displaystate(displayState);
  table.add_scale9Enabled(nineSlice.enabled);
  return flatbuffers::Offset<flatbuffers::Table>(table.Finish().o);
}

void ButtonReader::setPropsWithFlatBuffers(kite::Node* node, const flatbuffers::Table* table) {
  kite::ui::Button* button = readerWidget<kite::ui::Button>(node, "ButtonReader", "options");
  const auto* options = readerOptions<schema::ButtonOptions>(button, table, "ButtonReader");
  // Null options end the pass before any property is touched.
  if (!options) return;
  const bool scale9 = options->scale9Enabled();
  button->setScale9Enabled(scale9);
  WidgetImage image;
  // The image variable is reused across slots; each state loads only when availableImage accepts
  // its data, so a state without data keeps the button's current texture.
  if (availableImage(options->normalData(), image)) button->loadTextureNormal(image.path, static_cast<TexType>(image.type));
  if (availableImage(options->pressedData(), image)) button->loadTexturePressed(image.path, static_cast<TexType>(image.type));
  if (availableImage(options->disabledData(), image)) button->loadTextureDisabled(image.path, static_cast<TexType>(image.type));

  button->setTitleText(field::text(options->text()));
  const kite::Color4B textColor = field::color(options->textColor());
  button->setTitleColor(kite::Color3B(textColor.r, textColor.g, textColor.b));
  buttonReaderFontSize(button, options->fontSize());
  button->setTitleFontName(field::text(options->fontName()));
  // A font resource overrides the font name only when its path is non-empty and the file exists;
  // otherwise the name set just above stays.
  if (const schema::ResourceData* font = options->fontResource()) {
    const std::string path = field::text(font->path());
    if (!path.empty() && kite::FileUtils::getInstance()->isFileExist(path)) button->setTitleFontName(path);
  }
  // The display state drives both brightness and input, so false leaves the button neither bright
  // nor enabled.
  button->setBright(options->displaystate());
  button->setEnabled(options->displaystate());

  kite::Label* title = button->getTitleRenderer();
  // Outline and shadow each need the title renderer, their enable flag and a stored colour. The
  // shadow offset is passed as a size built from the X and Y offsets.
  if (title && options->outlineEnabled() && options->outlineColor()) {
    title->enableOutline(field::color(options->outlineColor()), options->outlineSize());
  }
  if (title && options->shadowEnabled() && options->shadowColor()) {
    title->enableShadow(field::color(options->shadowColor()),
                        kite::Size(options->shadowOffsetX(), options->shadowOffsetY()), options->shadowBlurRadius());
  }

  auto* widgetOptions = reinterpret_cast<const flatbuffers::Table*>(options->widgetOptions());
  // Common widget options come after the button's own options, and the size step below runs after
  // them, so the final content size is decided there.
  WidgetReader::getInstance()->setPropsWithFlatBuffers(button, widgetOptions);
  // In nine-slice mode, unify size and content adapting are turned off before the insets and the
  // nine-slice size are set. Otherwise the widget options' size is applied directly when those
  // options are present.
  if (scale9) {
    button->setUnifySizeEnabled(false);
    button->ignoreContentAdaptWithSize(false);
    button->setCapInsets(field::capInsets(options->capInsets()));
    button->setContentSize(field::size(options->scale9Size()));
  } else if (options->widgetOptions()) {
    button->setContentSize(field::size(options->widgetOptions()->size()));
  }
  // Brightness is set again last, so the display state is the final value applied after the widget
  // options.
  button->setBright(options->displaystate());
}

kite::Node* ButtonReader::createNodeWithFlatBuffers(const flatbuffers::Table* options) {
  return createReaderWidget<kite::ui::Button>(this, options);
}

}  // namespace kitestudio
