// "GameNode3D": the 3D scene node; a complete sky box becomes the scene brush
// that the cameras read after it use. The scene node owns its brush, so the
// brush goes with the scene (at the latest when the director ends) and never
// outlives the GL context.
#pragma once

#include "editor-support/studio/NodeReaderProtocol.h"
#include "editor-support/studio/ReaderSingleton.h"
#include "foundation/ObjectFactory.h"
#include "foundation/Ref.h"

namespace kite {
class CameraBackgroundSkyBoxBrush;
}

namespace kitestudio {

class GameNode3DReader : public ReaderSingleton<GameNode3DReader, kite::Ref, NodeReaderProtocol> {
 public:
  static kite::ObjectFactory::TInfo __Type;

  flatbuffers::Offset<flatbuffers::Table> createOptionsWithFlatBuffers(const tinyxml2::XMLElement* objectData,
                                                                       flatbuffers::FlatBufferBuilder* builder) override;
  // Name, scene brush and user data only: no common node settings.
  void setPropsWithFlatBuffers(kite::Node* node, const flatbuffers::Table* options) override;
  kite::Node* createNodeWithFlatBuffers(const flatbuffers::Table* options) override;

  // The brush of the last scene node read with a complete sky box while that
  // node or a camera using the brush keeps it, else null.
  static kite::CameraBackgroundSkyBoxBrush* getSceneBrushInstance();
};

}  // namespace kitestudio
