// Delivers events to their listeners in order: negative fixed priorities,
// then scene-graph listeners front-most first, then positive fixed priorities.
// Listener groups are sorted lazily; changes made from callbacks take effect
// when the outermost dispatch ends.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "foundation/EventListener.h"
#include "foundation/Ref.h"

namespace kite {

class Event;
class EventTouch;
class EventCustom;
class EventListenerCustom;
class EventNodeTree;
class Node;

class EventDispatcher : public Ref {
 public:
  // Where the dispatcher finds the running scene; the director installs it.
  // Without it (or while it answers null) scene-graph listeners are not
  // sorted and touch and mouse events skip them.
  using RunningSceneHook = std::function<Node*()>;
  // Runs `offer` once per visible camera of the scene, last camera first, with
  // that camera made the visiting one, and resets the visiting camera after;
  // returns true as soon as `offer` does. Without it `offer` runs once.
  using CameraPassHook = std::function<bool(Node* scene, const std::function<bool()>& offer)>;

  EventDispatcher();
  ~EventDispatcher() override;

  // The node tree every dispatcher walks; the nodes install it when the
  // first node is made.
  static void setNodeTree(const EventNodeTree* tree) { s_nodeTree = tree; }

  void setRunningSceneHook(RunningSceneHook hook) { _runningSceneHook = std::move(hook); }
  void setCameraPassHook(CameraPassHook hook) { _cameraPassHook = std::move(hook); }

  // Registration. Incomplete listeners, a null node, a fixed priority of 0 and
  // listeners already registered are refused with a log line.
  void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
  void addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority);
  // Registers a custom listener at fixed priority 1; null when refused.
  EventListenerCustom* addCustomEventListener(const std::string& eventName,
                                              const std::function<void(EventCustom*)>& callback);
  void setPriority(EventListener* listener, int fixedPriority);

  // Removal.
  void removeEventListener(EventListener* listener);
  void removeEventListenersForListenerID(const EventListener::ListenerID& listenerID);
  void removeEventListenersForType(EventListener::Type listenerType);
  void removeCustomEventListeners(const std::string& customEventName);
  void removeEventListenersForTarget(Node* target, bool recursive = false);
  // Keeps the listeners of the internal custom events.
  void removeAllEventListeners();

  // Node hooks.
  void pauseEventListenersForTarget(Node* target, bool recursive = false);
  void resumeEventListenersForTarget(Node* target, bool recursive = false);
  void setDirtyForNode(Node* node);

  // Dispatch.
  void setEnabled(bool isEnabled) { _isEnabled = isEnabled; }
  bool isEnabled() const { return _isEnabled; }
  void dispatchEvent(Event* event);
  void dispatchCustomEvent(const std::string& eventName, void* optionalUserData = nullptr);

 protected:
  // The listeners of one id: fixed-priority ones, and scene-graph ones.
  class EventListenerVector {
   public:
    EventListenerVector();
    ~EventListenerVector();
    size_t size() const;
    bool empty() const;
    void push_back(EventListener* listener);
    void clearSceneGraphListeners();
    void clearFixedListeners();
    void clear();
    std::vector<EventListener*>* getFixedPriorityListeners() const { return _fixedListeners; }
    std::vector<EventListener*>* getSceneGraphPriorityListeners() const { return _sceneGraphListeners; }
    // The number of fixed-priority listeners below zero, after a sort.
    ssize_t getBoundaryIndex() const { return _boundaryIndex; }
    void setBoundaryIndex(ssize_t index) { _boundaryIndex = index; }

   private:
    std::vector<EventListener*>* _fixedListeners = nullptr;
    std::vector<EventListener*>* _sceneGraphListeners = nullptr;
    ssize_t _boundaryIndex = 0;
  };

  enum class DirtyFlag { NONE = 0, FIXED_PRIORITY = 1 << 0, SCENE_GRAPH_PRIORITY = 1 << 1, ALL = 3 };

  // Returns true to stop the dispatch.
  using ListenerStep = std::function<bool(EventListener*)>;

  void addEventListener(EventListener* listener);
  void forceAddEventListener(EventListener* listener);
  void associateNodeAndEventListener(Node* node, EventListener* listener);
  void dissociateNodeAndEventListener(Node* node, EventListener* listener);
  void retireDuringDispatch(EventListener* listener);

  // Registered and not removed during this dispatch; deliverable adds enabled and unpaused.
  static bool isLive(const EventListener* listener);
  static bool isDeliverable(const EventListener* listener);

  void dispatchTouchEvent(EventTouch* event);
  void dispatchEventToListeners(EventListenerVector* listeners, const ListenerStep& onEvent);
  // Touches and mouse events: scene-graph listeners once per camera.
  void dispatchTouchEventToListeners(EventListenerVector* listeners, const ListenerStep& onEvent);
  void dispatchInOrder(EventListenerVector* listeners, const ListenerStep& onEvent, bool perCamera);

  void sortEventListeners(const EventListener::ListenerID& listenerID);
  void sortEventListenersOfSceneGraphPriority(const EventListener::ListenerID& listenerID, Node* rootNode);
  void sortEventListenersOfFixedPriority(const EventListener::ListenerID& listenerID);
  void visitTarget(Node* node, bool isRootNode);

  void updateListeners(Event* event);
  void updateDirtyFlagForSceneGraph();
  void setDirty(const EventListener::ListenerID& listenerID, DirtyFlag flag);
  EventListenerVector* getListeners(const EventListener::ListenerID& listenerID) const;
  Node* getRunningScene() const { return _runningSceneHook ? _runningSceneHook() : nullptr; }

  std::unordered_map<EventListener::ListenerID, EventListenerVector*> _listenerMap;
  std::unordered_map<EventListener::ListenerID, DirtyFlag> _priorityDirtyFlagMap;
  std::unordered_map<Node*, std::vector<EventListener*>> _nodeListenersMap;
  std::unordered_map<Node*, int> _nodePriorityMap;
  std::unordered_map<float, std::vector<Node*>> _globalZOrderNodeMap;
  std::vector<EventListener*> _toAddedListeners;
  std::set<Node*> _dirtyNodes;
  // Nodes whose whole subtree setDirtyForNode has walked since the last
  // dispatch: a later walk stops there. Entering a tree marks each node after
  // its children, so the tree is walked once, not once per ancestor.
  std::unordered_set<const Node*> _dirtyWalked;
  int _inDispatch = 0;
  bool _isEnabled = false;
  int _nodePriorityIndex = 0;
  std::set<std::string> _internalCustomListenerIDs;

  // Listeners removed during a dispatch that still sit in the arrays.
  bool _hasRetiredListeners = false;
  static const EventNodeTree* s_nodeTree;
  RunningSceneHook _runningSceneHook;
  CameraPassHook _cameraPassHook;
};

}  // namespace kite
