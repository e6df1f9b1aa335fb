// "UserCamera": a perspective camera with the 3D node options, its flag and
// its own sky box, or else the scene brush.
#pragma once

#include "editor-support/studio/NodeReaderProtocol.h"
#include "editor-support/studio/ReaderSingleton.h"
#include "foundation/ObjectFactory.h"
#include "foundation/Ref.h"
#include "foundation/Vec2.h"

namespace tinyxml2 {
class XMLAttribute;
}

namespace kitestudio {

class UserCameraReader : public ReaderSingleton<UserCameraReader, kite::Ref, NodeReaderProtocol> {
 public:
  static kite::ObjectFactory::TInfo __Type;

  flatbuffers::Offset<flatbuffers::Table> createOptionsWithFlatBuffers(const tinyxml2::XMLElement* objectData,
                                                                       flatbuffers::FlatBufferBuilder* builder) override;
  // A node that is no camera is left alone.
  void setPropsWithFlatBuffers(kite::Node* node, const flatbuffers::Table* options) override;
  kite::Node* createNodeWithFlatBuffers(const flatbuffers::Table* options) override;

  // "X" and "Y" of the attribute list starting at `attribute`; missing
  // components (or no list) are 0.
  static kite::Vec2 getVec2Attribute(const tinyxml2::XMLAttribute* attribute);
};

}  // namespace kitestudio
