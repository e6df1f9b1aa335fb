/*
 * Builds a node tree from a scene file in JSON or binary form and attaches the components each
 * game object lists. createNodeWithSceneFile picks the reader by extension. Each reader recurses
 * through createObject: readComponent gathers components into a Collected, gameObjectNode makes or
 * takes the object's node, properties are applied, the remaining components are attached, and
 * children are visited under a Walk that bounds depth and, for binary files, the records visited.
 * The root is held in _node until the next load, and getNodeByTag searches it. Triggers are parsed
 * from the same document after the tree is built.
 */
#include "editor-support/studio/SceneReader.h"

#include <rapidjson/document.h>

#include <cstdlib>
#include <cstring>

#include "editor-support/studio/ComAudio.h"
#include "editor-support/studio/ComRender.h"
#include "editor-support/studio/DictionaryHelper.h"
#include "editor-support/studio/KiteLoader.h"
#include "editor-support/studio/ReadingRules.h"
#include "editor-support/studio/SceneEntry.h"
#include "editor-support/studio/StudioReaders.h"
#include "editor-support/studio/TriggerMng.h"
#include "foundation/Data.h"
#include "foundation/FileUtils.h"
#include "foundation/KeepAlive.h"
#include "foundation/Log.h"
#include "foundation/ObjectFactory.h"
#include "foundation/ScriptSupport.h"
#include "foundation/Vector.h"
#include "nodes/Component.h"
#include "nodes/Node.h"

namespace kitestudio {

// The state of one load: the depth check, the binary document and its visit
// budget (game objects and component entries together).
struct SceneReader::Walk {
  // With no loader (JSON) the budget is UINT32_MAX. For binary files it equals the loader's record
  // count, so the objects and components visited together cannot exceed that number.
  Walk(const std::string& source, int limit, AttachComponentType attach, KiteLoader* binary)
      : depth(source, limit),
        mode(attach),
        loader(binary),
        budget(binary ? binary->getNodeRecordCount() : UINT32_MAX) {}
  // Each call spends one unit. Once the budget is empty it returns false and logs only the first
  // time.
  bool take() {
    if (budget > 0) {
      --budget;
      return true;
    }
    if (!stopped) kite::log("SceneReader: walk stopped after every record of the node table");
    stopped = true;
    return false;
  }

  TreeDepthLimit depth;
  AttachComponentType mode;
  KiteLoader* loader;
  uint32_t budget;
  bool stopped = false;
};

// The components of one game object: the render component apart, the
// others in file order.
struct SceneReader::Collected {
  ~Collected() { setRender(nullptr); }
  // The new component is retained before the old one is released, so setting the same component
  // again does not free it. The destructor releases whatever is still held.
  void setRender(ComRender* component) {
    if (component) component->retain();
    if (render) render->release();
    render = component;
  }
  ComRender* render = nullptr;
  kite::Vector<kite::Component*> components;
};

namespace {

// The child at `position` when it carries that name, else null.
stExpKiteNode* namedChild(KiteLoader* loader, stExpKiteNode* node, int position, const char* name) {
  stExpKiteNode* child = binaryChild(loader, node, position);
  return child && std::strcmp(binaryName(loader, child), name) == 0 ? child : nullptr;
}

}  // namespace

SceneReader* SceneReader::s_sharedReader = nullptr;

// The studio readers are registered when the shared reader is first made.
SceneReader::SceneReader() { registerStudioReaders(); }

SceneReader::~SceneReader() {
  if (_node) _node->release();
}

SceneReader* SceneReader::getInstance() {
  // Made on first use. destroyInstance deletes it and clears the pointer, so a later call makes a
  // new one.
  if (!s_sharedReader) s_sharedReader = new SceneReader();
  return s_sharedReader;
}

void SceneReader::destroyInstance() {
  DictionaryHelper::destroyInstance();
  TriggerMng::destroyInstance();
  ComAudio::end();
  if (s_sharedReader) kite::ScriptEngineManager::sendObjectGone(s_sharedReader);  // script values read as none
  // Deleting runs the destructor, which releases the held root tree.
  delete s_sharedReader;
  s_sharedReader = nullptr;
}

const char* SceneReader::sceneReaderVersion() { return "1.0.0.0"; }

kite::Node* SceneReader::createNodeWithSceneFile(const std::string& fileName, AttachComponentType attachComponent) {
  const std::string extension = kite::FileUtils::getInstance()->getFileExtension(fileName);
  // The last root is held until the next load, so getNodeByTag never
  // reaches a freed tree; let go first, so a tree no one else holds (and
  // its sound) goes before the new one starts.
  if (_node) _node->release();
  // Cleared before reading, so a failed load leaves no root and getNodeByTag returns null.
  _node = nullptr;
  // Any extension other than these two is logged, and the result is null.
  if (extension == ".json") {
    _node = readJson(fileName, attachComponent);
  } else if (extension == ".ksb") {
    _node = readBinary(fileName, attachComponent);
  } else {
    kite::log("read file [%s] error!\n", fileName.c_str());
  }
  // This retain is the hold that is released at the next load or in the destructor.
  if (_node) _node->retain();
  return _node;
}

kite::Node* SceneReader::readJson(const std::string& fileName, AttachComponentType mode) {
  kite::FileUtils* files = kite::FileUtils::getInstance();
  rapidjson::Document document;
  // A read or parse failure returns null; parseJson has already logged it.
  if (!parseJson(files->getStringFromFile(files->fullPathForFilename(fileName)), document, fileName)) return nullptr;
  // JSON walks use the general tree limit; the binary walk uses the loader's own limit.
  Walk walk(fileName, KT_MAX_TREE_DEPTH, mode, nullptr);
  // A null parent makes createObject create the root node itself.
  _node = createObject(document, nullptr, walk, 0);
  // Triggers are parsed even when the root record was refused and _node is null.
  TriggerMng::getInstance()->parse(document);
  return _node;
}

kite::Node* SceneReader::readBinary(const std::string& fileName, AttachComponentType mode) {
  kite::FileUtils* files = kite::FileUtils::getInstance();
  kite::Data data = files->getDataFromFile(files->fullPathForFilename(fileName));
  if (data.isNull()) {
    kite::log("SceneReader: cannot read [%s]", fileName.c_str());
    return nullptr;
  }
  KiteLoader loader;
  if (!loader.ReadKiteBinBuff(reinterpret_cast<char*>(data.getBytes()), static_cast<size_t>(data.getSize())))
    return nullptr;
  stExpKiteNode* root = loader.GetRootNode();
  // The root must be an object with members; anything else holds no scene object.
  if (root->GetType(&loader) != 3 || root->GetChildNum() == 0) {
    kite::log("SceneReader: [%s] holds no scene object", fileName.c_str());
    return nullptr;
  }
  Walk walk(fileName, KiteLoader::KT_MAX_DEPTH, mode, &loader);
  // The root node is made here directly, not through gameObjectNode.
  kite::Node* node = kite::Node::create();
  Collected collected;
  // Position 15 must be named components; otherwise namedChild gives null and no root components
  // are read.
  readBinaryComponents(walk, namedChild(&loader, root, 15, "components"), collected);
  setPropertyFromJsonDict(&loader, root, node);
  attach(node, collected);
  // The root keeps its children at position 11 and components at 15; other objects use 12 and 13.
  stExpKiteNode* children = binaryChild(&loader, root, 11);
  for (int i = 0; i < binaryChildCount(&loader, children) && walk.take(); ++i)
    createObject(walk, binaryChild(&loader, children, i), node, 2);
  _node = node;
  TriggerMng::getInstance()->parse(&loader, root);
  return node;
}

kite::Node* SceneReader::createObject(const rapidjson::Value& dict, kite::Node* parent, Walk& walk, int depth) {
  DictionaryHelper* helper = DictionaryHelper::getInstance();
  const char* className = helper->getStringValue_json(dict, "classname", nullptr);
  // A record that is not a KTNode yields null, and its children are never visited.
  if (!className || std::strcmp(className, "KTNode") != 0) return nullptr;
  // Only the root is made here. A child's node is chosen after its components are read, because a
  // render component may supply it.
  kite::Node* node = parent ? nullptr : kite::Node::create();
  Collected collected;
  const int components = helper->getArrayCount_json(dict, "components", 0);
  for (int i = 0; i < components; ++i) {
    const rapidjson::Value& entry = helper->getSubDictionary_json(dict, "components", i);
    // A missing entry ends the loop rather than being skipped.
    if (entry.IsNull()) break;
    SerializeSource source;
    source.json = &entry;
    // JSON entries pass binary as false, so _fnSelector gets a null source for them.
    readComponent(helper->getStringValue_json(entry, "classname", ""), source, false, collected);
  }
  if (parent) node = gameObjectNode(collected, parent, walk.mode);
  setPropertyFromJsonDict(dict, node);
  attach(node, collected);
  const int children = helper->getArrayCount_json(dict, "gameobjects", 0);
  // depth + 2 is checked before each child. From the root at 0, children sit at 2, 4 and so on; a
  // node at 254 fails allows(256), so the walk reaches at most 127 levels below the root.
  for (int i = 0; i < children && walk.depth.allows(depth + 2); ++i) {
    const rapidjson::Value& child = helper->getSubDictionary_json(dict, "gameobjects", i);
    if (child.IsNull()) break;
    createObject(child, node, walk, depth + 2);
  }
  const rapidjson::Value& canvas = helper->getSubDictionary_json(dict, "CanvasSize");
  // CanvasSize sets the content size from integer width and height on any game object that has it,
  // not only the root.
  if (!canvas.IsNull()) {
    node->setContentSize(kite::Size(static_cast<float>(helper->getIntValue_json(canvas, "_width", 0)),
                                    static_cast<float>(helper->getIntValue_json(canvas, "_height", 0))));
  }
  return node;
}

kite::Node* SceneReader::createObject(Walk& walk, stExpKiteNode* object, kite::Node* parent, int depth) {
  KiteLoader* loader = walk.loader;
  stExpKiteNode* className = namedChild(loader, object, 1, "classname");
  // A missing or non-KTNode class name skips the record and its subtree.
  if (!className || std::strcmp(binaryValue(loader, className), "KTNode") != 0) return nullptr;
  Collected collected;
  readBinaryComponents(walk, namedChild(loader, object, 13, "components"), collected);
  // Binary objects always have a parent here, since readBinary builds the root itself.
  kite::Node* node = gameObjectNode(collected, parent, walk.mode);
  setPropertyFromJsonDict(loader, object, node);
  attach(node, collected);
  stExpKiteNode* children = binaryChild(loader, object, 12);
  // Count, depth and budget are all checked per child; the first to fail ends the loop for this
  // object.
  for (int i = 0; i < binaryChildCount(loader, children) && walk.depth.allows(depth + 2) && walk.take(); ++i)
    createObject(walk, binaryChild(loader, children, i), node, depth + 2);
  return node;
}

void SceneReader::readBinaryComponents(Walk& walk, stExpKiteNode* components, Collected& into) {
  KiteLoader* loader = walk.loader;
  for (int i = 0; i < binaryChildCount(loader, components) && walk.take(); ++i) {
    stExpKiteNode* entry = binaryChild(loader, components, i);
    // Entries without members are skipped but have already cost one unit of budget.
    if (binaryChildCount(loader, entry) == 0) continue;
    SerializeSource source;
    // source.node is the entry's first member, taken straight from its child array.
    source.node = entry->GetChildArray(loader);
    source.loader = loader;
    source.object = entry;
    stExpKiteNode* className = namedChild(loader, entry, 1, "classname");
    // Without a classname at position 1 an empty name is passed; createComponent then returns
    // null, and _fnSelector still runs.
    readComponent(className ? binaryValue(loader, className) : "", source, true, into);
  }
}

void SceneReader::readComponent(const std::string& sceneClassName, SerializeSource& source, bool binary,
                                Collected& into) {
  // Null for unknown class names, in which case only _fnSelector runs.
  kite::Component* component = createComponent(sceneClassName);
  if (component) {
    if (component->serialize(&source)) {
      // The render component is kept apart because it may supply the object's node; all others are
      // attached in file order.
      if (auto* render = dynamic_cast<ComRender*>(component))
        into.setRender(render);
      else
        into.components.pushBack(component);
    } else if (binary) {
      // A binary component whose serialize fails is reported to _fnSelector as null; a JSON one is
      // passed as it is.
      component = nullptr;
    }
  }
  // The callback runs for every entry, after serialize and before anything is attached.
  if (_fnSelector) _fnSelector(component, binary ? &source : nullptr);
}

kite::Node* SceneReader::gameObjectNode(Collected& collected, kite::Node* parent, AttachComponentType mode) {
  kite::Node* node = nullptr;
  // In ATTACH_RENDER_NODE mode, a render component's node becomes the game object's node, and the
  // component itself is dropped.
  if (mode == ATTACH_RENDER_NODE && collected.render && collected.render->getNode()) {
    node = collected.render->getNode();
    // The node is held across setNode(nullptr) and the component's release, so it stays valid
    // until addChild.
    kite::KeepAlive hold(node);
    collected.render->setNode(nullptr);
    collected.setRender(nullptr);
    parent->addChild(node);
    return node;
  }
  node = kite::Node::create();
  // Otherwise a fresh node is made and the render component is attached like any other.
  if (collected.render) collected.components.pushBack(collected.render);
  parent->addChild(node);
  return node;
}

void SceneReader::attach(kite::Node* node, Collected& collected) {
  // The render slot is never attached here; gameObjectNode has either moved it into components or
  // consumed it.
  for (kite::Component* component : collected.components) node->addComponent(component);
}

void SceneReader::setPropertyFromJsonDict(const rapidjson::Value& dict, kite::Node* node) {
  DictionaryHelper* helper = DictionaryHelper::getInstance();
  node->setPosition(
      kite::Vec2(helper->getFloatValue_json(dict, "x", 0.0f), helper->getFloatValue_json(dict, "y", 0.0f)));
  // visible defaults to 1, and any non-zero value shows the node; objecttag defaults to -1.
  node->setVisible(helper->getIntValue_json(dict, "visible", 1) != 0);
  node->setTag(helper->getIntValue_json(dict, "objecttag", -1));
  node->setLocalZOrder(helper->getIntValue_json(dict, "zorder", 0));
  node->setScaleX(helper->getFloatValue_json(dict, "scalex", 1.0f));
  node->setScaleY(helper->getFloatValue_json(dict, "scaley", 1.0f));
  node->setRotation(helper->getFloatValue_json(dict, "rotation", 0.0f));
  node->setName(helper->getStringValue_json(dict, "name", ""));
}

void SceneReader::setPropertyFromJsonDict(KiteLoader* loader, stExpKiteNode* object, kite::Node* node) {
  // Members are matched by name in any order. Unknown keys are ignored, and missing ones leave the
  // node as it was.
  for (int i = 0; i < binaryChildCount(loader, object); ++i) {
    stExpKiteNode* member = binaryChild(loader, object, i);
    const std::string key = binaryName(loader, member);
    const char* value = binaryValue(loader, member);
    if (key == "x") {
      // x and y are set separately, so a record with only one of them keeps the other coordinate.
      node->setPositionX(textToFloat(value));
    } else if (key == "y") {
      node->setPositionY(textToFloat(value));
    } else if (key == "visible") {
      node->setVisible(kite::utils::textToInt32(value) != 0);
    } else if (key == "objecttag") {
      node->setTag(kite::utils::textToInt32(value));
    } else if (key == "zorder") {
      node->setLocalZOrder(kite::utils::textToInt32(value));
    } else if (key == "scalex") {
      node->setScaleX(textToFloat(value));
    } else if (key == "scaley") {
      node->setScaleY(toFloat(std::strtod(value, nullptr)));
    } else if (key == "rotation") {
      node->setRotation(textToFloat(value));
    } else if (key == "name") {
      node->setName(value);
    }
  }
}

std::string SceneReader::getComponentClassName(const std::string& name) {
  // The five render kinds all map to the factory name ComRender.
  if (name == "KTSprite" || name == "KTTMXTiledMap" || name == "KTParticleSystemQuad" || name == "KTArmature" ||
      name == "GUIComponent")
    return "ComRender";
  if (name == "KTComAudio" || name == "KTBackgroundAudio") return "ComAudio";
  if (name == "KTComController") return "ComController";
  if (name == "KTComAttribute") return "ComAttribute";
  if (name == "KTScene") return "Scene";
  // An unknown name gives "", which createComponent turns into null without asking the factory.
  return "";
}

kite::Component* SceneReader::createComponent(const std::string& classname) {
  const std::string name = getComponentClassName(classname);
  if (name.empty()) return nullptr;
  // dynamic_cast gives null when the factory's object is not a Component.
  return dynamic_cast<kite::Component*>(kite::ObjectFactory::getInstance()->createObject(name));
}

kite::Node* SceneReader::getNodeByTag(int tag) {
  if (!_node) return nullptr;
  // The root is checked first, then its descendants depth first.
  if (_node->getTag() == tag) return _node;
  return nodeByTag(_node, tag);
}

kite::Node* SceneReader::nodeByTag(kite::Node* parent, int tag) {
  // Returns the first match in preorder, so a later node with the same tag is never found.
  for (kite::Node* child : parent->getChildren()) {
    if (child->getTag() == tag) return child;
    if (kite::Node* found = nodeByTag(child, tag)) return found;
  }
  return nullptr;
}

}  // namespace kitestudio
