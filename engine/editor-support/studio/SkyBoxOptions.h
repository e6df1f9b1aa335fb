// The six sky-box faces of the camera and 3D scene node elements, in the
// order left, right, up, down, forward, back, and the brush made of them.
#pragma once

#include <array>
#include <string>

#include "editor-support/studio/ResourceOptions.h"
#include "editor-support/studio/StudioLayoutFields.h"

namespace kite {
class CameraBackgroundSkyBoxBrush;
}

namespace kitestudio {

using SkyBoxResources = std::array<EditorResource, 6>;
using SkyBoxOffsets = std::array<flatbuffers::Offset<schema::ResourceData>, 6>;
using SkyBoxPaths = std::array<std::string, 6>;

// Reads `element` into its face when it is one of "LeftImage" ... "BackImage";
// false for any other element.
bool readSkyBoxFace(const tinyxml2::XMLElement* element, flatbuffers::FlatBufferBuilder* builder,
                    SkyBoxResources* faces);
SkyBoxOffsets writeSkyBoxFaces(flatbuffers::FlatBufferBuilder* builder, const SkyBoxResources& faces);

// The face paths of a camera or scene node options table.
template <class Options>
SkyBoxPaths skyBoxPaths(const Options* o) {
  auto path = [](const schema::ResourceData* face) { return field::text(face ? face->path() : nullptr); };
  return {path(o->leftFileData()),  path(o->rightFileData()),   path(o->upFileData()),
          path(o->downFileData()),  path(o->forwardFileData()), path(o->backFileData())};
}

// True when every face file exists; the test stops at the first missing one.
bool skyBoxFilesExist(const SkyBoxPaths& paths);
// The brush of the six faces, or null when it cannot be made.
kite::CameraBackgroundSkyBoxBrush* createSkyBoxBrush(const SkyBoxPaths& paths);

}  // namespace kitestudio
