#include "editor-support/studio/CheckBoxReader.h"

#include <tinyxml2.h>

#include <cstring>
#include <new>

#include "editor-support/studio/DictionaryHelper.h"
#include "editor-support/studio/FlatBuffersSerialize.h"
#include "editor-support/studio/KiteLoader.h"
#include "editor-support/studio/ReadingRules.h"
#include "editor-support/studio/StudioLayoutFields.h"
#include "editor-support/studio/WidgetImages.h"
#include "foundation/Log.h"
#include "ui/CheckBox.h"

namespace kitestudio {

namespace {

using kite::ui::AbstractCheckButton;
using TexType = kite::ui::Widget::TextureResType;

// The five images in table order: load call, JSON and binary key, editor
// element, table field.
struct CheckBoxReaderImage {
  void (AbstractCheckButton::*load)(const std::string&, TexType);
  const char* key;
  const char* element;
  const schema::ResourceData* (schema::CheckBoxOptions::*field)() const;
};

const CheckBoxReaderImage checkBoxReaderImages[] = {
    {&AbstractCheckButton::loadTextureBackGround, "backGroundBoxData", "NormalBackFileData",
     &schema::CheckBoxOptions::backGroundBoxData},
    {&AbstractCheckButton::loadTextureBackGroundSelected, "backGroundBoxSelectedData", "PressedBackFileData",
     &schema::CheckBoxOptions::backGroundBoxSelectedData},
    {&AbstractCheckButton::loadTextureFrontCross, "frontCrossData", "NodeNormalFileData",
     &schema::CheckBoxOptions::frontCrossData},
    {&AbstractCheckButton::loadTextureBackGroundDisabled, "backGroundBoxDisabledData", "DisableBackFileData",
     &schema::CheckBoxOptions::backGroundBoxDisabledData},
    {&AbstractCheckButton::loadTextureFrontCrossDisabled, "frontCrossDisabledData", "NodeDisableFileData",
     &schema::CheckBoxOptions::frontCrossDisabledData},
};

kite::ui::CheckBox* checkBoxReaderBox(kite::Node* node, const char* pass) {
  auto* box = dynamic_cast<kite::ui::CheckBox*>(node);
  if (!box) kite::log("CheckBoxReader: %s without a check box", pass);
  return box;
}

void checkBoxReaderLoad(kite::ui::CheckBox* box, const CheckBoxReaderImage& slot, const WidgetImage& image) {
  (box->*slot.load)(image.path, static_cast<TexType>(image.type));
}

}  // namespace

kite::ObjectFactory::TInfo CheckBoxReader::__Type("CheckBoxReader", &CheckBoxReader::createInstance);

void CheckBoxReader::setPropsFromJsonDictionary(kite::ui::Widget* widget, const rapidjson::Value& options) {
  kite::ui::CheckBox* box = checkBoxReaderBox(widget, "JSON pass");
  if (!box) return;
  WidgetReader::setPropsFromJsonDictionary(widget, options);
  DictionaryHelper& dict = *DictionaryHelper::getInstance();
  for (const CheckBoxReaderImage& slot : checkBoxReaderImages) {
    const rapidjson::Value& data = dict.getSubDictionary_json(options, slot.key);
    const int type = dict.getIntValue_json(data, P_ResourceType);
    checkBoxReaderLoad(box, slot, WidgetImage{getResourcePath(data, P_Path, type), std::string(), type});
  }
  setColorPropsFromJsonDictionary(widget, options);
}

void CheckBoxReader::setPropsFromBinary(kite::ui::Widget* widget, KiteLoader* loader, stExpKiteNode* node) {
  kite::ui::CheckBox* box = checkBoxReaderBox(widget, "binary pass");
  if (!box) return;
  beginSetBasicProperties(widget);
  const int count = binaryChildCount(loader, node);
  for (int i = 0; i < count; ++i) {
    stExpKiteNode* child = binaryChild(loader, node, i);
    if (setBasicPropertyFromBinary(widget, loader, child, true)) continue;
    const char* key = binaryName(loader, child);
    for (const CheckBoxReaderImage& slot : checkBoxReaderImages) {
      if (std::strcmp(key, slot.key) == 0) checkBoxReaderLoad(box, slot, binaryImage(this, loader, child));
    }
  }
  endSetBasicProperties(widget);
}

flatbuffers::Offset<flatbuffers::Table> CheckBoxReader::createOptionsWithFlatBuffers(
    const tinyxml2::XMLElement* objectData, flatbuffers::FlatBufferBuilder* builder) {
  auto widgetOptions = WidgetReader::getInstance()->createOptionsWithFlatBuffers(objectData, builder);
  if (!objectData || !builder) return widgetOptions;
  bool selected = false, displayState = true;
  if (const char* v = objectData->Attribute("CheckedState")) selected = std::strcmp(v, "True") == 0;
  if (const char* v = objectData->Attribute("DisplayState")) displayState = std::strcmp(v, "True") == 0;
  WidgetImage images[5];
  for (const tinyxml2::XMLElement* e = objectData->FirstChildElement(); e; e = e->NextSiblingElement()) {
    for (int i = 0; i < 5; ++i) {
      if (std::strcmp(e->Name(), checkBoxReaderImages[i].element) == 0) readXmlImage(e, images[i]);
    }
  }
  flatbuffers::Offset<schema::ResourceData> data[5];
  for (int i = 0; i < 5; ++i) data[i] = writeXmlImage(builder, images[i]);
  auto options = schema::CreateCheckBoxOptions(*builder, flatbuffers::Offset<schema::WidgetOptions>(widgetOptions.o),
                                               data[0], data[1], data[2], data[3], data[4], selected, displayState);
  return flatbuffers::Offset<flatbuffers::Table>(options.o);
}

void CheckBoxReader::setPropsWithFlatBuffers(kite::Node* node, const flatbuffers::Table* table) {
  kite::ui::CheckBox* box = checkBoxReaderBox(node, "options");
  const auto* options = reinterpret_cast<const schema::CheckBoxOptions*>(table);
  if (!box || !options) {
    if (box) kite::log("CheckBoxReader: no check box options");
    return;
  }
  WidgetImage image;
  for (const CheckBoxReaderImage& slot : checkBoxReaderImages) {
    if (availableImage((options->*slot.field)(), image)) checkBoxReaderLoad(box, slot, image);
  }
  box->setSelected(options->selectedState());
  box->setBright(options->displaystate());
  box->setEnabled(options->displaystate());
  WidgetReader::getInstance()->setPropsWithFlatBuffers(box, reinterpret_cast<const flatbuffers::Table*>(options->widgetOptions()));
}

kite::Node* CheckBoxReader::createNodeWithFlatBuffers(const flatbuffers::Table* options) {
  kite::ui::CheckBox* box = kite::ui::CheckBox::create();
  if (!box) return nullptr;
  setPropsWithFlatBuffers(box, options);
  return box;
}

}  // namespace kitestudio
