/*
 * Fills ui::CheckBox widgets from JSON, binary node trees and editor XML packed into
 * CheckBoxOptions. A single table of five image slots drives every pass: each slot pairs a loader
 * method on AbstractCheckButton with its key, its options accessor and its builder adder, so
 * adding an image means adding one row. The XML and flatbuffers passes also carry the selected
 * state and the display state, which the other passes leave alone.
 */
#include "editor-support/studio/CheckBoxReader.h"

#include <tinyxml2.h>

#include <cstring>
#include <new>

#include "editor-support/studio/FlatBuffersSerialize.h"
#include "editor-support/studio/KiteLoader.h"
#include "editor-support/studio/ReadingRules.h"
#include "editor-support/studio/StudioLayoutFields.h"
#include "editor-support/studio/WidgetImages.h"
#include "editor-support/studio/WidgetKeys.h"
#include "editor-support/studio/WidgetReaderParts.h"
#include "foundation/Log.h"
#include "ui/CheckBox.h"

namespace kitestudio {

namespace {

using kite::ui::AbstractCheckButton;
using Options = schema::CheckBoxOptions;
using CheckBoxReaderImage = WidgetImageSlot<AbstractCheckButton, Options>;

namespace boxKeys = keys::checkBox;

// The five images in table order.
const CheckBoxReaderImage checkBoxReaderImages[] = {
    {&AbstractCheckButton::loadTextureBackGround, boxKeys::backGround, &Options::backGroundBoxData,
     &Options::Builder::add_backGroundBoxData},
    {&AbstractCheckButton::loadTextureBackGroundSelected, boxKeys::backGroundSelected,
     &Options::backGroundBoxSelectedData, &Options::Builder::add_backGroundBoxSelectedData},
    {&AbstractCheckButton::loadTextureFrontCross, boxKeys::frontCross, &Options::frontCrossData,
     &Options::Builder::add_frontCrossData},
    {&AbstractCheckButton::loadTextureBackGroundDisabled, boxKeys::backGroundDisabled,
     &Options::backGroundBoxDisabledData, &Options::Builder::add_backGroundBoxDisabledData},
    {&AbstractCheckButton::loadTextureFrontCrossDisabled, boxKeys::frontCrossDisabled, &Options::frontCrossDisabledData,
     &Options::Builder::add_frontCrossDisabledData},
};

}  // namespace

kite::ObjectFactory::TInfo CheckBoxReader::__Type("CheckBoxReader", &CheckBoxReader::createInstance);

void CheckBoxReader::setPropsFromJsonDictionary(kite::ui::Widget* widget, const rapidjson::Value& options) {
  kite::ui::CheckBox* box = readerWidget<kite::ui::CheckBox>(widget, "CheckBoxReader", "JSON pass");
  if (!box) return;
  WidgetReader::setPropsFromJsonDictionary(widget, options);
  // All five slots are loaded in table order from their JSON keys, after the common widget
  // properties and before the colour properties.
  for (const CheckBoxReaderImage& slot : checkBoxReaderImages) slot.load(box, jsonImage(this, options, slot.key.json));
  setColorPropsFromJsonDictionary(widget, options);
}

void CheckBoxReader::setPropsFromBinary(kite::ui::Widget* widget, KiteLoader* loader, stExpKiteNode* node) {
  kite::ui::CheckBox* box = readerWidget<kite::ui::CheckBox>(widget, "CheckBoxReader", "binary pass");
  if (!box) return;
  beginSetBasicProperties(widget);
  // Each key is compared with all five slot keys. The image comes from the child node, so the
  // value text is unused, and a key that matches no slot is ignored.
  walkBinaryNode(widget, loader, node, [&](const std::string& key, const char*, stExpKiteNode* child) {
    for (const CheckBoxReaderImage& slot : checkBoxReaderImages) {
      if (key == slot.key.json) slot.load(box, binaryImage(this, loader, child));
    }
  });
  endSetBasicProperties(widget);
}

flatbuffers::Offset<flatbuffers::Table> CheckBoxReader::createOptionsWithFlatBuffers(
    const tinyxml2::XMLElement* objectData, flatbuffers::FlatBufferBuilder* builder) {
  auto widgetOptions = WidgetReader::getInstance()->createOptionsWithFlatBuffers(objectData, builder);
  // With no element or no builder, only the common widget options come back.
  if (!objectData || !builder) return widgetOptions;
  bool selected = false, displayState = true;
  // Only the exact text "True" counts. A missing selected attribute gives false, and a missing
  // display attribute gives true.
  if (const char* v = objectData->Attribute(boxKeys::selected.editor)) selected = std::strcmp(v, "True") == 0;
  if (const char* v = objectData->Attribute(keys::state::display.editor)) displayState = std::strcmp(v, "True") == 0;
  // Image tables are written before the builder opens, because flatbuffers cannot create objects
  // while a table is under construction.
  const auto images = writeXmlImages(objectData, builder, checkBoxReaderImages);
  // Fields in the schema order (WidgetReaderParts.h).
  Options::Builder table(*builder);
  addXmlImages(table, checkBoxReaderImages, images);
  table.add_widgetOptions(flatbuffers::Offset<schema::WidgetOptions>(widgetOptions.o));
  table.add_displaystate(displayState);
  table.add_selectedState(selected);
  return flatbuffers::Offset<flatbuffers::Table>(table.Finish().o);
}

void CheckBoxReader::setPropsWithFlatBuffers(kite::Node* node, const flatbuffers::Table* table) {
  kite::ui::CheckBox* box = readerWidget<kite::ui::CheckBox>(node, "CheckBoxReader", "options");
  const auto* options = readerOptions<schema::CheckBoxOptions>(box, table, "CheckBoxReader");
  if (!options) return;
  for (const CheckBoxReaderImage& slot : checkBoxReaderImages) slot.loadAvailable(box, options);
  box->setSelected(options->selectedState());
  // The display state sets both brightness and whether the box takes input.
  box->setBright(options->displaystate());
  box->setEnabled(options->displaystate());
  // The common widget options are applied last, after the images and states.
  applyWidgetOptions(box, options);
}

kite::Node* CheckBoxReader::createNodeWithFlatBuffers(const flatbuffers::Table* options) {
  return createReaderWidget<kite::ui::CheckBox>(this, options);
}

}  // namespace kitestudio
