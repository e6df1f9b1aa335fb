/*
 * Reads image-view properties from three sources: a JSON dictionary, the binary document walked
 * through KiteLoader, and editor XML written into a FlatBuffers ImageViewOptions table.
 * setPropsWithFlatBuffers later applies that table to a node made by createNodeWithFlatBuffers.
 * Each pass first checks that the target is an ImageView and runs the WidgetReader pass for the
 * shared widget fields. It then loads the texture and, when nine-slicing is on, sets the size and
 * the cap insets.
 */
#include "editor-support/studio/ImageViewReader.h"

#include <tinyxml2.h>

#include <new>

#include "editor-support/studio/DictionaryHelper.h"
#include "editor-support/studio/FlatBuffersSerialize.h"
#include "editor-support/studio/KiteLoader.h"
#include "editor-support/studio/ReadingRules.h"
#include "editor-support/studio/StudioLayoutFields.h"
#include "editor-support/studio/WidgetImages.h"
#include "editor-support/studio/WidgetKeys.h"
#include "editor-support/studio/WidgetReaderParts.h"
#include "foundation/Log.h"
#include "ui/ImageView.h"

namespace kitestudio {

namespace {

using TexType = kite::ui::Widget::TextureResType;
namespace nineSliceKeys = keys::nineSlice;
namespace imageKeys = keys::imageView;

}  // namespace

// Registers the reader with the object factory under its class name; the factory builds it through
// createInstance.
kite::ObjectFactory::TInfo ImageViewReader::__Type("ImageViewReader", &ImageViewReader::createInstance);

void ImageViewReader::setPropsFromJsonDictionary(kite::ui::Widget* widget, const rapidjson::Value& options) {
  kite::ui::ImageView* view = readerWidget<kite::ui::ImageView>(widget, "ImageViewReader", "JSON pass");
  if (!view) return;
  // The shared widget fields are read only after the type check passes, so a widget of the wrong
  // type gets no properties at all.
  WidgetReader::setPropsFromJsonDictionary(widget, options);
  DictionaryHelper& dict = *DictionaryHelper::getInstance();
  const rapidjson::Value& data = dict.getSubDictionary_json(options, imageKeys::file.json);
  const int type = dict.getIntValue_json(data, P_ResourceType);
  const char* path = dict.getStringValue_json(data, P_Path);
  // An absent or empty path leaves the current texture as it is. The resource type comes from the
  // same sub-dictionary and is used both for the path lookup and for the load.
  if (path && *path) view->loadTexture(getResourcePath(data, P_Path, type), static_cast<TexType>(type));

  const bool scale9 = dict.getBooleanValue_json(options, nineSliceKeys::enabled.json);
  view->setScale9Enabled(scale9);
  if (scale9) {
    // A nine-sliced view with no stored size gets 80 by 80.
    view->setContentSize(kite::Size(dict.getFloatValue_json(options, nineSliceKeys::width.json, 80),
                                    dict.getFloatValue_json(options, nineSliceKeys::height.json, 80)));
    view->setCapInsets(jsonCapInsets(options, 1));
  }
  setColorPropsFromJsonDictionary(widget, options);
}

void ImageViewReader::setPropsFromBinary(kite::ui::Widget* widget, KiteLoader* loader, stExpKiteNode* node) {
  kite::ui::ImageView* view = readerWidget<kite::ui::ImageView>(widget, "ImageViewReader", "binary pass");
  if (!view) return;
  WidgetReader::setPropsFromBinary(widget, loader, node);

  beginSetBasicProperties(widget);
  kite::Rect capInsets(0, 0, 0, 0);
  // Keys arrive in document order, so the cap insets are only gathered here. They are set once
  // after the walk, when the final scale9 flag is known.
  walkBinaryNode(widget, loader, node, [&](const std::string& key, const char* value, stExpKiteNode* child) {
    if (key == nineSliceKeys::enabled.json) {
      view->setScale9Enabled(valueToBool(value));
    } else if (key == imageKeys::file.json) {
      const WidgetImage image = binaryImage(this, loader, child);
      view->loadTexture(image.path, static_cast<TexType>(image.type));
    } else if (key == nineSliceKeys::width.json) {
      // Width and height come as separate keys, so each one keeps the other dimension at its
      // current value.
      view->setContentSize(kite::Size(valueToFloat(value), view->getContentSize().height));
    } else if (key == nineSliceKeys::height.json) {
      view->setContentSize(kite::Size(view->getContentSize().width, valueToFloat(value)));
    } else if (binaryCapInset(key, value, capInsets)) {
    }
  });
  if (view->isScale9Enabled()) view->setCapInsets(capInsets);
  endSetBasicProperties(widget);
}

// Every string and sub-table is written before ImageViewOptionsBuilder starts, because FlatBuffers
// does not allow building nested objects while a table is open. The widget options are written
// first, then the image data.
flatbuffers::Offset<flatbuffers::Table> ImageViewReader::createOptionsWithFlatBuffers(
    const tinyxml2::XMLElement* objectData, flatbuffers::FlatBufferBuilder* builder) {
  auto widgetOptions = WidgetReader::getInstance()->createOptionsWithFlatBuffers(objectData, builder);
  // With no element or no builder, only the base widget options are returned, not an image-view
  // table.
  if (!objectData || !builder) return widgetOptions;
  XmlNineSlice nineSlice;
  for (const tinyxml2::XMLAttribute* a = objectData->FirstAttribute(); a; a = a->Next()) {
    nineSlice.readAttribute(a->Name(), a->Value());
  }
  WidgetImage file;
  for (const tinyxml2::XMLElement* e = objectData->FirstChildElement(); e; e = e->NextSiblingElement()) {
    const std::string name = e->Name();
    // The nine-slice size comes from a child element; the flag and the cap insets come from
    // attributes of the element itself.
    if (name == nineSliceKeys::width.within) nineSlice.readSize(e);
    else if (name == imageKeys::file.editor) readXmlImage(e, file);
  }
  auto fileData = writeXmlImage(builder, file);
  // Cap insets and size are structs stored inline in the table, so they are added by address
  // rather than as offsets.
  const schema::CapInsets capInsets(nineSlice.capX, nineSlice.capY, nineSlice.capWidth, nineSlice.capHeight);
  const schema::FlatSize scale9Size(nineSlice.width, nineSlice.height);
  // Fields in the schema order (WidgetReaderParts.h).
  schema::ImageViewOptionsBuilder table(*builder);
  table.add_scale9Size(&scale9Size);
  table.add_capInsets(&capInsets);
  table.add_fileNameData(fileData);
  table.add_widgetOptions(flatbuffers::Offset<schema::WidgetOptions>(widgetOptions.o));
  table.add_scale9Enabled(nineSlice.enabled);
  return flatbuffers::Offset<flatbuffers::Table>(table.Finish().o);
}

void ImageViewReader::setPropsWithFlatBuffers(kite::Node* node, const flatbuffers::Table* table) {
  kite::ui::ImageView* view = readerWidget<kite::ui::ImageView>(node, "ImageViewReader", "options");
  const auto* options = readerOptions<schema::ImageViewOptions>(view, table, "ImageViewReader");
  if (!options) return;
  WidgetImage image;
  // The texture is loaded only when availableImage accepts the image data; otherwise the view
  // keeps its current texture.
  if (availableImage(options->fileNameData(), image)) view->loadTexture(image.path, static_cast<TexType>(image.type));
  const bool scale9 = options->scale9Enabled();
  view->setScale9Enabled(scale9);
  // Widget options are applied before the nine-slice size, so with scale9 on, scale9Size replaces
  // the widget size.
  applyWidgetOptions(view, options);
  if (scale9) {
    // Unified sizing and content adaptation are turned off, so the nine-slice size set next is
    // kept instead of following the texture.
    view->setUnifySizeEnabled(false);
    view->ignoreContentAdaptWithSize(false);
    view->setContentSize(field::size(options->scale9Size()));
    view->setCapInsets(field::capInsets(options->capInsets()));
  } else if (options->widgetOptions()) {
    view->setContentSize(field::size(options->widgetOptions()->size()));
  }
}

kite::Node* ImageViewReader::createNodeWithFlatBuffers(const flatbuffers::Table* options) {
  return createReaderWidget<kite::ui::ImageView>(this, options);
}

}  // namespace kitestudio
