#include "editor-support/studio/ImageViewReader.h"

#include <tinyxml2.h>

#include <new>

#include "editor-support/studio/DictionaryHelper.h"
#include "editor-support/studio/FlatBuffersSerialize.h"
#include "editor-support/studio/KiteLoader.h"
#include "editor-support/studio/ReadingRules.h"
#include "editor-support/studio/StudioLayoutFields.h"
#include "editor-support/studio/WidgetImages.h"
#include "foundation/Log.h"
#include "ui/ImageView.h"

namespace kitestudio {

namespace {

using TexType = kite::ui::Widget::TextureResType;

kite::ui::ImageView* imageViewReaderView(kite::Node* node, const char* pass) {
  auto* view = dynamic_cast<kite::ui::ImageView*>(node);
  if (!view) kite::log("ImageViewReader: %s without an image view", pass);
  return view;
}

}  // namespace

kite::ObjectFactory::TInfo ImageViewReader::__Type("ImageViewReader", &ImageViewReader::createInstance);

void ImageViewReader::setPropsFromJsonDictionary(kite::ui::Widget* widget, const rapidjson::Value& options) {
  kite::ui::ImageView* view = imageViewReaderView(widget, "JSON pass");
  if (!view) return;
  WidgetReader::setPropsFromJsonDictionary(widget, options);
  DictionaryHelper& dict = *DictionaryHelper::getInstance();
  const rapidjson::Value& data = dict.getSubDictionary_json(options, "fileNameData");
  const int type = dict.getIntValue_json(data, P_ResourceType);
  const char* path = dict.getStringValue_json(data, P_Path);
  if (path && *path) view->loadTexture(getResourcePath(data, P_Path, type), static_cast<TexType>(type));

  const bool scale9 = dict.getBooleanValue_json(options, "scale9Enable");
  view->setScale9Enabled(scale9);
  if (scale9) {
    view->setContentSize(kite::Size(dict.getFloatValue_json(options, "scale9Width", 80),
                                    dict.getFloatValue_json(options, "scale9Height", 80)));
    view->setCapInsets(kite::Rect(
        dict.getFloatValue_json(options, "capInsetsX"), dict.getFloatValue_json(options, "capInsetsY"),
        dict.getFloatValue_json(options, "capInsetsWidth", 1), dict.getFloatValue_json(options, "capInsetsHeight", 1)));
  }
  setColorPropsFromJsonDictionary(widget, options);
}

void ImageViewReader::setPropsFromBinary(kite::ui::Widget* widget, KiteLoader* loader, stExpKiteNode* node) {
  kite::ui::ImageView* view = imageViewReaderView(widget, "binary pass");
  if (!view) return;
  WidgetReader::setPropsFromBinary(widget, loader, node);

  beginSetBasicProperties(widget);
  kite::Rect capInsets(0, 0, 0, 0);
  const int count = binaryChildCount(loader, node);
  for (int i = 0; i < count; ++i) {
    stExpKiteNode* child = binaryChild(loader, node, i);
    if (setBasicPropertyFromBinary(widget, loader, child, true)) continue;
    const std::string key = binaryName(loader, child);
    const char* value = binaryValue(loader, child);
    if (key == "scale9Enable") {
      view->setScale9Enabled(valueToBool(value));
    } else if (key == "fileNameData") {
      const WidgetImage image = binaryImage(this, loader, child);
      view->loadTexture(image.path, static_cast<TexType>(image.type));
    } else if (key == "scale9Width") {
      view->setContentSize(kite::Size(valueToFloat(value), view->getContentSize().height));
    } else if (key == "scale9Height") {
      view->setContentSize(kite::Size(view->getContentSize().width, valueToFloat(value)));
    } else if (key == "capInsetsX") {
      capInsets.origin.x = valueToFloat(value);
    } else if (key == "capInsetsY") {
      capInsets.origin.y = valueToFloat(value);
    } else if (key == "capInsetsWidth") {
      capInsets.size.width = valueToFloat(value);
    } else if (key == "capInsetsHeight") {
      capInsets.size.height = valueToFloat(value);
    }
  }
  if (view->isScale9Enabled()) view->setCapInsets(capInsets);
  endSetBasicProperties(widget);
}

flatbuffers::Offset<flatbuffers::Table> ImageViewReader::createOptionsWithFlatBuffers(
    const tinyxml2::XMLElement* objectData, flatbuffers::FlatBufferBuilder* builder) {
  auto widgetOptions = WidgetReader::getInstance()->createOptionsWithFlatBuffers(objectData, builder);
  if (!objectData || !builder) return widgetOptions;
  XmlNineSlice nineSlice;
  for (const tinyxml2::XMLAttribute* a = objectData->FirstAttribute(); a; a = a->Next()) {
    nineSlice.readAttribute(a->Name(), a->Value());
  }
  WidgetImage file;
  for (const tinyxml2::XMLElement* e = objectData->FirstChildElement(); e; e = e->NextSiblingElement()) {
    const std::string name = e->Name();
    if (name == "Size") nineSlice.readSize(e);
    else if (name == "FileData") readXmlImage(e, file);
  }
  auto fileData = writeXmlImage(builder, file);
  const schema::CapInsets capInsets(nineSlice.capX, nineSlice.capY, nineSlice.capWidth, nineSlice.capHeight);
  const schema::FlatSize scale9Size(nineSlice.width, nineSlice.height);
  auto options = schema::CreateImageViewOptions(*builder, flatbuffers::Offset<schema::WidgetOptions>(widgetOptions.o),
                                                fileData, &capInsets, &scale9Size, nineSlice.enabled);
  return flatbuffers::Offset<flatbuffers::Table>(options.o);
}

void ImageViewReader::setPropsWithFlatBuffers(kite::Node* node, const flatbuffers::Table* table) {
  kite::ui::ImageView* view = imageViewReaderView(node, "options");
  const auto* options = reinterpret_cast<const schema::ImageViewOptions*>(table);
  if (!view || !options) {
    if (view) kite::log("ImageViewReader: no image view options");
    return;
  }
  WidgetImage image;
  if (availableImage(options->fileNameData(), image)) view->loadTexture(image.path, static_cast<TexType>(image.type));
  const bool scale9 = options->scale9Enabled();
  view->setScale9Enabled(scale9);
  WidgetReader::getInstance()->setPropsWithFlatBuffers(view, reinterpret_cast<const flatbuffers::Table*>(options->widgetOptions()));
  if (scale9) {
    view->setUnifySizeEnabled(false);
    view->ignoreContentAdaptWithSize(false);
    view->setContentSize(field::size(options->scale9Size()));
    view->setCapInsets(field::capInsets(options->capInsets()));
  } else if (options->widgetOptions()) {
    view->setContentSize(field::size(options->widgetOptions()->size()));
  }
}

kite::Node* ImageViewReader::createNodeWithFlatBuffers(const flatbuffers::Table* options) {
  kite::ui::ImageView* view = kite::ui::ImageView::create();
  if (!view) return nullptr;
  setPropsWithFlatBuffers(view, options);
  return view;
}

}  // namespace kitestudio
