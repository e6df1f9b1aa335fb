// Image resources of the image widget readers, in the three forms that carry
// them: an editor XML file-data element, a ResourceData table and a binary
// JSON image node.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <flatbuffers/flatbuffers.h>
#include <rapidjson/document.h>

#include "editor-support/studio/StudioLayoutFields.h"
#include "editor-support/studio/WidgetKeys.h"
#include "ui/Widget.h"

namespace tinyxml2 {
class XMLElement;
}

namespace kitestudio {

class KiteLoader;
class WidgetReader;
struct stExpKiteNode;

namespace schema {
struct ResourceData;
}

struct WidgetImage {
  std::string path;
  std::string plist;
  int type = 0;
};

// The nine-slice settings of an editor XML element: "Scale9Enable" = "True",
// the cap insets from "Scale9OriginX/Y" and "Scale9Width/Height", and the size
// of a "Size" child read only while nine-slice is on.
struct XmlNineSlice {
  bool enabled = false;
  float capX = 0, capY = 0, capWidth = 0, capHeight = 0;
  float width = 0, height = 0;
  // True when `name` was one of the four cap-inset attributes or the flag.
  bool readAttribute(const char* name, const char* value);
  void readSize(const tinyxml2::XMLElement* size);
};

// The outline and shadow of a widget that draws a label (a text, a button's
// title) in an editor XML element, from the editor's defaults: its
// attributes and its two colour elements. The options tables of both kinds
// take them as the same named fields.
struct XmlLabelEffects {
  bool outline = false, shadow = false;
  int outlineSize = 1, shadowBlurRadius = 0;
  float shadowOffsetX = 2, shadowOffsetY = -2;
  schema::Color outlineColor{255, 0, 0, 0}, shadowColor{255, 0, 0, 0};
  // True when `name` was one of the effects' attributes.
  bool readAttribute(const std::string& name, const char* value);
  // True when the element was one of the two colours.
  bool readElement(const tinyxml2::XMLElement* element);
  // The four-byte fields, then the one-byte ones, in the schema order.
  template <class Builder>
  void addWideFields(Builder& table) const {
    table.add_shadowBlurRadius(shadowBlurRadius);
    table.add_shadowOffsetY(shadowOffsetY);
    table.add_shadowOffsetX(shadowOffsetX);
    table.add_shadowColor(&shadowColor);
    table.add_outlineSize(outlineSize);
    table.add_outlineColor(&outlineColor);
  }
  template <class Builder>
  void addByteFields(Builder& table) const {
    table.add_shadowEnabled(shadow);
    table.add_outlineEnabled(outline);
  }
};

// "Path", "Type" (through the converter's resource rule) and "Plist" of an
// editor file-data element, over what `image` holds already.
void readXmlImage(const tinyxml2::XMLElement* element, WidgetImage& image);
// Path, plist and the ResourceData table; a sprite-frame image's sheet joins
// the converter's texture list when `addSheet` is true.
flatbuffers::Offset<schema::ResourceData> writeXmlImage(flatbuffers::FlatBufferBuilder* builder,
                                                        const WidgetImage& image, bool addSheet = true);

// The images of the children named `elements` (each read as readXmlImage
// reads it), written in that order as writeXmlImage writes them.
std::vector<flatbuffers::Offset<schema::ResourceData>> writeXmlImages(const tinyxml2::XMLElement* objectData,
                                                                      flatbuffers::FlatBufferBuilder* builder,
                                                                      const std::vector<const char*>& elements);

// A table image that can be loaded: a file that exists (type 0) or a frame in
// the sprite-frame cache (type 1). Absent tables, missing files and frames and
// other types give false, silently.
bool availableImage(const schema::ResourceData* data, WidgetImage& image);

// A binary image node's path (the reader's binary resource rule) and type;
// a damaged node gives "" and 0.
WidgetImage binaryImage(WidgetReader* reader, KiteLoader* loader, stExpKiteNode* imageNode);

// The JSON image dictionary under `key`: its "resourceType" (0 when absent)
// and its "path" by the reader's JSON resource rule.
WidgetImage jsonImage(WidgetReader* reader, const rapidjson::Value& options, const char* key);

// One image of a widget with several: its load call, its key table row (the
// JSON and binary key, the editor XML element), and its options table field
// as read and as added to the table's builder.
template <class Widget, class Options>
struct WidgetImageSlot {
  void (Widget::*call)(const std::string&, kite::ui::Widget::TextureResType);
  WidgetKey key;
  const schema::ResourceData* (Options::*field)() const;
  void (Options::Builder::*add)(flatbuffers::Offset<schema::ResourceData>);

  void load(Widget* widget, const WidgetImage& image) const {
    (widget->*call)(image.path, static_cast<kite::ui::Widget::TextureResType>(image.type));
  }
  // The table's image, under the availability rule.
  void loadAvailable(Widget* widget, const Options* options) const {
    WidgetImage image;
    if (availableImage((options->*field)(), image)) load(widget, image);
  }
};

// The slots' editor XML images, written in slot order.
template <class Widget, class Options, size_t N>
std::vector<flatbuffers::Offset<schema::ResourceData>> writeXmlImages(
    const tinyxml2::XMLElement* objectData, flatbuffers::FlatBufferBuilder* builder,
    const WidgetImageSlot<Widget, Options> (&slots)[N]) {
  std::vector<const char*> elements;
  for (const auto& slot : slots) elements.push_back(slot.key.editor);
  return writeXmlImages(objectData, builder, elements);
}

// The written images into the table's builder, last slot first: the images
// stand together in the schema, so this is the schema order
// (WidgetReaderParts.h).
template <class Widget, class Options, size_t N>
void addXmlImages(typename Options::Builder& table, const WidgetImageSlot<Widget, Options> (&slots)[N],
                  const std::vector<flatbuffers::Offset<schema::ResourceData>>& images) {
  for (size_t i = N; i-- > 0;) (table.*slots[i].add)(images[i]);
}

}  // namespace kitestudio
