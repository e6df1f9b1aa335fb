// Turns studio layouts into live nodes: picks the route by the file's
// extension, builds each node of a ".ksb" tree with the reader registered for
// its class, nests project layouts, places children, binds widget callbacks by
// name to the current callback-handler node and hands out the timeline action.
#pragma once

#include <functional>
#include <string>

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
}  // namespace kitestudio

namespace kite {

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

  // The JSON route is not read yet: null, logged.
  Node* createNodeFromJson(const std::string& filename);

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

  bool _recordJsonPath = true;
  std::string _jsonPath;
  Node* _rootNode = nullptr;  // the current callback handler, not owned
  Vector<Node*> _callbackHandlers;
};

}  // namespace kite
