/*
 * Applies slider settings to a slider from the JSON dictionary, the binary node tree and the flat
 * options table, and writes that table from the editor's XML. The five image slots in the table
 * below tie each texture loader to its key, its table getter and its builder adder, so every form
 * walks the same list. Each pass checks the node type first and stops on a mismatch. The percent
 * is applied only after the images and the other properties.
 */
#include "editor-support/studio/SliderReader.h"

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
#include "ui/Slider.h"

namespace kitestudio {

namespace {

using kite::ui::Slider;
using Options = schema::SliderOptions;
using SliderReaderImage = WidgetImageSlot<Slider, Options>;
namespace sliderKeys = keys::slider;

// The five images in the order every form loads and writes them.
const SliderReaderImage sliderReaderImages[] = {
    {&Slider::loadBarTexture, sliderKeys::bar, &Options::barFileNameData, &Options::Builder::add_barFileNameData},
    {&Slider::loadSlidBallTextureNormal, sliderKeys::ballNormal, &Options::ballNormalData,
     &Options::Builder::add_ballNormalData},
    {&Slider::loadSlidBallTexturePressed, sliderKeys::ballPressed, &Options::ballPressedData,
     &Options::Builder::add_ballPressedData},
    {&Slider::loadSlidBallTextureDisabled, sliderKeys::ballDisabled, &Options::ballDisabledData,
     &Options::Builder::add_ballDisabledData},
    {&Slider::loadProgressBarTexture, sliderKeys::progressBar, &Options::progressBarData,
     &Options::Builder::add_progressBarData},
};

}  // namespace

kite::ObjectFactory::TInfo SliderReader::__Type("SliderReader", &SliderReader::createInstance);

// The type check comes before the base widget properties, so a node of another type is left
// untouched.
void SliderReader::setPropsFromJsonDictionary(kite::ui::Widget* widget, const rapidjson::Value& options) {
  Slider* slider = readerWidget<Slider>(widget, "SliderReader", "JSON pass");
  if (!slider) return;
  WidgetReader::setPropsFromJsonDictionary(widget, options);
  DictionaryHelper& dict = *DictionaryHelper::getInstance();
  const bool scale9 = dict.getBooleanValue_json(options, sliderKeys::scale9.json);
  slider->setScale9Enabled(scale9);
  slider->setPercent(dict.getIntValue_json(options, sliderKeys::percent.json));
  // A missing length falls back to 290.
  const float barLength = dict.getFloatValue_json(options, sliderKeys::length.json, 290);
  const SliderReaderImage& bar = sliderReaderImages[0];
  bar.load(slider, jsonImage(this, options, bar.key.json));
  // The bar texture is loaded first so that the nine-slice width goes onto the loaded bar. The
  // width is applied only with nine-slice on, and the height stays the bar's own.
  if (scale9) slider->setContentSize(kite::Size(barLength, slider->getContentSize().height));
  for (const SliderReaderImage& slot : sliderReaderImages) {
    // The remaining four images are loaded in table order, skipping the bar already loaded.
    if (&slot != &bar) slot.load(slider, jsonImage(this, options, slot.key.json));
  }
  setColorPropsFromJsonDictionary(widget, options);
}

void SliderReader::setPropsFromBinary(kite::ui::Widget* widget, KiteLoader* loader, stExpKiteNode* node) {
  Slider* slider = readerWidget<Slider>(widget, "SliderReader", "binary pass");
  if (!slider) return;
  beginSetBasicProperties(widget);
  // Starts from the slider's current percent, so a tree with no percent entry keeps it.
  int percent = slider->getPercent();
  // With nine-slice on and no length entry, the width becomes 0.
  float barLength = 0;
  walkBinaryNode(widget, loader, node, [&](const std::string& key, const char* value, stExpKiteNode* child) {
    if (key == sliderKeys::scale9.json) {
      slider->setScale9Enabled(valueToBool(value));
    } else if (key == sliderKeys::percent.json) {
      percent = valueToInt(value);
    } else if (key == sliderKeys::length.json) {
      barLength = valueToFloat(value);
    } else {
      for (const SliderReaderImage& slot : sliderReaderImages) {
        // Any other key that names an image loads that slot. Keys matching nothing are ignored.
        if (key == slot.key.json) slot.load(slider, binaryImage(this, loader, child));
      }
    }
  });
  // Reads the flag back from the slider, so the last scale9 entry decides.
  if (slider->isScale9Enabled()) slider->setContentSize(kite::Size(barLength, slider->getContentSize().height));
  slider->setPercent(percent);
  endSetBasicProperties(widget);
}

flatbuffers::Offset<flatbuffers::Table> SliderReader::createOptionsWithFlatBuffers(
    const tinyxml2::XMLElement* objectData, flatbuffers::FlatBufferBuilder* builder) {
  // The base widget options are built before the slider table opens, as the builder requires. They
  // are also what is returned when there is no element or builder.
  auto widgetOptions = WidgetReader::getInstance()->createOptionsWithFlatBuffers(objectData, builder);
  if (!objectData || !builder) return widgetOptions;
  int percent = 0;
  bool displayState = true;
  // Without the attribute the percent stays 0. With "20" it becomes 20.
  if (const char* value = objectData->Attribute(sliderKeys::percent.editor)) percent = kite::utils::textToInt32(value);
  if (const char* value = objectData->Attribute(keys::state::display.editor)) {
    // Only the exact text "True" keeps the slider shown. Any other value makes it false, and a
    // missing attribute leaves it true.
    displayState = std::strcmp(value, "True") == 0;
  }
  // Image tables are created here, before the slider table opens.
  const auto images = writeXmlImages(objectData, builder, sliderReaderImages);
  // Fields in the schema order (WidgetReaderParts.h). A percent of 0 differs
  // from the table default (50), so it is written.
  Options::Builder table(*builder);
  table.add_percent(percent);
  addXmlImages(table, sliderReaderImages, images);
  table.add_widgetOptions(flatbuffers::Offset<schema::WidgetOptions>(widgetOptions.o));
  table.add_displaystate(displayState);
  return flatbuffers::Offset<flatbuffers::Table>(table.Finish().o);
}

void SliderReader::setPropsWithFlatBuffers(kite::Node* node, const flatbuffers::Table* table) {
  Slider* slider = readerWidget<Slider>(node, "SliderReader", "options");
  // Returns null, ending the pass, when there are no usable options.
  const auto* options = readerOptions<schema::SliderOptions>(slider, table, "SliderReader");
  if (!options) return;
  const int percent = options->percent();
  // Slots whose data is missing from the table are skipped.
  for (const SliderReaderImage& slot : sliderReaderImages) slot.loadAvailable(slider, options);
  slider->setBright(options->displaystate());
  // The one display flag drives both brightness and the enabled state.
  slider->setEnabled(options->displaystate());
  applyWidgetOptions(slider, options);
  // The percent is set last, after the images and the widget options.
  slider->setPercent(percent);
}

kite::Node* SliderReader::createNodeWithFlatBuffers(const flatbuffers::Table* options) {
  return createReaderWidget<Slider>(this, options);
}

}  // namespace kitestudio
