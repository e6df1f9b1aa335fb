#include "editor-support/studio/ResourceOptions.h"

#include <tinyxml2.h>

#include <cstring>

#include "editor-support/studio/FlatBuffersSerialize.h"
#include "editor-support/studio/NodeReader.h"
#include "editor-support/studio/ReadingRules.h"

namespace kitestudio {

EditorResource readEditorResource(const tinyxml2::XMLElement* objectData, flatbuffers::FlatBufferBuilder* builder,
                                  bool spriteTypes) {
  EditorResource resource;
  for (const tinyxml2::XMLElement* child = objectData->FirstChildElement(); child;
       child = child->NextSiblingElement()) {
    const char* name = child->Name();
    if (std::strcmp(name, "FileData") == 0) {
      for (const tinyxml2::XMLAttribute* a = child->FirstAttribute(); a; a = a->Next()) {
        const char* attribute = a->Name();
        if (std::strcmp(attribute, "Path") == 0) resource.path = a->Value();
        else if (std::strcmp(attribute, "Plist") == 0) resource.plist = a->Value();
        else if (spriteTypes && std::strcmp(attribute, "Type") == 0)
          resource.type = FlatBuffersSerialize::getInstance()->getResourceType(a->Value());
      }
      if (spriteTypes && resource.type == 1) FlatBuffersSerialize::getInstance()->addTexture(builder, resource.plist);
    } else if (std::strcmp(name, "BlendFunc") == 0) {
      if (const char* v = child->Attribute("Src")) resource.src = textToInt(v);
      if (const char* v = child->Attribute("Dst")) resource.dst = textToInt(v);
    }
  }
  return resource;
}

flatbuffers::Offset<schema::ResourceData> writeResourceData(flatbuffers::FlatBufferBuilder* builder,
                                                            const EditorResource& resource) {
  auto path = builder->CreateString(resource.path);
  auto plist = builder->CreateString(resource.plist);
  return schema::CreateResourceData(*builder, path, plist, resource.type);
}

FileBlendParts writeFileBlendParts(const tinyxml2::XMLElement* objectData, flatbuffers::FlatBufferBuilder* builder,
                                   bool spriteTypes) {
  auto nodeOptions = NodeReader::getInstance()->createOptionsWithFlatBuffers(objectData, builder);
  const EditorResource resource = readEditorResource(objectData, builder, spriteTypes);
  return {flatbuffers::Offset<schema::WidgetOptions>(nodeOptions.o), writeResourceData(builder, resource),
          schema::BlendFunc(resource.src, resource.dst)};
}

}  // namespace kitestudio
