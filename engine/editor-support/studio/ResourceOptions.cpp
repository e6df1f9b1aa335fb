/*
 * Reads the resource file and blend function of an editor XML node and writes them into
 * FlatBuffers. readEditorResource walks the node's children: readResourceElement fills path, sheet
 * and type from each FileData element, and BlendFunc gives two integers. writeFileBlendParts pairs
 * the result with NodeReader's node options. readResource3D is a separate reader for 3D and
 * particle elements, where Type is a word rather than the converter's rule.
 */
#include "editor-support/studio/ResourceOptions.h"

#include <tinyxml2.h>

#include <cstring>

#include "editor-support/studio/FlatBuffersSerialize.h"
#include "editor-support/studio/NodeReader.h"
#include "editor-support/studio/ReadingRules.h"

namespace kitestudio {

void readResourceElement(const tinyxml2::XMLElement* element, flatbuffers::FlatBufferBuilder* builder,
                         bool spriteTypes, EditorResource* resource) {
  // Attributes are visited in document order, so a repeated name leaves its last value.
  for (const tinyxml2::XMLAttribute* a = element->FirstAttribute(); a; a = a->Next()) {
    const char* attribute = a->Name();
    if (std::strcmp(attribute, "Path") == 0) resource->path = a->Value();
    else if (std::strcmp(attribute, "Plist") == 0) resource->plist = a->Value();
    else if (spriteTypes && std::strcmp(attribute, "Type") == 0)
      resource->type = FlatBuffersSerialize::getInstance()->getResourceType(a->Value());
  }
  // This runs after the attribute loop, so Plist and Type are both read whatever their order. The
  // sheet of a type 1 resource is added to the serializer's textures.
  if (spriteTypes && resource->type == 1) FlatBuffersSerialize::getInstance()->addTexture(builder, resource->plist);
}

EditorResource readEditorResource(const tinyxml2::XMLElement* objectData, flatbuffers::FlatBufferBuilder* builder,
                                  bool spriteTypes) {
  EditorResource resource;
  // Other child names are ignored. Several FileData elements accumulate into one resource, each
  // overwriting only the fields it carries.
  for (const tinyxml2::XMLElement* child = objectData->FirstChildElement(); child;
       child = child->NextSiblingElement()) {
    const char* name = child->Name();
    if (std::strcmp(name, "FileData") == 0) {
      readResourceElement(child, builder, spriteTypes, &resource);
    } else if (std::strcmp(name, "BlendFunc") == 0) {
      // A missing Src or Dst keeps the defaults of 1 and 771.
      if (const char* v = child->Attribute("Src")) resource.src = kite::utils::textToInt32(v);
      if (const char* v = child->Attribute("Dst")) resource.dst = kite::utils::textToInt32(v);
    }
  }
  return resource;
}

EditorResource readResource3D(const tinyxml2::XMLElement* objectData) {
  EditorResource resource;
  for (const tinyxml2::XMLElement* child = objectData->FirstChildElement(); child;
       child = child->NextSiblingElement()) {
    if (std::strcmp(child->Name(), "FileData") != 0) continue;
    for (const tinyxml2::XMLAttribute* a = child->FirstAttribute(); a; a = a->Next()) {
      const char* attribute = a->Name();
      if (std::strcmp(attribute, "Path") == 0) {
        resource.path = a->Value();
      } else if (std::strcmp(attribute, "Type") == 0) {
        // Only these exact words match. Any other value leaves the type as it was, which is 0 on
        // the first element.
        if (std::strcmp(a->Value(), "Normal") == 0) resource.type = 1;
        else if (std::strcmp(a->Value(), "Default") == 0) resource.type = 0;
      }
    }
  }
  return resource;
}

flatbuffers::Offset<schema::ResourceData> writeResourceData(flatbuffers::FlatBufferBuilder* builder,
                                                            const EditorResource& resource) {
  // Both strings are created before CreateResourceData starts its table; empty fields still become
  // empty strings.
  auto path = builder->CreateString(resource.path);
  auto plist = builder->CreateString(resource.plist);
  return schema::CreateResourceData(*builder, path, plist, resource.type);
}

FileBlendParts writeFileBlendParts(const tinyxml2::XMLElement* objectData, flatbuffers::FlatBufferBuilder* builder,
                                   bool spriteTypes) {
  // The node options are built first. readEditorResource may also add textures through the same
  // builder before the resource table is written.
  auto nodeOptions = NodeReader::getInstance()->createOptionsWithFlatBuffers(objectData, builder);
  const EditorResource resource = readEditorResource(objectData, builder, spriteTypes);
  // The blend function is built in place from two integers and returned alongside the two offsets.
  return {flatbuffers::Offset<schema::WidgetOptions>(nodeOptions.o), writeResourceData(builder, resource),
          schema::BlendFunc(resource.src, resource.dst)};
}

}  // namespace kitestudio
