// Converts a layout in the editor's own XML form into a ".ksb" buffer in
// memory: the document frame, the node tree (each node's options written by
// the reader of its class), the timeline action and the animation list.
//
// Conversions nest: a conversion started while the buffer of another is still
// being read (a project node inside a converted layout) has a builder and a
// texture list of its own, on a stack; readers write to the innermost, and
// `deleteFlatBufferBuilder` releases only that one.
#pragma once

#include <flatbuffers/flatbuffers.h>

#include <memory>
#include <string>
#include <vector>

namespace tinyxml2 {
class XMLDocument;
class XMLElement;
}  // namespace tinyxml2

namespace kitestudio {

namespace schema {
struct AnimationInfo;
struct BlendFrame;
struct BoolFrame;
struct ColorFrame;
struct EasingData;
struct EventFrame;
struct InnerActionFrame;
struct IntFrame;
struct NodeAction;
struct NodeTree;
struct PointFrame;
struct ProjectNodeOptions;
struct ScaleFrame;
struct StudioParseBinary;
struct TextureFrame;
struct TimeLine;
}  // namespace schema

class FlatBuffersSerialize {
 public:
  // The shared converter, never destroyed.
  static FlatBuffersSerialize* getInstance();

  // Registers the layout readers' names.
  FlatBuffersSerialize();
  ~FlatBuffersSerialize();
  FlatBuffersSerialize(const FlatBuffersSerialize&) = delete;
  FlatBuffersSerialize& operator=(const FlatBuffersSerialize&) = delete;

  // The builder holding the finished buffer of one editor file, or null
  // (logged): a missing, oversized or malformed file, or one without an
  // attribute-free "Content". Each builder returned is released by one
  // `deleteFlatBufferBuilder`; a null result leaves nothing to release.
  flatbuffers::FlatBufferBuilder* createFlatBuffersWithXMLFileForSimulator(const std::string& filename);
  // The same for editor XML text already in memory; `source` names it in logs.
  flatbuffers::FlatBufferBuilder* createFlatBuffersWithXMLContentForSimulator(const char* text, size_t size,
                                                                             const std::string& source);
  // Releases the innermost builder; outer conversions stay untouched.
  void deleteFlatBufferBuilder();
  // Builders not yet released.
  size_t getBuilderCount() const { return _conversions.size(); }

  // Writers of one part each into the builder of the conversion in progress;
  // outside a conversion they write nothing and return a null offset.
  flatbuffers::Offset<schema::NodeTree> createNodeTreeForSimulator(const tinyxml2::XMLElement* objectData,
                                                                   const std::string& classType);
  flatbuffers::Offset<schema::ProjectNodeOptions> createProjectNodeOptionsForSimulator(
      const tinyxml2::XMLElement* objectData);
  flatbuffers::Offset<schema::NodeAction> createNodeAction(const tinyxml2::XMLElement* objectData);
  flatbuffers::Offset<schema::TimeLine> createTimeLine(const tinyxml2::XMLElement* objectData);
  flatbuffers::Offset<schema::AnimationInfo> createAnimationInfo(const tinyxml2::XMLElement* objectData);
  // No element: no easing table.
  flatbuffers::Offset<schema::EasingData> createEasingData(const tinyxml2::XMLElement* objectData);
  flatbuffers::Offset<schema::PointFrame> createPointFrame(const tinyxml2::XMLElement* objectData);
  flatbuffers::Offset<schema::ScaleFrame> createScaleFrame(const tinyxml2::XMLElement* objectData);
  flatbuffers::Offset<schema::ColorFrame> createColorFrame(const tinyxml2::XMLElement* objectData);
  flatbuffers::Offset<schema::TextureFrame> createTextureFrame(const tinyxml2::XMLElement* objectData);
  flatbuffers::Offset<schema::EventFrame> createEventFrame(const tinyxml2::XMLElement* objectData);
  flatbuffers::Offset<schema::IntFrame> createIntFrame(const tinyxml2::XMLElement* objectData);
  flatbuffers::Offset<schema::BoolFrame> createBoolFrame(const tinyxml2::XMLElement* objectData);
  flatbuffers::Offset<schema::InnerActionFrame> createInnerActionFrame(const tinyxml2::XMLElement* objectData);
  flatbuffers::Offset<schema::BlendFrame> createBlendFrame(const tinyxml2::XMLElement* objectData);

  // Older class names read as their current ones ("Panel" is "Layout" ...).
  std::string getGUIClassName(const std::string& name);
  // An editor resource "Type": "Normal", "Default" and, for the simulator,
  // "MarkedSubImage" are plain files (0); any other text a sprite frame (1).
  int getResourceType(const std::string& key) const;

  // Set before each conversion by its callers; kept afterwards.
  void setSimulator(bool simulator) { _isSimulator = simulator; }
  bool isSimulator() const { return _isSimulator; }
  // For a reader writing a sprite-frame resource: appends the sheet `plist`
  // to the texture list of the conversion writing into `builder`, duplicates
  // kept. Ignored for any other builder (a reader used outside a conversion).
  void addTexture(flatbuffers::FlatBufferBuilder* builder, const std::string& plist);

  // The "Version" of the last "PropertyGroup" met, kept across conversions.
  const std::string& getEditorVersion() const { return _editorVersion; }

 private:
  struct Conversion {
    std::unique_ptr<flatbuffers::FlatBufferBuilder> builder;
    std::vector<flatbuffers::Offset<flatbuffers::String>> textures;
    bool writing = true;
  };

  flatbuffers::FlatBufferBuilder* convert(tinyxml2::XMLDocument& document, const std::string& source);
  // The builder of the conversion being written, or null.
  flatbuffers::FlatBufferBuilder* writingBuilder() const;
  flatbuffers::Offset<flatbuffers::Table> nodeOptions(const tinyxml2::XMLElement* objectData,
                                                      const std::string& className,
                                                      flatbuffers::FlatBufferBuilder* builder);

  std::vector<Conversion> _conversions;
  std::vector<flatbuffers::Offset<flatbuffers::String>> _textureImages;  // nothing fills it
  bool _isSimulator = false;
  std::string _editorVersion;
};

// One editor file converted for the length of a scope, as both simulator
// routes use it: sets the simulator flag, converts, verifies the buffer like
// any layout file and releases its builder at the end of the scope.
class SimulatorConversion {
 public:
  explicit SimulatorConversion(const std::string& filename);
  ~SimulatorConversion();
  SimulatorConversion(const SimulatorConversion&) = delete;
  SimulatorConversion& operator=(const SimulatorConversion&) = delete;

  // The verified root of the converted layout, or null (logged).
  const schema::StudioParseBinary* root() const { return _root; }

 private:
  flatbuffers::FlatBufferBuilder* _builder = nullptr;
  const schema::StudioParseBinary* _root = nullptr;
};

}  // namespace kitestudio
