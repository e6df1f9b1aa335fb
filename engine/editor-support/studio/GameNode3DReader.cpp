#include "editor-support/studio/GameNode3DReader.h"

#include <tinyxml2.h>

#include <cstring>
#include <new>
#include <string>

#include "editor-support/studio/NodeReader.h"
#include "editor-support/studio/ReadingRules.h"
#include "editor-support/studio/SkyBoxOptions.h"
#include "nodes/CameraBackgroundBrush.h"
#include "nodes/Node.h"

namespace kitestudio {

kite::ObjectFactory::TInfo GameNode3DReader::__Type("GameNode3DReader", &GameNode3DReader::createInstance);
kite::CameraBackgroundSkyBoxBrush* GameNode3DReader::_sceneBrush = nullptr;

kite::CameraBackgroundSkyBoxBrush* GameNode3DReader::getSceneBrushInstance() { return _sceneBrush; }

void GameNode3DReader::setSceneBrush(kite::CameraBackgroundSkyBoxBrush* brush) {
  if (brush) brush->retain();
  if (_sceneBrush) _sceneBrush->release();
  _sceneBrush = brush;
}

flatbuffers::Offset<flatbuffers::Table> GameNode3DReader::createOptionsWithFlatBuffers(
    const tinyxml2::XMLElement* objectData, flatbuffers::FlatBufferBuilder* builder) {
  std::string name, customProperty, frameEvent;
  bool enabled = false, valid = true;
  int skyBoxMask = 1;
  for (const tinyxml2::XMLAttribute* a = objectData->FirstAttribute(); a; a = a->Next()) {
    const char* attribute = a->Name();
    if (std::strcmp(attribute, "Name") == 0) name = a->Value();
    else if (std::strcmp(attribute, "SkyBoxEnabled") == 0) enabled = std::strcmp(a->Value(), "True") == 0;
    else if (std::strcmp(attribute, "SkyBoxValid") == 0) valid = std::strcmp(a->Value(), "True") == 0;
    else if (std::strcmp(attribute, "skyBoxMask") == 0) skyBoxMask = textToInt(a->Value());
    else if (std::strcmp(attribute, "UserData") == 0) customProperty = a->Value();
    else if (std::strcmp(attribute, "FrameEvent") == 0) frameEvent = a->Value();
  }
  SkyBoxResources faces;
  for (const tinyxml2::XMLElement* child = objectData->FirstChildElement(); child;
       child = child->NextSiblingElement())
    readSkyBoxFace(child, builder, &faces);
  auto nameOffset = builder->CreateString(name);
  auto eventOffset = builder->CreateString(frameEvent);
  auto customOffset = builder->CreateString(customProperty);
  const SkyBoxOffsets f = writeSkyBoxFaces(builder, faces);
  auto options = schema::CreateGameNode3DOptions(*builder, nameOffset, skyBoxMask, enabled && valid, f[0], f[1], f[2],
                                                 f[3], f[4], f[5], eventOffset, customOffset);
  return flatbuffers::Offset<flatbuffers::Table>(options.o);
}

void GameNode3DReader::setPropsWithFlatBuffers(kite::Node* node, const flatbuffers::Table* options) {
  const auto* o = reinterpret_cast<const schema::GameNode3DOptions*>(options);
  if (!node || !o) return;
  node->setName(field::text(o->name()));
  setSceneBrush(nullptr);
  if (o->skyBoxEnabled()) {
    const SkyBoxPaths paths = skyBoxPaths(o);
    if (skyBoxFilesExist(paths)) setSceneBrush(createSkyBoxBrush(paths));
  }
  NodeReader::setExtensionData(node, field::text(o->customProperty()), 0);
}

kite::Node* GameNode3DReader::createNodeWithFlatBuffers(const flatbuffers::Table* options) {
  kite::Node* node = kite::Node::create();
  if (node) setPropsWithFlatBuffers(node, options);
  return node;
}

}  // namespace kitestudio
