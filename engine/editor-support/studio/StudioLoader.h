// Turns studio layouts into live nodes: picks the route by the file's
// extension, builds each node of a ".ksb" tree with the reader registered for
// its class, nests project layouts, places children, binds widget callbacks by
// name to the current callback-handler node and hands out the timeline action.
#pragma once

#include <rapidjson/fwd.h>

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "foundation/Data.h"
#include "foundation/Vector.h"
#include "nodes/Node.h"

namespace kitestudio {
namespace schema {
struct NodeTree;
}
namespace timeline {
class ActionTimeline;
}
class TreeDepthLimit;
}  // namespace kitestudio

namespace kite {

class Component;
namespace ui {
class Widget;
}

class StudioLoader {
 public:
  // Called with every node built below the root.
  using Callback = std::function<void(Ref*)>;

  static StudioLoader* getInstance();
  // Also destroys the shared timeline cache.
  static void destroyInstance();

  StudioLoader();
  ~StudioLoader();
  void init();

  // "ksb": the flatbuffer layout; "json", "ExportJson": the JSON route; else null.
  static Node* createNode(const std::string& filename);
  // "ksb" only.
  static Node* createNode(const std::string& filename, const Callback& callback);
  // ".ksb" bytes already in memory.
  static Node* createNode(const Data& data, const Callback& callback);
  // "ksb": a clone of the cached timeline action; "json", "ExportJson" likewise; else null.
  static kitestudio::timeline::ActionTimeline* createTimeline(const std::string& filename);

  Node* createNodeWithFlatBuffersFile(const std::string& filename);
  Node* createNodeWithFlatBuffersFile(const std::string& filename, const Callback& callback);
  // Loads without closing the root's handler scope.
  Node* nodeWithFlatBuffersFile(const std::string& filename, const Callback& callback);
  // One node and its subtree, from a verified buffer.
  Node* nodeWithFlatBuffers(const kitestudio::schema::NodeTree* tree, const Callback& callback);

  // Editor XML: converted in memory and built like a ".ksb" tree, project
  // nodes converting their own editor files; no callback, custom class names
  // unused. The first node built becomes the current handler when there is
  // none, and the current handler is cleared after the load. A file already
  // being loaded (a layout nesting itself) gives null, logged.
  Node* createNodeWithFlatBuffersForSimulator(const std::string& filename);
  Node* nodeWithFlatBuffersForSimulator(const kitestudio::schema::NodeTree* tree);

  // Binds the widget's callback of that name and type ("Click", "Touch",
  // "Event") found on `handler`; false when nothing was bound.
  bool bindCallback(const std::string& callbackName, const std::string& callbackType, ui::Widget* sender,
                    Node* handler);

  std::string getGUIClassName(const std::string& name);

  // JSON layouts ("json", "ExportJson"). The JSON path (and the GUI reader's
  // file path) becomes the file's directory when the record flag is set,
  // else "". Null, logged, for a file that is missing, does not parse, has
  // no buildable root or is already being loaded.
  Node* createNodeFromJson(const std::string& filename);
  // The layout, then the file's timeline into the timeline cache.
  Node* loadNodeWithFile(const std::string& fileName);
  Node* loadNodeWithContent(const std::string& content);
  // A node object: the loader of its "classname", its components and children.
  Node* loadNode(const rapidjson::Value& json);
  // The common node keys of a node's "options".
  void initNode(Node* node, const rapidjson::Value& json);
  Component* loadComponent(const rapidjson::Value& json);

  Node* loadSimpleNode(const rapidjson::Value& json);
  Node* loadSubGraph(const rapidjson::Value& json);
  Node* loadSprite(const rapidjson::Value& json);
  Node* loadParticle(const rapidjson::Value& json);
  Node* loadTMXTiledMap(const rapidjson::Value& json);
  Node* loadWidget(const rapidjson::Value& json);
  Component* loadComAudio(const rapidjson::Value& json);

  bool isWidget(const std::string& type);
  // The factory makes a widget of that name (the probe is not kept).
  bool isCustomWidget(const std::string& type);
  std::string getWidgetReaderClassName(ui::Widget* widget);
  // "kiteVersion" of the last JSON layout read.
  const std::string& getJsonLayoutVersion() const { return _jsonLayoutVersion; }

  bool isRecordJsonPath() const { return _recordJsonPath; }
  void setRecordJsonPath(bool record) { _recordJsonPath = record; }
  const std::string& getJsonPath() const { return _jsonPath; }
  void setJsonPath(const std::string& jsonPath) { _jsonPath = jsonPath; }

  Node* getCurrentCallbackHandler() const { return _rootNode; }
  const Vector<Node*>& getCallbackHandlers() const { return _callbackHandlers; }

 private:
  Node* nodeWithFlatBuffersData(const Data& data, const Callback& callback, const std::string& source);
  Node* projectNode(const kitestudio::schema::NodeTree* tree, const Callback& callback);
  Node* simulatorProjectNode(const kitestudio::schema::NodeTree* tree);
  // The project node's own settings over the nested root (or a plain node),
  // running `action` when there is one.
  Node* finishProjectNode(Node* node, kitestudio::timeline::ActionTimeline* action,
                          const kitestudio::schema::NodeTree* tree);
  Node* audioNode(const kitestudio::schema::NodeTree* tree);
  // The node the reader of `className` builds from the tree's options, its
  // widget callback bound to the current handler; null (logged) without a reader.
  Node* readerNode(const std::string& className, const kitestudio::schema::NodeTree* tree, const char* route);
  // Pages into page views, widgets into list views, anything into other nodes.
  static void placeChild(Node* parent, Node* child);
  void closeHandlerScope(Node* root);
  // A JSON child: pages into page views, widgets into list views; under a
  // widget that is no layout shifted by its anchor offset unless the layout
  // is of version "3.x".
  void placeJsonChild(Node* parent, Node* child);

  using NodeLoader = Node* (StudioLoader::*)(const rapidjson::Value&);
  using ComponentLoader = Component* (StudioLoader::*)(const rapidjson::Value&);
  std::unordered_map<std::string, NodeLoader> _nodeLoaders;
  std::unordered_map<std::string, ComponentLoader> _componentLoaders;
  std::string _jsonLayoutVersion;
  // Node depth of the JSON walk, nested layouts included.
  int _jsonDepth = 0;
  std::unique_ptr<kitestudio::TreeDepthLimit> _jsonDepthLimit;

  bool _recordJsonPath = true;
  std::string _jsonPath;
  Node* _rootNode = nullptr;  // the current callback handler, not owned
  Vector<Node*> _callbackHandlers;
};

}  // namespace kite
