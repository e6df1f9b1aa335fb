/*
 * Converts a layout XML element of an audio node into flatbuffer options: nested node options,
 * name, loop flag, volume and file data. On load, the nested node options set the node's base
 * properties, and the remaining fields build an audio component. This reader never makes nodes
 * itself.
 */
#include "editor-support/studio/ComAudioReader.h"

#include <tinyxml2.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "editor-support/studio/ComAudio.h"
#include "editor-support/studio/NodeReader.h"
#include "editor-support/studio/StudioLayoutFields.h"
#include "foundation/Utils.h"

namespace kitestudio {

ComAudioReader* ComAudioReader::getInstance() {
  // A function-local static, made once on first call and never deleted.
  static ComAudioReader* instance = new (std::nothrow) ComAudioReader();
  return instance;
}

flatbuffers::Offset<flatbuffers::Table> ComAudioReader::createOptionsWithFlatBuffers(
    const tinyxml2::XMLElement* objectData, flatbuffers::FlatBufferBuilder* builder) {
  // Node options are built first so that they can be nested in the audio options. In flatbuffers,
  // a child object must be complete before its parent table starts.
  auto nodeOptions = NodeReader::getInstance()->createOptionsWithFlatBuffers(objectData, builder);
  bool loop = false;
  int volume = 0;
  std::string name, path, plist;
  // Loop is true only for the exact text "True", so "true" gives false. Volume is parsed as a
  // float and truncated, so "75.9" gives 75.
  for (const tinyxml2::XMLAttribute* a = objectData->FirstAttribute(); a; a = a->Next()) {
    const std::string attribute = a->Name();
    if (attribute == "Loop") loop = std::strcmp(a->Value(), "True") == 0;
    else if (attribute == "Volume") volume = kite::utils::truncateToInt32(std::atof(a->Value()));
    else if (attribute == "Name") name = a->Value();
  }
  // When there are several FileData children, the last Path and the last Plist each win on their
  // own, so the two can come from different children.
  for (const tinyxml2::XMLElement* child = objectData->FirstChildElement("FileData"); child;
       child = child->NextSiblingElement("FileData")) {
    if (const char* value = child->Attribute("Path")) path = value;
    if (const char* value = child->Attribute("Plist")) plist = value;
  }
  // The strings are created before any table, because flatbuffers cannot build an object while a
  // table is under construction.
  auto nameOffset = builder->CreateString(name);
  auto pathOffset = builder->CreateString(path);
  auto plistOffset = builder->CreateString(plist);
  // This writer always records resource type 0.
  auto file = schema::CreateResourceData(*builder, pathOffset, plistOffset, 0);
  auto options = schema::CreateComAudioOptions(*builder, flatbuffers::Offset<schema::WidgetOptions>(nodeOptions.o),
                                               nameOffset, false, loop, volume, file);
  return flatbuffers::Offset<flatbuffers::Table>(options.o);
}

void ComAudioReader::setPropsWithFlatBuffers(kite::Node* node, const flatbuffers::Table* options) {
  const auto* audio = reinterpret_cast<const schema::ComAudioOptions*>(options);
  // With null options, the node is left unchanged.
  if (!audio) return;
  NodeReader::getInstance()->setPropsWithFlatBuffers(node,
                                                     reinterpret_cast<const flatbuffers::Table*>(audio->nodeOptions()));
}

kite::Node* ComAudioReader::createNodeWithFlatBuffers(const flatbuffers::Table*) { return nullptr; }

ComAudio* ComAudioReader::createComAudioWithFlatBuffers(const flatbuffers::Table* options) {
  const auto* audio = reinterpret_cast<const schema::ComAudioOptions*>(options);
  ComAudio* component = ComAudio::create();
  // A component is returned even without options, keeping its defaults. The result is null only
  // when `create` fails.
  if (!component || !audio) return component;
  const schema::ResourceData* file = audio->fileNameData();
  // The file is set only when file data is missing or its resource type is 0. Any other resource
  // type leaves the component's path empty.
  if (!file || file->resourceType() == 0) component->setFile(field::text(file ? file->path() : nullptr).c_str());
  component->setLoop(audio->loop());
  component->setName(field::text(audio->name()));
  return component;
}

}  // namespace kitestudio
