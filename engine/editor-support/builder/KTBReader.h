// Reads a builder document (".ktbi") into a node tree: header, string table,
// sequences, then the node records, each built by the loader registered for
// its class name. Sequences and animated properties go to one animation
// manager per document; embedded documents are read by nested readers.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "editor-support/builder/KTBAnimationManager.h"
#include "editor-support/builder/KTBProtocols.h"
#include "editor-support/builder/KTBStream.h"
#include "extensions/Control.h"
#include "foundation/Data.h"
#include "foundation/Geometry.h"
#include "foundation/Map.h"
#include "foundation/Ref.h"
#include "foundation/Value.h"
#include "foundation/Vector.h"

namespace kite {
class Node;
class SpriteFrame;
}  // namespace kite

namespace kitebuilder {

class NodeLoader;
class NodeLoaderLibrary;
class KTBKeyframe;

class KTBReader : public kite::Ref {
 public:
  static constexpr int kVersion = 5;
  // Deepest nesting of node records in one load, embedded documents included.
  static constexpr int kMaxNodeDepth = 256;

  enum class PropertyType : int {
    POSITION = 0,
    SIZE,
    POINT,
    POINT_LOCK,
    SCALE_LOCK,
    DEGREES,
    INTEGER,
    FLOAT,
    FLOAT_VAR,
    CHECK,
    SPRITEFRAME,
    TEXTURE,
    BYTE,
    COLOR3,
    COLOR4F_VAR,
    FLIP,
    BLEND_MODE,
    FNT_FILE,
    TEXT,
    FONT_TTF,
    INTEGER_LABELED,
    BLOCK,
    ANIMATION,
    KTB_FILE,
    STRING,
    BLOCK_CONTROL,
    FLOAT_SCALE,
    FLOAT_XY,
  };
  static constexpr int kLastPropertyType = int(PropertyType::FLOAT_XY);

  enum class PositionType : int {
    RELATIVE_BOTTOM_LEFT = 0,
    RELATIVE_TOP_LEFT,
    RELATIVE_TOP_RIGHT,
    RELATIVE_BOTTOM_RIGHT,
    PERCENT,
    MULTIPLY_RESOLUTION,
  };

  enum class ScaleType : int { ABSOLUTE = 0, MULTIPLY_RESOLUTION };

  // Target of outlets, blocks and callback key frames.
  enum class TargetType : int { NONE = 0, DOCUMENT_ROOT = 1, OWNER = 2 };

  using NodeManagerMap = kite::Map<kite::Node*, KTBAnimationManager*>;

  KTBReader(NodeLoaderLibrary* library, KTBMemberVariableAssigner* assigner = nullptr,
            KTBSelectorResolver* resolver = nullptr, NodeLoaderListener* listener = nullptr);
  // A nested reader for an embedded document of `parent`'s load.
  explicit KTBReader(KTBReader* parent);
  KTBReader();
  ~KTBReader() override;
  bool init();

  void setKTBRootPath(const char* rootPath) { _ktbRootPath = rootPath ? rootPath : ""; }
  const std::string& getKTBRootPath() const { return _ktbRootPath; }
  KTBAnimationManager* getAnimationManager() const { return _animationManager; }
  void setAnimationManager(KTBAnimationManager* manager);
  const std::shared_ptr<NodeManagerMap>& getAnimationManagers() const { return _animationManagers; }
  void setAnimationManagers(std::shared_ptr<NodeManagerMap> managers) { _animationManagers = std::move(managers); }
  kite::Ref* getOwner() const { return _owner; }
  bool isJSControlled() const { return _jsControlled; }
  KTBSelectorResolver* getKTBSelectorResolver() const { return _selectorResolver; }
  KTBMemberVariableAssigner* getKTBMemberVariableAssigner() const { return _memberVariableAssigner; }
  NodeLoaderLibrary* getNodeLoaderLibrary() const { return _nodeLoaderLibrary; }
  // The animated properties of the node record being read; null between records.
  std::set<std::string>* getAnimatedProperties() const { return _animatedProps; }
  std::set<std::string>& getLoadedSpriteSheet() { return _loadedSpriteSheets; }

  static float getResolutionScale();
  static void setResolutionScale(float scale);

  kite::Node* readNodeGraphFromFile(const char* fileName);
  kite::Node* readNodeGraphFromFile(const char* fileName, kite::Ref* owner);
  kite::Node* readNodeGraphFromFile(const char* fileName, kite::Ref* owner, const kite::Size& parentSize);
  kite::Node* readNodeGraphFromData(std::shared_ptr<kite::Data> data, kite::Ref* owner,
                                    const kite::Size& parentSize);
  kite::Node* readFileWithCleanUp(bool cleanUp, std::shared_ptr<NodeManagerMap> managers);
  // Clears the user objects of the subtree.
  void cleanUpNodeGraph(kite::Node* node);

  // The embedded document `fileName` (root path already prefixed) for a
  // placeholder under `parent`; null when it cannot be read.
  kite::Node* readEmbeddedDocument(const std::string& fileName, kite::Node* parent);
  // A sprite frame: from the image file when the sheet is empty, else from
  // the sheet (loaded once per reader). Null for an empty image file.
  kite::SpriteFrame* loadSpriteFrame(const std::string& spriteSheet, const std::string& spriteFile);

  bool readHeader();
  bool readStringCache();
  bool readSequences();
  kite::Node* readNodeGraph(kite::Node* parent);
  KTBKeyframe* readKeyframe(PropertyType type);
  bool readCallbackKeyframesForSeq(KTBSequence* seq);
  bool readSoundKeyframesForSeq(KTBSequence* seq);

  int readInt(bool isSigned) { return _stream.readInt(isSigned); }
  float readFloat() { return _stream.readFloat(); }
  bool readBool() { return _stream.readBool(); }
  unsigned char readByte() { return _stream.readByte(); }
  std::string readUTF8() { return _stream.readUTF8(); }
  std::string readCachedString();
  bool getBit() { return _stream.getBit(); }
  // A count of entries read from the document, checked against the bytes left; 0 on failure.
  int readCount(const char* what);
  // Fails the read unless 0 <= count <= the bytes left.
  bool checkCount(int64_t count, const char* what) { return _stream.checkCount(count, what); }
  // The read has failed (malformed, truncated or abandoned): nothing more is read.
  bool failed() const { return _stream.failed(); }
  // Abandons the read; `reason` (may be null) is logged with the byte offset at the end.
  void fail(const char* reason) { _stream.fail(reason); }

  void addOwnerOutletName(std::string name) { _ownerOutletNames.push_back(std::move(name)); }
  void addOwnerOutletNode(kite::Node* node);
  kite::ValueVector getOwnerOutletNames() const;
  kite::Vector<kite::Node*>& getOwnerOutletNodes() { return _ownerOutletNodes; }
  void addOwnerCallbackName(std::string name) { _ownerCallbackNames.push_back(std::move(name)); }
  void addOwnerCallbackNode(kite::Node* node);
  void addOwnerCallbackControlEvents(kite::extension::Control::EventType events);
  kite::ValueVector getOwnerCallbackNames() const;
  kite::Vector<kite::Node*>& getOwnerCallbackNodes() { return _ownerCallbackNodes; }
  kite::ValueVector& getOwnerCallbackControlEvents() { return _ownerCallbackControlEvents; }
  void addDocumentCallbackName(std::string name);
  void addDocumentCallbackNode(kite::Node* node);
  void addDocumentCallbackControlEvents(kite::extension::Control::EventType events);
  kite::Vector<kite::Node*>& getNodesWithAnimationManagers() { return _nodesWithAnimationManagers; }
  kite::Vector<KTBAnimationManager*>& getAnimationManagersForNodes() { return _animationManagersForNodes; }

  static bool endsWith(const std::string& text, const std::string& ending);
  static std::string lastPathComponent(const std::string& path);
  static std::string deletePathExtension(const std::string& path);

 private:
  kite::Node* readNodeGraphChecked(kite::Node* parent);
  // A callback or sound channel: count, then per key frame its time and the entry `readEntry` reads.
  KTBSequenceProperty* readChannel(const std::function<kite::Value()>& readEntry);
  void setOwner(kite::Ref* owner);
  // Logs a failed read once (file and byte offset) and gives null.
  kite::Node* failedRead();

  std::shared_ptr<kite::Data> _data;
  KTBStream _stream;
  std::vector<std::string> _stringCache;
  std::set<std::string> _loadedSpriteSheets;
  kite::Ref* _owner = nullptr;
  KTBAnimationManager* _animationManager = nullptr;
  std::shared_ptr<NodeManagerMap> _animationManagers;
  std::set<std::string>* _animatedProps = nullptr;
  NodeLoaderLibrary* _nodeLoaderLibrary = nullptr;
  NodeLoaderListener* _nodeLoaderListener = nullptr;
  KTBMemberVariableAssigner* _memberVariableAssigner = nullptr;
  KTBSelectorResolver* _selectorResolver = nullptr;
  std::vector<std::string> _ownerOutletNames;
  kite::Vector<kite::Node*> _ownerOutletNodes;
  kite::Vector<kite::Node*> _nodesWithAnimationManagers;
  kite::Vector<KTBAnimationManager*> _animationManagersForNodes;
  std::vector<std::string> _ownerCallbackNames;
  kite::Vector<kite::Node*> _ownerCallbackNodes;
  kite::ValueVector _ownerCallbackControlEvents;
  std::string _ktbRootPath;
  bool _jsControlled = false;
  // What failures name: the document's path, or "data".
  std::string _sourceName = "data";
  int _nodeDepth = 0;
};

}  // namespace kitebuilder
