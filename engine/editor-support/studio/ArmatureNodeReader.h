// "ArmatureNode": an armature built from an exported data file, its movement
// auto-played or shown paused at its first frame.
#pragma once

#include <string>

#include "editor-support/studio/NodeReaderProtocol.h"
#include "editor-support/studio/ReaderSingleton.h"
#include "foundation/ObjectFactory.h"
#include "foundation/Ref.h"

class ArmatureNodeReader : public kitestudio::ReaderSingleton<ArmatureNodeReader, kite::Ref, kitestudio::NodeReaderProtocol> {
 public:
  static kite::ObjectFactory::TInfo __Type;

  flatbuffers::Offset<flatbuffers::Table> createOptionsWithFlatBuffers(const tinyxml2::XMLElement* objectData,
                                                                       flatbuffers::FlatBufferBuilder* builder) override;
  // The armature's own options; another node kind is left alone.
  void setPropsWithFlatBuffers(kite::Node* node, const flatbuffers::Table* options) override;
  kite::Node* createNodeWithFlatBuffers(const flatbuffers::Table* options) override;

  // The file name without folder ("/" or "\") and extension.
  std::string getArmatureName(const std::string& path);

  // Adds the data file's folder to the search paths when it lies inside one
  // already listed and is not listed itself; false (logged) when outside.
  static bool addDataFolderToSearchPaths(const std::string& fullPath);
};
