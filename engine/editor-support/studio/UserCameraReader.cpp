/*
 * Turns a user camera's editor XML into a UserCameraOptions table, and turns such a table back
 * into a configured camera. createOptionsWithFlatBuffers writes the 3D node options first and then
 * reads the camera's attributes. Its children supply the clip plane and the sky box faces, and all
 * of these go into one table. createNodeWithFlatBuffers builds a perspective camera with the
 * window's aspect ratio and hands it to setPropsWithFlatBuffers. That call sets the flag and the
 * 3D node properties, then picks the camera's own sky box or the scene brush.
 */
#include "editor-support/studio/UserCameraReader.h"

#include <tinyxml2.h>

#include <cstring>
#include <new>
#include <string>

#include "app/Director.h"
#include "editor-support/studio/GameNode3DReader.h"
#include "editor-support/studio/Node3DReader.h"
#include "editor-support/studio/ReadingRules.h"
#include "editor-support/studio/SkyBoxOptions.h"
#include "nodes/Camera.h"
#include "nodes/CameraBackgroundBrush.h"

namespace kitestudio {

namespace {

// The editor's flag names; any other text is 0.
int userCameraFlagByName(const char* name) {
  // Each flag is a single bit, so the values can be combined in CameraFlagData.
  static const struct {
    const char* name;
    int flag;
  } flags[] = {{"DEFAULT", 1}, {"USER1", 2}, {"USER2", 4}, {"USER3", 8}, {"USER4", 16}};
  // Matching is an exact, case-sensitive scan. For example, "USER2" gives 4 and "user2" gives 0.
  for (const auto& f : flags)
    if (std::strcmp(name, f.name) == 0) return f.flag;
  return 0;
}

}  // namespace

kite::ObjectFactory::TInfo UserCameraReader::__Type("UserCameraReader", &UserCameraReader::createInstance);

// Walks the whole sibling list from the given attribute. A later "X" or "Y" overwrites an earlier
// one, and a null list gives (0, 0).
kite::Vec2 UserCameraReader::getVec2Attribute(const tinyxml2::XMLAttribute* attribute) {
  kite::Vec2 value(0, 0);
  for (const tinyxml2::XMLAttribute* a = attribute; a; a = a->Next()) {
    if (std::strcmp(a->Name(), "X") == 0) value.x = textToFloat(a->Value());
    else if (std::strcmp(a->Name(), "Y") == 0) value.y = textToFloat(a->Value());
  }
  return value;
}

flatbuffers::Offset<flatbuffers::Table> UserCameraReader::createOptionsWithFlatBuffers(
    const tinyxml2::XMLElement* objectData, flatbuffers::FlatBufferBuilder* builder) {
  // Built before the camera table because a flatbuffers table can't be started while another is
  // open; its offset is passed in at the end.
  auto node3D = Node3DReader::getInstance()->createOptionsWithFlatBuffers(objectData, builder);
  // Same defaults as createNodeWithFlatBuffers uses for null options.
  float fov = 60, nearClip = 1, farClip = 1000;
  int flag = 0;
  bool enabled = false, valid = true;
  for (const tinyxml2::XMLAttribute* a = objectData->FirstAttribute(); a; a = a->Next()) {
    const char* attribute = a->Name();
    if (std::strcmp(attribute, "Fov") == 0) {
      fov = textToFloat(a->Value());
    } else if (std::strcmp(attribute, "UserCameraFlagMode") == 0) {
      // The mode name only fills an unset flag, and a non-zero CameraFlagData always replaces it.
      // So "USER1" with CameraFlagData "8" gives 8 in either order, while CameraFlagData "0"
      // changes nothing.
      if (flag == 0) flag = userCameraFlagByName(a->Value());
    } else if (std::strcmp(attribute, "CameraFlagData") == 0) {
      if (const int value = kite::utils::textToInt32(a->Value())) flag = value;
    } else if (std::strcmp(attribute, "SkyBoxEnabled") == 0) {
      // Only the exact text "True" turns these on. Because valid defaults to true, a missing
      // SkyBoxValid doesn't block the sky box.
      enabled = std::strcmp(a->Value(), "True") == 0;
    } else if (std::strcmp(attribute, "SkyBoxValid") == 0) {
      valid = std::strcmp(a->Value(), "True") == 0;
    }
  }
  SkyBoxResources faces;
  for (const tinyxml2::XMLElement* child = objectData->FirstChildElement(); child;
       child = child->NextSiblingElement()) {
    // X is the near plane and Y the far one; a missing component becomes 0.
    if (std::strcmp(child->Name(), "ClipPlane") == 0) {
      const kite::Vec2 clip = getVec2Attribute(child->FirstAttribute());
      nearClip = clip.x;
      farClip = clip.y;
    } else {
      readSkyBoxFace(child, builder, &faces);
    }
  }
  // The six faces are written before the table and passed in index order.
  const SkyBoxOffsets f = writeSkyBoxFaces(builder, faces);
  auto options = schema::CreateUserCameraOptions(*builder, flatbuffers::Offset<schema::Node3DOption>(node3D.o), fov,
                                                 nearClip, farClip, flag, enabled && valid, f[0], f[1], f[2], f[3],
                                                 f[4], f[5]);
  return flatbuffers::Offset<flatbuffers::Table>(options.o);
}

void UserCameraReader::setPropsWithFlatBuffers(kite::Node* node, const flatbuffers::Table* options) {
  // A node that isn't a camera, or null options, leaves everything unchanged.
  auto* camera = dynamic_cast<kite::Camera*>(node);
  const auto* o = reinterpret_cast<const schema::UserCameraOptions*>(options);
  if (!camera || !o) return;
  camera->setCameraFlag(static_cast<kite::CameraFlag>(static_cast<unsigned short>(o->cameraFlag())));
  Node3DReader::getInstance()->setPropsWithFlatBuffers(camera,
                                                       reinterpret_cast<const flatbuffers::Table*>(o->node3DOption()));
  // A camera with its own sky box keeps it only when its files exist. Otherwise it falls back to
  // the scene brush, and with neither, the brush is left as it was.
  if (o->skyBoxEnabled()) {
    const SkyBoxPaths paths = skyBoxPaths(o);
    if (skyBoxFilesExist(paths)) {
      camera->setBackgroundBrush(createSkyBoxBrush(paths));
      return;
    }
  }
  if (kite::CameraBackgroundSkyBoxBrush* scene = GameNode3DReader::getSceneBrushInstance())
    camera->setBackgroundBrush(scene);
}

kite::Node* UserCameraReader::createNodeWithFlatBuffers(const flatbuffers::Table* options) {
  const auto* o = reinterpret_cast<const schema::UserCameraOptions*>(options);
  const float fov = o ? o->fov() : 60, nearClip = o ? o->nearClip() : 1, farClip = o ? o->farClip() : 1000;
  const kite::Size window = kite::Director::getInstance()->getWinSize();
  // The aspect ratio is width over height, e.g. a 960x640 window gives 1.5.
  kite::Camera* camera = kite::Camera::createPerspective(fov, window.width / window.height, nearClip, farClip);
  if (camera) setPropsWithFlatBuffers(camera, options);
  return camera;
}

}  // namespace kitestudio
