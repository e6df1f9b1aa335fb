// Image resources of the image widget readers, in the three forms that carry
// them: an editor XML file-data element, a ResourceData table and a binary
// JSON image node.
#pragma once

#include <string>

#include <flatbuffers/flatbuffers.h>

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

// "Path", "Type" (through the converter's resource rule) and "Plist" of an
// editor file-data element, over what `image` holds already.
void readXmlImage(const tinyxml2::XMLElement* element, WidgetImage& image);
// Path, plist and the ResourceData table; a sprite-frame image's sheet joins
// the converter's texture list when `addSheet` is true.
flatbuffers::Offset<schema::ResourceData> writeXmlImage(flatbuffers::FlatBufferBuilder* builder,
                                                        const WidgetImage& image, bool addSheet = true);

// A table image that can be loaded: a file that exists (type 0) or a frame in
// the sprite-frame cache (type 1). Absent tables, missing files and frames and
// other types give false, silently.
bool availableImage(const schema::ResourceData* data, WidgetImage& image);

// A binary image node's path (the reader's binary resource rule) and type;
// a damaged node gives "" and 0.
WidgetImage binaryImage(WidgetReader* reader, KiteLoader* loader, stExpKiteNode* imageNode);

}  // namespace kitestudio
