/*
 * Handles the six sky-box faces. While the editor XML is read, each face element is matched to its
 * slot, and the collected resources are then written as resource tables in the same slot order. At
 * load time it checks that every face file exists and builds a sky-box background brush from the
 * paths.
 */
#include "editor-support/studio/SkyBoxOptions.h"

#include <tinyxml2.h>

#include <cstring>

#include "foundation/FileUtils.h"
#include "nodes/CameraBackgroundBrush.h"

namespace kitestudio {

namespace {

// The index here is the slot index in SkyBoxResources, SkyBoxOffsets and SkyBoxPaths, so this
// order must match the brush arguments.
const char* const kSkyBoxFaceElements[6] = {"LeftImage", "RightImage", "UpImage",
                                            "DownImage", "ForwardImage", "BackImage"};

}  // namespace

bool readSkyBoxFace(const tinyxml2::XMLElement* element, flatbuffers::FlatBufferBuilder* builder,
                    SkyBoxResources* faces) {
  // Only the first element name that matches is read. The loop runs over the array's six slots.
  for (size_t i = 0; i < faces->size(); ++i) {
    if (std::strcmp(element->Name(), kSkyBoxFaceElements[i]) != 0) continue;
    readResourceElement(element, builder, true, &(*faces)[i]);
    return true;
  }
  return false;
}

SkyBoxOffsets writeSkyBoxFaces(flatbuffers::FlatBufferBuilder* builder, const SkyBoxResources& faces) {
  SkyBoxOffsets offsets;
  // All six slots are written, including those that no element filled.
  for (size_t i = 0; i < faces.size(); ++i) offsets[i] = writeResourceData(builder, faces[i]);
  return offsets;
}

bool skyBoxFilesExist(const SkyBoxPaths& paths) {
  kite::FileUtils* files = kite::FileUtils::getInstance();
  for (const std::string& path : paths)
    if (!files->isFileExist(path)) return false;
  return true;
}

kite::CameraBackgroundSkyBoxBrush* createSkyBoxBrush(const SkyBoxPaths& paths) {
  // Paths go in slot order, left through back, as the brush's six arguments.
  return kite::CameraBackgroundSkyBoxBrush::create(paths[0], paths[1], paths[2], paths[3], paths[4], paths[5]);
}

}  // namespace kitestudio
