// The "FileData" and "BlendFunc" children of an editor XML node as the
// sprite, particle and tile map readers write them.
#pragma once

#include <string>

#include "editor-support/studio/StudioLayout_generated.h"

namespace tinyxml2 {
class XMLElement;
}

namespace kitestudio {

struct EditorResource {
  std::string path;
  std::string plist;
  int type = 0;
  int src = 1;    // one
  int dst = 771;  // one minus source alpha
};

// "Path", "Plist" and, with `spriteTypes`, "Type" (the converter's rule; the
// last one wins) of one resource element into `resource`; with `spriteTypes`
// the sheet of a frame resource joins the conversion's texture list.
void readResourceElement(const tinyxml2::XMLElement* element, flatbuffers::FlatBufferBuilder* builder,
                         bool spriteTypes, EditorResource* resource);
// The "FileData" and "BlendFunc" children; without `spriteTypes` the type stays 0.
EditorResource readEditorResource(const tinyxml2::XMLElement* objectData, flatbuffers::FlatBufferBuilder* builder,
                                  bool spriteTypes);
// The "FileData" child of a 3D model or particle element: "Path", and "Type"
// where "Normal" gives 1, "Default" 0 and any other text keeps the type.
EditorResource readResource3D(const tinyxml2::XMLElement* objectData);
flatbuffers::Offset<schema::ResourceData> writeResourceData(flatbuffers::FlatBufferBuilder* builder,
                                                            const EditorResource& resource);

// The parts of a node kind made of node options, a resource and a blend
// function (always written), from its editor XML element.
struct FileBlendParts {
  flatbuffers::Offset<schema::WidgetOptions> nodeOptions;
  flatbuffers::Offset<schema::ResourceData> file;
  schema::BlendFunc blend;
};
FileBlendParts writeFileBlendParts(const tinyxml2::XMLElement* objectData, flatbuffers::FlatBufferBuilder* builder,
                                   bool spriteTypes);

}  // namespace kitestudio
