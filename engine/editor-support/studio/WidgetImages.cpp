/*
 * Moves widget image resources, nine-slice settings and label outline and shadow settings between
 * their layout forms. readXmlImage fills a WidgetImage from an editor element, and writeXmlImage
 * turns one into a ResourceData table. writeXmlImages does both for a list of element names,
 * keeping their order. availableImage reads a table back and checks that the image can be loaded,
 * while binaryImage and jsonImage read the other two forms.
 */
#include "editor-support/studio/WidgetImages.h"

#include <tinyxml2.h>

#include <cstdlib>
#include <cstring>

#include "editor-support/studio/DictionaryHelper.h"
#include "editor-support/studio/FlatBuffersSerialize.h"
#include "editor-support/studio/ReadingRules.h"
#include "editor-support/studio/StudioLayoutFields.h"
#include "editor-support/studio/WidgetKeys.h"
#include "editor-support/studio/WidgetReader.h"
#include "foundation/FileUtils.h"
#include "foundation/Utils.h"
#include "nodes/SpriteFrameCache.h"

namespace kitestudio {

namespace nineSliceKeys = keys::nineSlice;

// Returning false lets the caller try other attribute readers. The flag only ever turns on, so any
// value other than "True" leaves it as it was.
bool XmlNineSlice::readAttribute(const char* name, const char* value) {
  const std::string key = name;
  if (key == nineSliceKeys::enabled.editor) {
    if (std::strcmp(value, "True") == 0) enabled = true;
  } else if (key == nineSliceKeys::capX.editor) capX = toFloat(std::atof(value));
  else if (key == nineSliceKeys::capY.editor) capY = toFloat(std::atof(value));
  else if (key == nineSliceKeys::capWidth.editor) capWidth = toFloat(std::atof(value));
  else if (key == nineSliceKeys::capHeight.editor) capHeight = toFloat(std::atof(value));
  else return false;
  return true;
}

// Needs the flag already set by readAttribute, so the attributes must be read before the size
// element. A missing X or Y gives 0.
void XmlNineSlice::readSize(const tinyxml2::XMLElement* size) {
  if (!enabled || !size) return;
  const char* x = size->Attribute(nineSliceKeys::width.editor);
  const char* y = size->Attribute(nineSliceKeys::height.editor);
  width = x ? toFloat(std::atof(x)) : 0;
  height = y ? toFloat(std::atof(y)) : 0;
}

bool XmlLabelEffects::readAttribute(const std::string& name, const char* value) {
  namespace label = keys::label;
  const auto isTrue = [value] { return std::strcmp(value, "True") == 0; };
  // Unlike the nine-slice flag, these flags are set both ways: "False" or any other text clears
  // them.
  if (name == label::outline.editor) outline = isTrue();
  else if (name == label::outlineSize.editor) outlineSize = kite::utils::textToInt32(value);
  else if (name == label::shadow.editor) shadow = isTrue();
  else if (name == label::shadowOffsetX.editor) shadowOffsetX = textToFloat(value);
  else if (name == label::shadowOffsetY.editor) shadowOffsetY = textToFloat(value);
  else if (name == label::shadowBlurRadius.editor) shadowBlurRadius = kite::utils::textToInt32(value);
  else return false;
  return true;
}

bool XmlLabelEffects::readElement(const tinyxml2::XMLElement* element) {
  const std::string name = element->Name();
  schema::Color* color = name == keys::label::outlineColor.editor  ? &outlineColor
                         : name == keys::label::shadowColor.editor ? &shadowColor
                                                                   : nullptr;
  if (!color) return false;
  // Starts from the current colour, so missing channels keep their old values. For example, only
  // R="10" on {255,0,0,0} gives A 255 and R 10. Each value is cut to a byte, so 300 becomes 44.
  uint8_t a = color->a(), r = color->r(), g = color->g(), b = color->b();
  for (const tinyxml2::XMLAttribute* at = element->FirstAttribute(); at; at = at->Next()) {
    const std::string channel = at->Name();
    const auto byte = static_cast<uint8_t>(kite::utils::textToInt32(at->Value()));
    if (channel == keys::editorColor::a) a = byte;
    else if (channel == keys::editorColor::r) r = byte;
    else if (channel == keys::editorColor::g) g = byte;
    else if (channel == keys::editorColor::b) b = byte;
  }
  *color = schema::Color(a, r, g, b);
  return true;
}

void readXmlImage(const tinyxml2::XMLElement* element, WidgetImage& image) {
  if (!element) return;
  // Each attribute overwrites only when present, and a null element changes nothing.
  if (const char* value = element->Attribute("Path")) image.path = value;
  if (const char* value = element->Attribute("Type")) image.type = FlatBuffersSerialize::getInstance()->getResourceType(value);
  if (const char* value = element->Attribute("Plist")) image.plist = value;
}

flatbuffers::Offset<schema::ResourceData> writeXmlImage(flatbuffers::FlatBufferBuilder* builder,
                                                        const WidgetImage& image, bool addSheet) {
  // The strings must be created before the table that refers to them. With addSheet set, type 1
  // also registers the plist as a texture.
  auto path = builder->CreateString(image.path);
  auto plist = builder->CreateString(image.plist);
  if (addSheet && image.type == 1) FlatBuffersSerialize::getInstance()->addTexture(builder, image.plist);
  return schema::CreateResourceData(*builder, path, plist, image.type);
}

std::vector<flatbuffers::Offset<schema::ResourceData>> writeXmlImages(const tinyxml2::XMLElement* objectData,
                                                                      flatbuffers::FlatBufferBuilder* builder,
                                                                      const std::vector<const char*>& elements) {
  // One default image per name (empty path, type 0), so the result always has one entry per name,
  // in the list's order. A later child with the same name overwrites the attributes it has.
  std::vector<WidgetImage> images(elements.size());
  for (const tinyxml2::XMLElement* e = objectData ? objectData->FirstChildElement() : nullptr; e;
       e = e->NextSiblingElement()) {
    for (size_t i = 0; i < elements.size(); ++i) {
      if (std::strcmp(e->Name(), elements[i]) == 0) readXmlImage(e, images[i]);
    }
  }
  std::vector<flatbuffers::Offset<schema::ResourceData>> written;
  for (const WidgetImage& image : images) written.push_back(writeXmlImage(builder, image));
  return written;
}

bool availableImage(const schema::ResourceData* data, WidgetImage& image) {
  if (!data) return false;
  // The image is filled even when false is returned.
  image.path = field::text(data->path());
  image.plist = field::text(data->plistFile());
  image.type = data->resourceType();
  if (image.type == 0) return kite::FileUtils::getInstance()->isFileExist(image.path);
  if (image.type == 1) return kite::SpriteFrameCache::getInstance()->getSpriteFrameByName(image.path) != nullptr;
  return false;
}

WidgetImage binaryImage(WidgetReader* reader, KiteLoader* loader, stExpKiteNode* imageNode) {
  WidgetImage image;
  // The type is read first because the path rule depends on it.
  image.type = binaryImageType(loader, imageNode);
  image.path = reader->getResourcePath(loader, imageNode, image.type);
  return image;
}

WidgetImage jsonImage(WidgetReader* reader, const rapidjson::Value& options, const char* key) {
  DictionaryHelper& dict = *DictionaryHelper::getInstance();
  const rapidjson::Value& data = dict.getSubDictionary_json(options, key);
  WidgetImage image;
  // The type comes first because getResourcePath takes it.
  image.type = dict.getIntValue_json(data, P_ResourceType);
  image.path = reader->getResourcePath(data, P_Path, image.type);
  return image;
}

}  // namespace kitestudio
