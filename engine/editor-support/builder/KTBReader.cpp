/*
 * Reads a binary builder document, from a file or from memory, into a node tree and records its
 * animation in a KTBAnimationManager. A read goes header, string table, sequences, then node
 * records depth first. Each record's class name picks a NodeLoader from the library, which makes
 * the node and parses its properties; animated properties, outlets, custom properties, children
 * and the node-loaded listener follow. Every step checks the stream's failed state, and a failure
 * logs its reason and offset once and returns null. Embedded documents use a child reader that
 * copies this reader's loader library, callbacks, sprite sheets and depth, and shares its
 * root-to-manager map.
 */
#include "editor-support/builder/KTBReader.h"

#include <algorithm>
#include <utility>

#include "app/Director.h"
#include "editor-support/builder/KTBFile.h"
#include "editor-support/builder/KTBSequence.h"
#include "editor-support/builder/NodeLoader.h"
#include "editor-support/builder/NodeLoaderLibrary.h"
#include "foundation/FileNesting.h"
#include "foundation/FileUtils.h"
#include "foundation/Log.h"
#include "foundation/Macros.h"
#include "nodes/Node.h"
#include "nodes/SpriteFrame.h"
#include "nodes/SpriteFrameCache.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

namespace kitebuilder {

namespace {

// Shared by every reader: the static setter writes it and the static getter reads it, with no
// per-reader copy.
float sResolutionScale = 1.0f;
// The four bytes every document must start with, compared one by one in readHeader.
const char kMagic[4] = {'i', 'b', 'k', 't'};

// Points the reader's animated-property names at a record's set while alive.
class AnimatedPropsScope {
 public:
  // While the scope lives, the reader's animated-property slot points at the given set, or at
  // null.
  AnimatedPropsScope(std::set<std::string>*& slot, std::set<std::string>* set) : _slot(slot) { _slot = set; }
  // Writes null rather than the earlier pointer, so a scope nested inside another leaves the slot
  // empty when it ends instead of restoring the outer set.
  ~AnimatedPropsScope() { _slot = nullptr; }

 private:
  // Refers to the reader's own member, so the scope must not outlive the reader.
  std::set<std::string>*& _slot;
};

// Appends the (name, node) pairs of a nested reader's lists, when it has both.
void appendPairs(std::vector<std::string>& names, kite::Vector<kite::Node*>& nodes,
                 const std::vector<std::string>& fromNames, const kite::Vector<kite::Node*>& fromNodes) {
  // Nothing is appended unless both lists have entries; otherwise pairs are taken up to the
  // shorter list, e.g. 3 names and 2 nodes append 2 pairs and drop the third name.
  if (fromNames.empty() || fromNodes.empty()) return;
  size_t pairs = std::min(fromNames.size(), size_t(fromNodes.size()));
  for (size_t i = 0; i < pairs; ++i) {
    names.push_back(fromNames[i]);
    nodes.pushBack(fromNodes.at(ssize_t(i)));
  }
}

// Builds a fresh vector of string values in the same order on every call.
kite::ValueVector toValues(const std::vector<std::string>& names) {
  kite::ValueVector values;
  values.reserve(names.size());
  for (const std::string& name : names) values.emplace_back(name);
  return values;
}

}  // namespace

// Only the library is retained (released in the destructor); the assigner, resolver and listener
// are raw pointers that must outlive the reader.
KTBReader::KTBReader(NodeLoaderLibrary* library, KTBMemberVariableAssigner* assigner, KTBSelectorResolver* resolver,
                     NodeLoaderListener* listener)
    : _nodeLoaderLibrary(library),
      _nodeLoaderListener(listener),
      _memberVariableAssigner(assigner),
      _selectorResolver(resolver) {
  KT_SAFE_RETAIN(_nodeLoaderLibrary);
  // Gives the reader its own animation manager sized to the window; each read replaces that size.
  init();
}

// A child reader for an embedded document: it copies what a nested read needs, but not the owner,
// which readEmbeddedDocument sets afterwards.
KTBReader::KTBReader(KTBReader* parent) {
  if (parent) {
    // The set is copied, so sheets the child adds are not recorded in the parent's set.
    _loadedSpriteSheets = parent->_loadedSpriteSheets;
    _nodeLoaderLibrary = parent->_nodeLoaderLibrary;
    KT_SAFE_RETAIN(_nodeLoaderLibrary);
    _memberVariableAssigner = parent->_memberVariableAssigner;
    _selectorResolver = parent->_selectorResolver;
    _nodeLoaderListener = parent->_nodeLoaderListener;
    _ktbRootPath = parent->_ktbRootPath;
    // Copied so the nesting limit counts records across embedded documents, not per document.
    _nodeDepth = parent->_nodeDepth;
  }
  // With a null parent the reader has no loader library, and a read through readNodeGraphFromData
  // logs and returns null.
  init();
}

// Has no loader library either, so data reads are refused in the same way.
KTBReader::KTBReader() { init(); }

// Releases the three members the reader retains; the raw assigner, resolver and listener are left
// alone.
KTBReader::~KTBReader() {
  KT_SAFE_RELEASE(_owner);
  KT_SAFE_RELEASE(_nodeLoaderLibrary);
  KT_SAFE_RELEASE(_animationManager);
}

// The manager starts with one reference from its creation; the setter retains it and the release
// drops back, leaving the reader as its only holder.
bool KTBReader::init() {
  auto* manager = new KTBAnimationManager();
  setAnimationManager(manager);
  manager->release();
  manager->setRootContainerSize(kite::Director::getInstance()->getWinSize());
  return true;
}

// Retaining before releasing keeps a manager alive when the current one is passed again.
void KTBReader::setAnimationManager(KTBAnimationManager* manager) {
  KT_SAFE_RETAIN(manager);
  KT_SAFE_RELEASE(_animationManager);
  _animationManager = manager;
}

void KTBReader::setOwner(kite::Ref* owner) {
  KT_SAFE_RETAIN(owner);
  KT_SAFE_RELEASE(_owner);
  _owner = owner;
}

float KTBReader::getResolutionScale() { return sResolutionScale; }

void KTBReader::setResolutionScale(float scale) { sResolutionScale = scale; }

// No owner, and the window size stands in for the parent size.
kite::Node* KTBReader::readNodeGraphFromFile(const char* fileName) {
  return readNodeGraphFromFile(fileName, nullptr, kite::Director::getInstance()->getWinSize());
}

// Same as above with an owner; the window size stands in for the parent size.
kite::Node* KTBReader::readNodeGraphFromFile(const char* fileName, kite::Ref* owner) {
  return readNodeGraphFromFile(fileName, owner, kite::Director::getInstance()->getWinSize());
}

// A null or empty name reads nothing. The extension is added only when missing, so "menu" and
// "menu.ktbi" both read "menu.ktbi".
kite::Node* KTBReader::readNodeGraphFromFile(const char* fileName, kite::Ref* owner, const kite::Size& parentSize) {
  if (!fileName || !*fileName) return nullptr;
  std::string name = fileName;
  if (!endsWith(name, ".ktbi")) name += ".ktbi";
  kite::FileUtils* files = kite::FileUtils::getInstance();
  std::string path = files->fullPathForFilename(name);
  kite::FileNesting nesting(path);
  // When the nesting guard does not enter the path, the read returns null without loading the
  // file.
  if (!nesting.entered()) return nullptr;
  auto data = std::make_shared<kite::Data>(files->getDataFromFile(path));
  // Kept for log messages: the resolved path, or the given name when resolution yields an empty
  // path.
  _sourceName = path.empty() ? name : path;
  return readNodeGraphFromData(std::move(data), owner, parentSize);
}

kite::Node* KTBReader::readNodeGraphFromData(std::shared_ptr<kite::Data> data, kite::Ref* owner,
                                             const kite::Size& parentSize) {
  // Checked here, before any byte is read, because every node record needs a loader from the
  // library.
  if (!_nodeLoaderLibrary) {
    kite::log("KTBReader: no node loader library, cannot read %s", _sourceName.c_str());
    return nullptr;
  }
  _data = std::move(data);
  // Null data gives an empty stream, which readHeader turns into a quiet null result.
  _stream.reset(_data ? _data->getBytes() : nullptr, _data ? size_t(_data->getSize()) : 0);
  setOwner(owner);
  _animationManager->setRootContainerSize(parentSize);
  // The manager gets the owner as a raw pointer; the reader holds the retained reference.
  _animationManager->_owner = _owner;

  // Collects document root to manager pairs for this document and, through the shared pointer, for
  // every embedded document read during it.
  auto managers = std::make_shared<NodeManagerMap>();
  // Cleanup clears user objects over the whole tree first, so the loop below is what leaves
  // managers attached.
  kite::Node* root = readFileWithCleanUp(true, managers);
  if (root) {
    // An autoplay id of -1 means no sequence starts on its own.
    if (_animationManager->getAutoPlaySequenceId() != -1)
      _animationManager->runAnimationsForSequenceIdTweenDuration(_animationManager->getAutoPlaySequenceId(), 0);
    // Each root in the map, the top one and every embedded one, gets its document's manager as
    // user object; JS-controlled reads also keep the pairs in the reader.
    for (const auto& entry : *managers) {
      entry.first->setUserObject(entry.second);
      if (_jsControlled) {
        _nodesWithAnimationManagers.pushBack(entry.first);
        _animationManagersForNodes.pushBack(entry.second);
      }
    }
  }
  // Later log messages name "data" unless a file read sets the name again.
  _sourceName = "data";
  return root;
}

kite::Node* KTBReader::failedRead() {
  // Logs only when a reason was given; a failure without one, such as a missing loader, has
  // already logged its own message.
  if (!_stream.failReason().empty())
    kite::log("KTBReader: cannot read %s: %s at byte %zu", _sourceName.c_str(), _stream.failReason().c_str(),
              _stream.failOffset());
  return nullptr;
}

// Order matters: node records refer to the string table by index, so it and the sequences must be
// read before the graph.
kite::Node* KTBReader::readFileWithCleanUp(bool cleanUp, std::shared_ptr<NodeManagerMap> managers) {
  // A header that fails without failing the stream (no data, or a version mismatch already logged)
  // returns null without a further message.
  if (!readHeader()) return _stream.failed() ? failedRead() : nullptr;
  readStringCache();
  readSequences();
  // Set before the graph so child readers made while loading nodes share the same map.
  _animationManagers = std::move(managers);
  kite::Node* rootBefore = _animationManager->getRootNode();
  kite::Node* root = _stream.failed() ? nullptr : readNodeGraph(nullptr);
  if (_stream.failed()) {
    // The nodes read so far die with the autorelease pool.
    if (!rootBefore) _animationManager->setRootNode(nullptr);
    return failedRead();
  }
  if (!root) return nullptr;
  // Records this document's root so the outer read can attach the manager to it.
  if (_animationManagers) _animationManagers->insert(root, _animationManager);
  if (cleanUp) cleanUpNodeGraph(root);
  return root;
}

// Recursion goes as deep as the tree, and every node's user object ends up null.
void KTBReader::cleanUpNodeGraph(kite::Node* node) {
  node->setUserObject(nullptr);
  for (kite::Node* child : node->getChildren()) cleanUpNodeGraph(child);
}

bool KTBReader::readHeader() {
  // No data returns false without failing the stream, so the caller logs nothing.
  if (!_stream.hasData()) return false;
  const unsigned char* magic = _stream.readBytes(sizeof kMagic);
  if (!magic) return false;
  for (size_t i = 0; i < sizeof kMagic; ++i)
    if (magic[i] != static_cast<unsigned char>(kMagic[i])) return false;
  int version = readInt(false);
  if (_stream.failed()) return false;
  // Any version other than the reader's own is refused, whether older or newer.
  if (version != kVersion) {
    kite::log("WARNING! Incompatible ktbi file version (file: %d reader: %d)", version, kVersion);
    return false;
  }
  // Any nonzero byte marks the document as JS-controlled; the manager gets the same flag.
  _jsControlled = readByte() != 0;
  _animationManager->_jsControlled = _jsControlled;
  return !_stream.failed();
}

int KTBReader::readCount(const char* what) {
  // A count that checkCount rejects reads as 0, so loops bounded by it run zero times and callers
  // then test the stream's failed state.
  int count = readInt(false);
  return _stream.checkCount(count, what) ? count : 0;
}

bool KTBReader::readStringCache() {
  int count = readCount("string count past the end of the data");
  // Strings are appended, so indexes count from whatever the table already holds.
  _stringCache.reserve(_stringCache.size() + size_t(count));
  for (int i = 0; i < count && !_stream.failed(); ++i) _stringCache.push_back(readUTF8());
  return !_stream.failed();
}

std::string KTBReader::readCachedString() {
  int index = readInt(false);
  if (_stream.failed()) return std::string();
  // The index is compared as unsigned, so a negative index such as -1 wraps to a huge value and
  // fails here as well.
  if (size_t(index) >= _stringCache.size()) {
    _stream.fail("string index past the string table");
    return std::string();
  }
  return _stringCache[size_t(index)];
}

bool KTBReader::readSequences() {
  int count = readCount("sequence count past the end of the data");
  // Each sequence holds, in order: duration, name, id, chained id, callback channel and sound
  // channel; the autoplay id follows all of them.
  kite::Vector<KTBSequence*>& sequences = _animationManager->getSequences();
  for (int i = 0; i < count && !_stream.failed(); ++i) {
    auto* sequence = new KTBSequence();
    sequence->setDuration(readFloat());
    sequence->setName(readCachedString().c_str());
    sequence->setSequenceId(readInt(false));
    sequence->setChainedSequenceId(readInt(true));
    // The vector's push retains the sequence and the release drops the creation reference, so a
    // sequence whose channels fail to read is freed rather than kept.
    if (readCallbackKeyframesForSeq(sequence) && readSoundKeyframesForSeq(sequence)) sequences.pushBack(sequence);
    sequence->release();
  }
  _animationManager->setAutoPlaySequenceId(readInt(true));
  return !_stream.failed();
}

KTBSequenceProperty* KTBReader::readChannel(const std::function<kite::Value()>& readEntry) {
  int count = readCount("key frame count past the end of the data");
  // A zero count yields null, and the sequence then keeps no channel of that kind.
  if (count == 0) return nullptr;
  auto* channel = new KTBSequenceProperty();
  channel->autorelease();
  for (int i = 0; i < count && !_stream.failed(); ++i) {
    auto* keyframe = new KTBKeyframe();
    keyframe->setTime(readFloat());
    // Each entry is a time followed by what the given reader reads; the key frame's reference
    // passes to the channel's vector.
    keyframe->setValue(readEntry());
    channel->getKeyframes().pushBack(keyframe);
    keyframe->release();
  }
  return channel;
}

bool KTBReader::readCallbackKeyframesForSeq(KTBSequence* seq) {
  KTBSequenceProperty* channel = readChannel([this] {
    std::string name = readCachedString();
    int targetType = readInt(false);
    // JS-controlled documents also list "type:name", e.g. target type 1 and name onDone give
    // "1:onDone".
    if (_jsControlled)
      _animationManager->getKeyframeCallbacks().emplace_back(std::to_string(targetType) + ":" + name);
    // The key frame value is the pair [name, target type].
    return kite::Value(kite::ValueVector{kite::Value(name), kite::Value(targetType)});
  });
  if (channel) seq->setCallbackChannel(channel);
  return !_stream.failed();
}

bool KTBReader::readSoundKeyframesForSeq(KTBSequence* seq) {
  KTBSequenceProperty* channel = readChannel([this] {
    std::string file = readCachedString();
    float pitch = readFloat();
    float pan = readFloat();
    float gain = readFloat();
    // The key frame value is [file, pitch, pan, gain], read in that same order.
    return kite::Value(kite::ValueVector{kite::Value(file), kite::Value(pitch), kite::Value(pan), kite::Value(gain)});
  });
  if (channel) seq->setSoundChannel(channel);
  return !_stream.failed();
}

KTBKeyframe* KTBReader::readKeyframe(PropertyType type) {
  auto* keyframe = new KTBKeyframe();
  keyframe->autorelease();
  keyframe->setTime(readFloat());
  int easing = readInt(false);
  float easingOpt = 0;
  // The easing option is present only for easing types from EASE_IN to ELASTIC_INOUT in the enum's
  // order; other types read no option and keep 0.
  if (easing >= int(KTBKeyframe::EasingType::EASE_IN) && easing <= int(KTBKeyframe::EasingType::ELASTIC_INOUT))
    easingOpt = readFloat();
  keyframe->setEasingType(static_cast<KTBKeyframe::EasingType>(easing));
  keyframe->setEasingOpt(easingOpt);
  switch (type) {
    case PropertyType::POSITION:
    // Position, locked scale and paired floats share one layout: the value is [x, y].
    case PropertyType::SCALE_LOCK:
    case PropertyType::FLOAT_XY: {
      float x = readFloat();
      float y = readFloat();
      keyframe->setValue(kite::Value(kite::ValueVector{kite::Value(x), kite::Value(y)}));
      break;
    }
    case PropertyType::DEGREES:
      keyframe->setValue(kite::Value(readFloat()));
      break;
    case PropertyType::CHECK:
      keyframe->setValue(kite::Value(readBool()));
      break;
    case PropertyType::SPRITEFRAME: {
      std::string sheet = readCachedString();
      std::string file = readCachedString();
      // The frame is loaded only when both names were read; a frame that cannot be found leaves
      // the object null.
      if (!_stream.failed()) keyframe->setObject(loadSpriteFrame(sheet, file));
      break;
    }
    case PropertyType::BYTE:
      keyframe->setValue(kite::Value(readByte()));
      break;
    case PropertyType::COLOR3: {
      unsigned char r = readByte();
      unsigned char g = readByte();
      unsigned char b = readByte();
      kite::ValueMap color;
      // Colors are kept as a map with keys r, g and b.
      color["r"] = kite::Value(r);
      color["g"] = kite::Value(g);
      color["b"] = kite::Value(b);
      keyframe->setValue(kite::Value(std::move(color)));
      break;
    }
    default:
      break;
  }
  return keyframe;
}

kite::SpriteFrame* KTBReader::loadSpriteFrame(const std::string& spriteSheet, const std::string& spriteFile) {
  // An empty file name yields no frame.
  if (spriteFile.empty()) return nullptr;
  if (spriteSheet.empty()) {
    // Without a sheet the file is loaded as a whole texture under the root path, and the frame
    // covers all of it, e.g. a 64 by 32 texture gives the rect (0, 0, 64, 32).
    kite::Texture2D* texture =
        kite::Director::getInstance()->getTextureCache()->addImage(_ktbRootPath + spriteFile);
    if (!texture) return nullptr;
    kite::Size size = texture->getContentSize();
    return kite::SpriteFrame::createWithTexture(texture, kite::Rect(0, 0, size.width, size.height));
  }
  std::string path = _ktbRootPath + spriteSheet;
  kite::SpriteFrameCache* cache = kite::SpriteFrameCache::getInstance();
  // A sheet goes into the frame cache once per reader's set; after that the frame is looked up by
  // its name alone.
  if (_loadedSpriteSheets.insert(path).second) cache->addSpriteFramesWithFile(path);
  return cache->getSpriteFrameByName(spriteFile);
}

kite::Node* KTBReader::readNodeGraph(kite::Node* parent) {
  if (_stream.failed()) return nullptr;
  // Depth counts open records, including those of enclosing documents, so the limit holds across
  // embedding.
  if (_nodeDepth >= kMaxNodeDepth) {
    _stream.fail("node records nest too deep");
    return nullptr;
  }
  ++_nodeDepth;
  kite::Node* node = readNodeGraphChecked(parent);
  --_nodeDepth;
  // A failure anywhere below makes this return null, even when a node was made.
  return _stream.failed() ? nullptr : node;
}

kite::Node* KTBReader::readNodeGraphChecked(kite::Node* parent) {
  // A record holds: class name, controller name (JS-controlled only), assignment type, and an
  // assignment name when that type is nonzero.
  std::string className = readCachedString();
  std::string controllerName;
  if (_jsControlled) controllerName = readCachedString();
  int memberVarAssignmentType = readInt(false);
  std::string memberVarAssignmentName;
  if (memberVarAssignmentType != 0) memberVarAssignmentName = readCachedString();
  if (_stream.failed()) return nullptr;

  NodeLoader* loader = _nodeLoaderLibrary->getNodeLoader(className.c_str());
  if (!loader) {
    // The rest of the record cannot be skipped: the whole read ends here.
    kite::log("no corresponding node loader for %s", className.c_str());
    // Failing without a reason keeps failedRead from logging a second line for the same fault.
    _stream.fail(nullptr);
    return nullptr;
  }
  kite::Node* node = loader->loadNode(parent, this);
  if (!node) {
    _stream.fail("a node loader made no node");
    return nullptr;
  }
  // The first node made becomes the root, before its own properties are parsed; in a child reader
  // that is the embedded document's root.
  if (!_animationManager->getRootNode()) _animationManager->setRootNode(node);
  // Only the root's controller name is kept; those of other nodes are read and dropped.
  if (_jsControlled && node == _animationManager->getRootNode())
    _animationManager->setDocumentControllerName(controllerName);

  {
    std::set<std::string> animatedProps;
    // While this scope lives, the reader's animated-property slot points at this record's set,
    // which the property loop below fills.
    AnimatedPropsScope scope(_animatedProps, &animatedProps);
    KTBAnimationManager::SequenceProperties sequences;
    // Per sequence: id and property count; per property: name, type, key frame count and key
    // frames.
    int sequenceCount = readCount("animated sequence count past the end of the data");
    for (int i = 0; i < sequenceCount && !_stream.failed(); ++i) {
      int sequenceId = readInt(false);
      int propertyCount = readCount("animated property count past the end of the data");
      kite::Map<std::string, KTBSequenceProperty*> properties;
      for (int j = 0; j < propertyCount && !_stream.failed(); ++j) {
        auto* property = new KTBSequenceProperty();
        std::string name = readCachedString();
        property->setName(name.c_str());
        int type = readInt(false);
        property->setType(type);
        animatedProps.insert(name);
        int keyframeCount = readCount("key frame count past the end of the data");
        for (int k = 0; k < keyframeCount && !_stream.failed(); ++k)
          property->getKeyframes().pushBack(readKeyframe(static_cast<PropertyType>(type)));
        // The map takes a reference, so releasing the creation reference leaves the map as owner.
        properties.insert(name, property);
        property->release();
      }
      // A repeated sequence id replaces the properties read for it earlier.
      sequences[sequenceId] = properties;
    }
    if (_stream.failed()) return nullptr;
    // Only nodes with at least one animated sequence are recorded in the manager.
    if (sequenceCount > 0) _animationManager->addNode(node, sequences);

    // The loader reads this node's property block from the reader's stream, right after the
    // animation block.
    loader->parseProperties(node, parent, this);
    if (_stream.failed()) return nullptr;

    bool isKTBFile = false;
    // A placeholder with an embedded root is replaced by that root, which takes over position,
    // rotation, scale, tag, visibility and the placeholder's animations.
    if (auto* file = dynamic_cast<KTBFile*>(node)) {
      if (kite::Node* embedded = file->getKTBFileNode()) {
        isKTBFile = true;
        embedded->setPosition(file->getPosition());
        embedded->setRotation(file->getRotation());
        embedded->setScaleX(file->getScaleX());
        embedded->setScaleY(file->getScaleY());
        embedded->setTag(file->getTag());
        embedded->setVisible(file->isVisible());
        _animationManager->moveAnimationsFromNode(file, embedded);
        // The placeholder would be left a dead root.
        if (_animationManager->getRootNode() == file) _animationManager->setRootNode(embedded);
        file->setKTBFileNode(nullptr);  // the creation reference keeps it until it is added
        // From here the embedded root stands for the record: it receives outlets, custom
        // properties and children, and the caller adds it instead of the placeholder.
        node = embedded;
      }
    }

    if (memberVarAssignmentType != 0) {
      auto targetType = static_cast<TargetType>(memberVarAssignmentType);
      // Outside JS control the target's own assigner is asked first, and the reader's assigner
      // only when the target declines or does not implement the interface.
      if (!_jsControlled) {
        kite::Ref* target = nullptr;
        if (targetType == TargetType::DOCUMENT_ROOT)
          target = _animationManager->getRootNode();
        else if (targetType == TargetType::OWNER)
          target = _owner;
        if (target) {
          bool assigned = false;
          if (auto* assigner = dynamic_cast<KTBMemberVariableAssigner*>(target))
            assigned = assigner->assignMemberVariable(target, memberVarAssignmentName.c_str(), node);
          if (!assigned && _memberVariableAssigner)
            _memberVariableAssigner->assignMemberVariable(target, memberVarAssignmentName.c_str(), node);
        }
      } else if (targetType == TargetType::DOCUMENT_ROOT) {
        _animationManager->addDocumentOutletName(memberVarAssignmentName);
        _animationManager->addDocumentOutletNode(node);
      } else {
        addOwnerOutletName(memberVarAssignmentName);
        addOwnerOutletNode(node);
      }
    }

    const kite::ValueMap& customProperties = loader->getCustomProperties();
    // Custom properties are offered only to a node that implements the assigner; for any other
    // node the reader's assigner is not consulted.
    if (!customProperties.empty() && !_jsControlled) {
      if (auto* assigner = dynamic_cast<KTBMemberVariableAssigner*>(node)) {
        for (const auto& entry : customProperties) {
          bool assigned = assigner->assignCustomProperty(node, entry.first.c_str(), entry.second);
          if (!assigned && _memberVariableAssigner)
            _memberVariableAssigner->assignCustomProperty(node, entry.first.c_str(), entry.second);
        }
      }
    }

    int childCount = 0;
    {
      // The record's set is dropped before its children are read.
      AnimatedPropsScope dropped(_animatedProps, nullptr);
      // Each child is added only after its own subtree is read and its listener has run, so
      // nodeLoaded sees a child without its parent attached.
      childCount = readCount("child count past the end of the data");
      for (int i = 0; i < childCount && !_stream.failed(); ++i) {
        kite::Node* child = readNodeGraph(node);
        if (child) node->addChild(child);
      }
    }
    if (_stream.failed()) return nullptr;

    // A substituted embedded root is not reported here. Otherwise exactly one listener is told,
    // the node itself first, after all its children are attached.
    if (!isKTBFile) {
      if (auto* listener = dynamic_cast<NodeLoaderListener*>(node))
        listener->nodeLoaded(node, loader);
      else if (_nodeLoaderListener)
        _nodeLoaderListener->nodeLoaded(node, loader);
    }
  }
  return node;
}

kite::Node* KTBReader::readEmbeddedDocument(const std::string& fileName, kite::Node* parent) {
  // The extension is replaced, e.g. "ui/panel.ktb" and "ui/panel" both become "ui/panel.ktbi".
  std::string name = deletePathExtension(fileName) + ".ktbi";
  kite::FileUtils* files = kite::FileUtils::getInstance();
  std::string path = files->fullPathForFilename(name);
  kite::FileNesting nesting(path);
  if (!nesting.entered()) return nullptr;

  // The child reader is autoreleased, so it lives until the pool drains, past the end of this
  // read.
  auto* nested = new KTBReader(this);
  nested->autorelease();
  // A placeholder that is its document's root has no parent: the document's size stands in.
  nested->_animationManager->setRootContainerSize(parent ? parent->getContentSize()
                                                         : _animationManager->getRootContainerSize());
  nested->_data = std::make_shared<kite::Data>(files->getDataFromFile(path));
  // No library check here: the child reader copied its library from this reader, which was checked
  // before reading began.
  nested->_stream.reset(nested->_data->getBytes(), size_t(nested->_data->getSize()));
  nested->_sourceName = path.empty() ? name : path;
  // The child shares this reader's owner; its manager gets a raw pointer to it as well.
  nested->setOwner(_owner);
  nested->_animationManager->_owner = _owner;

  // Sharing the map lets the outer read attach the child's manager to the embedded root; cleanup
  // is skipped because the outer read cleans the whole tree.
  kite::Node* root = nested->readFileWithCleanUp(false, _animationManagers);
  KTBAnimationManager* nestedManager = nested->_animationManager;
  // The embedded document's autoplay starts now, before the outer document's own.
  if (root && nestedManager->getAutoPlaySequenceId() != -1)
    nestedManager->runAnimationsForSequenceIdTweenDuration(nestedManager->getAutoPlaySequenceId(), 0);
  // The child's owner was just set to this reader's, so owner names and nodes are merged only when
  // neither reader has an owner and both are JS-controlled.
  if (_jsControlled && nested->_jsControlled && !nested->_owner) {
    appendPairs(_ownerCallbackNames, _ownerCallbackNodes, nested->_ownerCallbackNames, nested->_ownerCallbackNodes);
    appendPairs(_ownerOutletNames, _ownerOutletNodes, nested->_ownerOutletNames, nested->_ownerOutletNodes);
  }
  return root;
}

void KTBReader::addOwnerOutletNode(kite::Node* node) {
  // Null nodes are skipped, so names and nodes can differ in count; appendPairs pairs only up to
  // the shorter list.
  if (node) _ownerOutletNodes.pushBack(node);
}

// Converts on every call, returning a new vector each time.
kite::ValueVector KTBReader::getOwnerOutletNames() const { return toValues(_ownerOutletNames); }

void KTBReader::addOwnerCallbackNode(kite::Node* node) {
  if (node) _ownerCallbackNodes.pushBack(node);
}

void KTBReader::addOwnerCallbackControlEvents(kite::extension::Control::EventType events) {
  // Events are kept as their integer value.
  _ownerCallbackControlEvents.push_back(kite::Value(static_cast<int>(events)));
}

kite::ValueVector KTBReader::getOwnerCallbackNames() const { return toValues(_ownerCallbackNames); }

// Document callbacks go to the manager, unlike owner callbacks, which the reader keeps.
void KTBReader::addDocumentCallbackName(std::string name) { _animationManager->addDocumentCallbackName(std::move(name)); }

void KTBReader::addDocumentCallbackNode(kite::Node* node) { _animationManager->addDocumentCallbackNode(node); }

void KTBReader::addDocumentCallbackControlEvents(kite::extension::Control::EventType events) {
  _animationManager->addDocumentCallbackControlEvents(events);
}

bool KTBReader::endsWith(const std::string& text, const std::string& ending) {
  // Checking the sizes first keeps the subtraction from going below zero, so a shorter text is
  // simply false.
  return ending.size() <= text.size() && text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

std::string KTBReader::lastPathComponent(const std::string& path) {
  size_t slash = path.rfind('/');
  // "a/b/c.png" gives "c.png", a path without a slash is returned whole, and a trailing slash
  // gives an empty string.
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string KTBReader::deletePathExtension(const std::string& path) {
  size_t dot = path.rfind('.');
  // Cuts at the last dot anywhere in the path, so "x.tar.gz" gives "x.tar"; a path without a dot
  // is returned unchanged.
  return dot == std::string::npos ? path : path.substr(0, dot);
}

}  // namespace kitebuilder
