// Reader of the older studio scene files (JSON ".json", binary JSON ".ksb"):
// a tree of plain nodes, the game objects, carrying render, audio,
// attribute and controller components; the file's triggers go to the
// trigger manager.
#pragma once

#include <rapidjson/fwd.h>

#include <cstdint>
#include <functional>
#include <string>

namespace kite {
class Component;
class Node;
class Ref;
}  // namespace kite

namespace kitestudio {

class ComRender;
class KiteLoader;
struct SerializeSource;
struct stExpKiteNode;

class SceneReader {
 public:
  enum AttachComponentType : int32_t {
    // Each game object is an empty node; its render component adds the
    // render node as a child.
    ATTACH_EMPTY_NODE = 0,
    // A game object with a render component is that component's node.
    ATTACH_RENDER_NODE = 1,
  };

  static SceneReader* getInstance();
  // Also destroys the JSON helper and the trigger manager and ends the
  // simple audio engine.
  static void destroyInstance();
  static const char* sceneReaderVersion();

  virtual ~SceneReader();

  // The scene's root (autoreleased) or null.
  kite::Node* createNodeWithSceneFile(const std::string& fileName,
                                      AttachComponentType attachComponent = ATTACH_EMPTY_NODE);
  // Called once per component entry with the component (or null) and, for
  // binary scenes, the entry's SerializeSource (valid during the call).
  void setTarget(const std::function<void(kite::Ref*, void*)>& selector) { _fnSelector = selector; }
  // In the last scene built: the root when it has the tag, else the first
  // node found depth first.
  kite::Node* getNodeByTag(int tag);
  AttachComponentType getAttachComponentType() const { return _attachComponentType; }

 private:
  struct Walk;
  struct Collected;

  SceneReader();

  kite::Node* readJson(const std::string& fileName, AttachComponentType mode);
  kite::Node* readBinary(const std::string& fileName, AttachComponentType mode);
  kite::Node* createObject(const rapidjson::Value& dict, kite::Node* parent, Walk& walk, int depth);
  kite::Node* createObject(Walk& walk, stExpKiteNode* object, kite::Node* parent, int depth);
  void setPropertyFromJsonDict(const rapidjson::Value& dict, kite::Node* node);
  void setPropertyFromJsonDict(KiteLoader* loader, stExpKiteNode* object, kite::Node* node);
  // One component entry: made, read and handed to the callback.
  void readComponent(const std::string& sceneClassName, SerializeSource& source, bool binary, Collected& into);
  // The binary entries of `components` (an array node).
  void readBinaryComponents(Walk& walk, stExpKiteNode* components, Collected& into);
  // The game object's node, added to `parent`.
  static kite::Node* gameObjectNode(Collected& collected, kite::Node* parent, AttachComponentType mode);
  static void attach(kite::Node* node, Collected& collected);
  kite::Component* createComponent(const std::string& classname);
  static std::string getComponentClassName(const std::string& name);
  kite::Node* nodeByTag(kite::Node* parent, int tag);

  std::function<void(kite::Ref*, void*)> _fnSelector;
  kite::Node* _node = nullptr;  // the last load's root, retained
  AttachComponentType _attachComponentType = ATTACH_EMPTY_NODE;

  static SceneReader* s_sharedReader;
};

}  // namespace kitestudio
