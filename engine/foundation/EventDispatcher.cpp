/*
 * Routes events to listeners grouped by listener id. Each id owns an EventListenerVector of
 * scene-graph listeners (priority 0, tied to a node, ranked by draw order) and fixed-priority
 * listeners (sorted by number, negatives offered before the scene graph and the rest after). While
 * a dispatch runs, additions wait in _toAddedListeners and removals only mark listeners retired,
 * so no array changes length under an iteration. updateListeners applies both when the outermost
 * dispatch ends. Sorting is lazy: changes set per-id dirty flags, and the next dispatch of that id
 * sorts it.
 */
#include "foundation/EventDispatcher.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "foundation/EventCustom.h"
#include "foundation/KeepAlive.h"
#include "foundation/EventListenerAcceleration.h"
#include "foundation/EventListenerCustom.h"
#include "foundation/EventListenerFocus.h"
#include "foundation/EventListenerKeyboard.h"
#include "foundation/EventListenerMouse.h"
#include "foundation/EventListenerTouch.h"
#include "foundation/EventNodeTree.h"
#include "foundation/EventTouch.h"
#include "foundation/Log.h"
#include "foundation/Vector.h"

namespace kite {

// With no node tree set, nothing is walked: recursive target calls stop at the target, new
// scene-graph listeners are not resumed, and sorting ranks only the root, at global z 0.
const EventNodeTree* EventDispatcher::s_nodeTree = nullptr;

namespace {

const std::string kControllerListenerID = "__kt_controller";
const size_t kListenerArrayCapacity = 100;
const size_t kPendingListenerCapacity = 50;

// Counts a dispatch under way, on every way out.
class DispatchCount {
 public:
  // A dispatch started from inside a listener raises the count to 2, which is how updateListeners
  // tells the outermost dispatch apart.
  explicit DispatchCount(int& counter) : _counter(counter) { ++_counter; }
  ~DispatchCount() { --_counter; }
  DispatchCount(const DispatchCount&) = delete;
  DispatchCount& operator=(const DispatchCount&) = delete;

 private:
  int& _counter;
};

// A reference, so a dispatch copies no name: the event outlives its dispatch.
const EventListener::ListenerID& listenerIDForEvent(Event* event) {
  // Static, so the returned reference outlives the call. Event kinds without a listener id, and
  // custom-type events that are not EventCustom, look up this empty id.
  static const EventListener::ListenerID none;
  switch (event->getType()) {
    case Event::Type::KEYBOARD: return EventListenerKeyboard::LISTENER_ID;
    case Event::Type::ACCELERATION: return EventListenerAcceleration::LISTENER_ID;
    case Event::Type::MOUSE: return EventListenerMouse::LISTENER_ID;
    case Event::Type::FOCUS: return EventListenerFocus::LISTENER_ID;
    case Event::Type::GAME_CONTROLLER: return kControllerListenerID;
    case Event::Type::CUSTOM: {
      auto* custom = dynamic_cast<EventCustom*>(event);
      return custom ? custom->getEventName() : none;
    }
    default: return none;
  }
}

}  // namespace

// ---- EventListenerVector ----

EventDispatcher::EventListenerVector::EventListenerVector() = default;

EventDispatcher::EventListenerVector::~EventListenerVector() {
  delete _sceneGraphListeners;
  delete _fixedListeners;
}

// Retired listeners are counted too, since they stay in the arrays until updateListeners sweeps
// them.
size_t EventDispatcher::EventListenerVector::size() const {
  size_t count = 0;
  if (_sceneGraphListeners) count += _sceneGraphListeners->size();
  if (_fixedListeners) count += _fixedListeners->size();
  return count;
}

bool EventDispatcher::EventListenerVector::empty() const {
  return (!_sceneGraphListeners || _sceneGraphListeners->empty()) && (!_fixedListeners || _fixedListeners->empty());
}

void EventDispatcher::EventListenerVector::push_back(EventListener* listener) {
  // A reference to the member pointer, so the array created below is stored in the vector;
  // priority 0 selects the scene-graph array.
  auto*& target = listener->getFixedPriority() == 0 ? _sceneGraphListeners : _fixedListeners;
  if (!target) {
    target = new std::vector<EventListener*>();
    target->reserve(kListenerArrayCapacity);
  }
  target->push_back(listener);
}

void EventDispatcher::EventListenerVector::clearSceneGraphListeners() {
  delete _sceneGraphListeners;
  _sceneGraphListeners = nullptr;
}

void EventDispatcher::EventListenerVector::clearFixedListeners() {
  delete _fixedListeners;
  _fixedListeners = nullptr;
  // With no fixed listeners left, none can come before the scene graph.
  _boundaryIndex = 0;
}

void EventDispatcher::EventListenerVector::clear() {
  clearSceneGraphListeners();
  clearFixedListeners();
}

// ---- construction ----

EventDispatcher::EventDispatcher() {
  _toAddedListeners.reserve(kPendingListenerCapacity);
  // Listeners under these ids survive removeAllEventListeners.
  _internalCustomListenerIDs.insert("event_come_to_foreground");
  _internalCustomListenerIDs.insert("event_come_to_background");
  _internalCustomListenerIDs.insert("event_renderer_recreated");
}

EventDispatcher::~EventDispatcher() {
  // Clearing the internal ids first lets their listeners go too.
  _internalCustomListenerIDs.clear();
  removeAllEventListeners();
  // Pending listeners sit in no array, so the retain taken when they were added is dropped here.
  for (auto* listener : _toAddedListeners) {
    listener->setRegistered(false);
    listener->release();
  }
  _toAddedListeners.clear();
}

// ---- registration ----

namespace {
// A listener may be added once, and only with its callbacks set.
bool canRegister(EventListener* listener) {
  // Pending listeners are already marked registered, so adding one again while it waits is refused
  // as well.
  if (listener->isRegistered()) {
    log("EventDispatcher: listener %p is already registered", static_cast<void*>(listener));
    return false;
  }
  if (!listener->checkAvailable()) {
    log("EventDispatcher: refused listener \"%s\": a required callback is not set", listener->getListenerID().c_str());
    return false;
  }
  return true;
}
}  // namespace

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
  if (!listener || !node) {
    log("EventDispatcher: refused a scene-graph listener %p for node %p (both are needed)",
        static_cast<void*>(listener), static_cast<void*>(node));
    return;
  }
  if (!canRegister(listener)) return;
  listener->setAssociatedNode(node);
  // Priority 0 is what push_back and the ordering code read as scene-graph. The listener is not
  // unpaused here; forceAddEventListener resumes it only if its node is running.
  listener->setFixedPriority(0);
  listener->setRegistered(true);
  addEventListener(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority) {
  if (!listener) {
    log("EventDispatcher: refused a null listener");
    return;
  }
  if (fixedPriority == 0) {
    log("EventDispatcher: refused listener \"%s\": fixed priority 0 is kept for scene-graph listeners",
        listener->getListenerID().c_str());
    return;
  }
  if (!canRegister(listener)) return;
  listener->setAssociatedNode(nullptr);
  listener->setFixedPriority(fixedPriority);
  listener->setRegistered(true);
  // Unpaused here, because no node will ever resume it.
  listener->setPaused(false);
  addEventListener(listener);
}

EventListenerCustom* EventDispatcher::addCustomEventListener(const std::string& eventName,
                                                             const std::function<void(EventCustom*)>& callback) {
  auto* listener = EventListenerCustom::create(eventName, callback);
  if (!listener) return nullptr;
  // Priority 1 places it after the scene-graph listeners; a refused listener stays unregistered,
  // so null is returned.
  addEventListenerWithFixedPriority(listener, 1);
  return listener->isRegistered() ? listener : nullptr;
}

void EventDispatcher::addEventListener(EventListener* listener) {
  if (_inDispatch == 0)
    forceAddEventListener(listener);
  else
    _toAddedListeners.push_back(listener);
  // Taken in both branches; removal or the destructor gives it back.
  listener->retain();
}

void EventDispatcher::forceAddEventListener(EventListener* listener) {
  const EventListener::ListenerID& listenerID = listener->getListenerID();
  EventListenerVector* listeners = nullptr;
  auto iter = _listenerMap.find(listenerID);
  if (iter == _listenerMap.end()) {
    listeners = new EventListenerVector();
    _listenerMap.emplace(listenerID, listeners);
  } else {
    listeners = iter->second;
  }
  // The vector is created with the id's first listener; marking the id dirty makes its next
  // dispatch sort it.
  listeners->push_back(listener);

  if (listener->getFixedPriority() == 0) {
    setDirty(listenerID, DirtyFlag::SCENE_GRAPH_PRIORITY);
    Node* node = listener->getAssociatedNode();
    if (node) {
      associateNodeAndEventListener(node, listener);
      // Resuming unpauses every listener of the node and marks the node dirty for reranking; on a
      // node that is not running, the listener keeps its paused state.
      if (s_nodeTree && s_nodeTree->isRunning(node)) resumeEventListenersForTarget(node);
    }
  } else {
    setDirty(listenerID, DirtyFlag::FIXED_PRIORITY);
  }
}

void EventDispatcher::associateNodeAndEventListener(Node* node, EventListener* listener) {
  _nodeListenersMap[node].push_back(listener);
}

void EventDispatcher::dissociateNodeAndEventListener(Node* node, EventListener* listener) {
  auto iter = _nodeListenersMap.find(node);
  if (iter == _nodeListenersMap.end()) return;
  auto& listeners = iter->second;
  auto found = std::find(listeners.begin(), listeners.end(), listener);
  if (found != listeners.end()) listeners.erase(found);
  // The node's entry goes once it is empty, so the presence tests in setDirtyForNode and
  // visitTarget mean the node has listeners.
  if (listeners.empty()) _nodeListenersMap.erase(iter);
}

void EventDispatcher::setPriority(EventListener* listener, int fixedPriority) {
  if (!listener) return;
  for (auto& entry : _listenerMap) {
    auto* fixedListeners = entry.second->getFixedPriorityListeners();
    if (!fixedListeners) continue;
    // Only fixed-priority arrays are searched, so a scene-graph listener keeps priority 0; the id
    // is marked dirty only when the number changes.
    if (std::find(fixedListeners->begin(), fixedListeners->end(), listener) == fixedListeners->end()) continue;
    if (listener->getFixedPriority() != fixedPriority) {
      listener->setFixedPriority(fixedPriority);
      setDirty(entry.first, DirtyFlag::FIXED_PRIORITY);
    }
    return;
  }
}

// ---- removal ----

void EventDispatcher::retireDuringDispatch(EventListener* listener) {
  // The listener stays in its array, skipped by isLive, until updateListeners erases it.
  listener->_isRetired = true;
  _hasRetiredListeners = true;
}

void EventDispatcher::removeEventListener(EventListener* listener) {
  if (!listener) return;

  bool isFound = false;
  auto removeFromVector = [&](std::vector<EventListener*>* listeners) {
    // A listener already retired in this dispatch is passed over, so removing it twice releases it
    // only once.
    if (!listeners || listener->_isRetired) return;
    auto iter = std::find(listeners->begin(), listeners->end(), listener);
    if (iter == listeners->end()) return;
    // The caller's reference may be the last one: keep it alive until done.
    listener->retain();
    listener->setRegistered(false);
    if (Node* node = listener->getAssociatedNode()) {
      dissociateNodeAndEventListener(node, listener);
      listener->setAssociatedNode(nullptr);
    }
    // Outside a dispatch the registration reference is dropped now; during one, the listener is
    // retired and the sweep in updateListeners drops it.
    if (_inDispatch == 0) {
      listeners->erase(iter);
      listener->release();
    } else {
      retireDuringDispatch(listener);
    }
    isFound = true;
  };

  for (auto iter = _listenerMap.begin(); iter != _listenerMap.end();) {
    auto* listeners = iter->second;
    removeFromVector(listeners->getSceneGraphPriorityListeners());
    // A listener sits in one array only, so the fixed array is searched just when the scene-graph
    // one did not hold it.
    if (isFound) {
      setDirty(iter->first, DirtyFlag::SCENE_GRAPH_PRIORITY);
    } else {
      removeFromVector(listeners->getFixedPriorityListeners());
      if (isFound) setDirty(iter->first, DirtyFlag::FIXED_PRIORITY);
    }
    // Empty vectors passed on the way are deleted too, along with their dirty flags.
    if (_inDispatch == 0 && listeners->empty()) {
      _priorityDirtyFlagMap.erase(iter->first);
      delete listeners;
      iter = _listenerMap.erase(iter);
    } else {
      ++iter;
    }
    if (isFound) {
      // Balances the retain in removeFromVector. If the dispatcher held the last reference, the
      // count goes 1, 2, 1 and reaches 0 only here.
      listener->release();
      return;
    }
  }

  // A listener added during a dispatch is only pending; it leaves the queue and loses its one
  // retain.
  auto pending = std::find(_toAddedListeners.begin(), _toAddedListeners.end(), listener);
  if (pending != _toAddedListeners.end()) {
    _toAddedListeners.erase(pending);
    listener->setRegistered(false);
    listener->setAssociatedNode(nullptr);
    listener->release();
  }
}

void EventDispatcher::removeEventListenersForListenerID(const EventListener::ListenerID& id) {
  // The id may belong to a listener released below.
  const EventListener::ListenerID listenerID = id;
  Vector<EventListener*> released;

  auto iter = _listenerMap.find(listenerID);
  if (iter != _listenerMap.end()) {
    auto* listenerVector = iter->second;
    // Outside a dispatch each listener is erased and released; during one it is retired and left
    // in place, so the indices of the running loop stay valid.
    auto removeAll = [&](std::vector<EventListener*>* listeners) {
      if (!listeners) return;
      for (auto it = listeners->begin(); it != listeners->end();) {
        EventListener* listener = *it;
        if (listener->_isRetired) {
          ++it;
          continue;
        }
        listener->setRegistered(false);
        if (Node* node = listener->getAssociatedNode()) {
          dissociateNodeAndEventListener(node, listener);
          listener->setAssociatedNode(nullptr);
        }
        if (_inDispatch == 0) {
          released.pushBack(listener);
          listener->release();
          it = listeners->erase(it);
        } else {
          retireDuringDispatch(listener);
          ++it;
        }
      }
    };
    removeAll(listenerVector->getSceneGraphPriorityListeners());
    removeAll(listenerVector->getFixedPriorityListeners());
    // The dirty flag goes even during a dispatch; the emptied vector stays in the map until
    // updateListeners deletes it.
    _priorityDirtyFlagMap.erase(listenerID);
    if (_inDispatch == 0) {
      delete listenerVector;
      _listenerMap.erase(iter);
    }
  }

  // Pending listeners of the id go too, whether or not a dispatch is running.
  for (auto it = _toAddedListeners.begin(); it != _toAddedListeners.end();) {
    EventListener* listener = *it;
    if (listener->getListenerID() == listenerID) {
      listener->setRegistered(false);
      listener->setAssociatedNode(nullptr);
      released.pushBack(listener);
      listener->release();
      it = _toAddedListeners.erase(it);
    } else {
      ++it;
    }
  }
  // `released` lets the listeners go only now, after the tables are consistent.
}

void EventDispatcher::removeEventListenersForType(EventListener::Type listenerType) {
  switch (listenerType) {
    case EventListener::Type::TOUCH_ONE_BY_ONE:
      removeEventListenersForListenerID(EventListenerTouchOneByOne::LISTENER_ID);
      break;
    case EventListener::Type::TOUCH_ALL_AT_ONCE:
      removeEventListenersForListenerID(EventListenerTouchAllAtOnce::LISTENER_ID);
      break;
    case EventListener::Type::KEYBOARD: removeEventListenersForListenerID(EventListenerKeyboard::LISTENER_ID); break;
    case EventListener::Type::MOUSE: removeEventListenersForListenerID(EventListenerMouse::LISTENER_ID); break;
    case EventListener::Type::ACCELERATION:
      removeEventListenersForListenerID(EventListenerAcceleration::LISTENER_ID);
      break;
    // Any other listener type removes nothing.
    default: break;
  }
}

void EventDispatcher::removeCustomEventListeners(const std::string& customEventName) {
  removeEventListenersForListenerID(customEventName);
}

void EventDispatcher::removeEventListenersForTarget(Node* target, bool recursive) {
  if (!target) return;
  // The node's rank and dirty records go first, so later sorting and dirty updates no longer refer
  // to it.
  _nodePriorityMap.erase(target);
  _dirtyNodes.erase(target);
  _dirtyWalked.erase(target);

  auto iter = _nodeListenersMap.find(target);
  if (iter != _nodeListenersMap.end()) {
    Vector<EventListener*> listeners;
    // A copy, because each removal dissociates the listener and can erase the very list being
    // iterated.
    for (auto* listener : iter->second) listeners.pushBack(listener);
    for (auto* listener : listeners) removeEventListener(listener);
  }

  Vector<EventListener*> released;
  for (auto it = _toAddedListeners.begin(); it != _toAddedListeners.end();) {
    EventListener* listener = *it;
    if (listener->getAssociatedNode() == target) {
      listener->setAssociatedNode(nullptr);
      listener->setRegistered(false);
      released.pushBack(listener);
      listener->release();
      it = _toAddedListeners.erase(it);
    } else {
      ++it;
    }
  }

  if (recursive && s_nodeTree)
    s_nodeTree->forEachChild(target, false, true,
                             [this](Node* child) { removeEventListenersForTarget(child, true); });
}

void EventDispatcher::removeAllEventListeners() {
  // Ids are gathered first because removing an id erases its map entry, which would break this
  // iteration; pending listeners' ids are included so that queued listeners go too.
  bool cleanMap = true;
  std::vector<EventListener::ListenerID> ids;
  for (const auto& entry : _listenerMap) {
    if (_internalCustomListenerIDs.count(entry.first))
      cleanMap = false;
    else
      ids.push_back(entry.first);
  }
  for (auto* listener : _toAddedListeners) {
    const auto& id = listener->getListenerID();
    if (!_internalCustomListenerIDs.count(id) && std::find(ids.begin(), ids.end(), id) == ids.end())
      ids.push_back(id);
  }
  for (const auto& id : ids) removeEventListenersForListenerID(id);

  // Any internal id still present keeps the map; otherwise, outside a dispatch, whatever vectors
  // remain are deleted.
  if (_inDispatch == 0 && cleanMap) {
    for (auto& entry : _listenerMap) delete entry.second;
    _listenerMap.clear();
  }
}

// ---- node hooks ----

void EventDispatcher::pauseEventListenersForTarget(Node* target, bool recursive) {
  if (!target) return;
  auto iter = _nodeListenersMap.find(target);
  if (iter != _nodeListenersMap.end())
    for (auto* listener : iter->second) listener->setPaused(true);
  // Pausing leaves listeners in place and in order, so no dirty marking is needed.
  for (auto* listener : _toAddedListeners)
    if (listener->getAssociatedNode() == target) listener->setPaused(true);
  if (recursive && s_nodeTree)
    s_nodeTree->forEachChild(target, false, false,
                             [this](Node* child) { pauseEventListenersForTarget(child, true); });
}

void EventDispatcher::resumeEventListenersForTarget(Node* target, bool recursive) {
  if (!target) return;
  auto iter = _nodeListenersMap.find(target);
  if (iter != _nodeListenersMap.end())
    for (auto* listener : iter->second) listener->setPaused(false);
  for (auto* listener : _toAddedListeners)
    if (listener->getAssociatedNode() == target) listener->setPaused(false);
  // Resuming marks the subtree dirty, so ranks are rebuilt before the next dispatch.
  setDirtyForNode(target);
  if (recursive && s_nodeTree)
    s_nodeTree->forEachChild(target, false, false,
                             [this](Node* child) { resumeEventListenersForTarget(child, true); });
}

void EventDispatcher::setDirtyForNode(Node* node) {
  if (!node) return;
  // A node moved into a walked subtree marks itself as it enters.
  std::vector<Node*> pending{node};
  while (!pending.empty()) {
    Node* current = pending.back();
    pending.pop_back();
    // _dirtyWalked is cleared at the start of each dispatch and keeps a node from being walked
    // twice. A recursive resume calls this on each child the parent's walk already covered, and
    // those calls return at once.
    if (!_dirtyWalked.insert(current).second) continue;
    // Only nodes that have listeners are recorded.
    if (_nodeListenersMap.count(current)) _dirtyNodes.insert(current);
    if (s_nodeTree) s_nodeTree->forEachChild(current, false, false, [&pending](Node* child) { pending.push_back(child); });
  }
}

// ---- dispatch ----

bool EventDispatcher::isLive(const EventListener* listener) {
  // Live listeners are registered and not retired; deliverable ones are also enabled and not
  // paused.
  return listener->isRegistered() && !listener->_isRetired;
}

bool EventDispatcher::isDeliverable(const EventListener* listener) {
  return listener->isEnabled() && !listener->isPaused() && isLive(listener);
}

void EventDispatcher::dispatchEvent(Event* event) {
  if (!_isEnabled || !event) return;

  // Dirty nodes become per-id flags before any sort below reads them.
  updateDirtyFlagForSceneGraph();
  KeepAlive hold(this);
  // From here until return, additions are queued and removals only retire listeners.
  DispatchCount count(_inDispatch);

  if (event->getType() == Event::Type::TOUCH) {
    if (auto* touchEvent = dynamic_cast<EventTouch*>(event))
      dispatchTouchEvent(touchEvent);
    else
      log("EventDispatcher: a touch-type event that is not an EventTouch was dropped");
    // Deferred additions and removals are applied on the touch path too.
    updateListeners(event);
    return;
  }

  const EventListener::ListenerID& listenerID = listenerIDForEvent(event);
  sortEventListeners(listenerID);
  if (auto* listeners = getListeners(listenerID)) {
    auto onEvent = [event](EventListener* listener) -> bool {
      event->setCurrentTarget(listener->getAssociatedNode());
      if (listener->_onEvent) callListenerCopy(listener->_onEvent, event);
      // The current target is the listener's node, null for fixed priority; returning the stop
      // flag ends the offer at this listener.
      return event->isStopped();
    };
    // Mouse events take the per-camera path like touches.
    if (event->getType() == Event::Type::MOUSE)
      dispatchTouchEventToListeners(listeners, onEvent);
    else
      dispatchEventToListeners(listeners, onEvent);
  }
  updateListeners(event);
}

void EventDispatcher::dispatchCustomEvent(const std::string& eventName, void* optionalUserData) {
  // The event lives on the stack and only carries the pointer; nothing here frees the user data.
  EventCustom event(eventName);
  event.setUserData(optionalUserData);
  dispatchEvent(&event);
}

void EventDispatcher::dispatchEventToListeners(EventListenerVector* listeners, const ListenerStep& onEvent) {
  dispatchInOrder(listeners, onEvent, false);
}

void EventDispatcher::dispatchTouchEventToListeners(EventListenerVector* listeners, const ListenerStep& onEvent) {
  dispatchInOrder(listeners, onEvent, true);
}

// Offers fixed listeners below the boundary (negative priority), then scene-graph listeners in
// rank order, then the remaining fixed listeners. Example: fixed priorities -2, -1 and 3 with
// boundary 2 are offered -2, -1, then the scene graph, then 3. A true from any step stops
// everything after it.
void EventDispatcher::dispatchInOrder(EventListenerVector* listeners, const ListenerStep& onEvent, bool perCamera) {
  auto* fixedListeners = listeners->getFixedPriorityListeners();
  auto* sceneGraphListeners = listeners->getSceneGraphPriorityListeners();

  // Array lengths never change while a dispatch is under way; indices stay valid.
  ssize_t i = 0;
  // i is shared by both calls, so the second one continues where the first stopped.
  auto offerFixed = [&](ssize_t end) {
    if (!fixedListeners) return false;
    for (; i < end && i < static_cast<ssize_t>(fixedListeners->size()); ++i) {
      EventListener* listener = (*fixedListeners)[i];
      if (isDeliverable(listener) && onEvent(listener)) return true;
    }
    return false;
  };

  if (offerFixed(listeners->getBoundaryIndex())) return;

  if (sceneGraphListeners && !perCamera) {
    for (size_t j = 0; j < sceneGraphListeners->size(); ++j) {
      EventListener* listener = (*sceneGraphListeners)[j];
      if (isDeliverable(listener) && onEvent(listener)) return;
    }
  } else if (sceneGraphListeners && !sceneGraphListeners->empty()) {
    // Without a running scene, the per-camera path skips the scene-graph listeners.
    if (Node* scene = getRunningScene()) {
      std::vector<EventListener*> sceneListeners;
      sceneListeners.reserve(sceneGraphListeners->size());
      // Filtered once: later passes recheck only isLive, so a listener paused during this dispatch
      // still gets every camera's pass.
      for (auto* listener : *sceneGraphListeners)
        if (isDeliverable(listener)) sceneListeners.push_back(listener);

      // Offered once per camera; a listener removed on an earlier pass is passed over.
      auto offer = [&]() -> bool {
        for (auto* listener : sceneListeners)
          if (isLive(listener) && onEvent(listener)) return true;
        return false;
      };
      // With no hook set the listeners are offered once; a true result ends the dispatch before
      // the trailing fixed listeners.
      if (_cameraPassHook ? _cameraPassHook(scene, offer) : offer()) return;
    }
  }

  // PTRDIFF_MAX runs the fixed array to its end.
  offerFixed(PTRDIFF_MAX);
}

// Each touch is offered alone to the one-by-one listeners; the touches left unswallowed then go
// together to the all-at-once listeners.
void EventDispatcher::dispatchTouchEvent(EventTouch* event) {
  sortEventListeners(EventListenerTouchOneByOne::LISTENER_ID);
  sortEventListeners(EventListenerTouchAllAtOnce::LISTENER_ID);
  auto* oneByOneListeners = getListeners(EventListenerTouchOneByOne::LISTENER_ID);
  auto* allAtOnceListeners = getListeners(EventListenerTouchAllAtOnce::LISTENER_ID);
  if (!oneByOneListeners && !allAtOnceListeners) return;

  // Swallowed touches leave the working copy only when all-at-once listeners
  // are there to receive the rest.
  const bool isNeedsMutableSet = oneByOneListeners && allAtOnceListeners;
  const std::vector<Touch*> originalTouches = event->getTouches();
  std::vector<Touch*> mutableTouches(originalTouches);
  const EventTouch::EventCode eventCode = event->getEventCode();

  if (oneByOneListeners) {
    // cursor is the current touch's index in mutableTouches and advances only when the touch
    // stays. Example: touches A, B, C with B swallowed leave cursor 1 after A, erase index 1 for
    // B, then C at index 1 moves it to 2, leaving A and C.
    size_t cursor = 0;
    for (Touch* touch : originalTouches) {
      bool isSwallowed = false;
      auto onTouchEvent = [&](EventListener* l) -> bool {
        // Entries of another listener type under this id are passed over.
        if (l->getType() != EventListener::Type::TOUCH_ONE_BY_ONE) return false;
        auto* listener = static_cast<EventListenerTouchOneByOne*>(l);
        if (!isLive(listener)) return false;
        event->setCurrentTarget(listener->getAssociatedNode());

        bool isClaimed = false;
        auto& claimed = listener->_claimedTouches;
        if (eventCode == EventTouch::EventCode::BEGAN) {
          if (listener->onTouchBegan) {
            isClaimed = callListenerCopy(listener->onTouchBegan, touch, event);
            // A began phase claims the touch when the callback returns true; the claim is recorded
            // only if the callback did not remove the listener.
            if (isClaimed && isLive(listener)) claimed.push_back(touch);
          }
        } else if (std::find(claimed.begin(), claimed.end(), touch) != claimed.end()) {
          isClaimed = true;
          switch (eventCode) {
            case EventTouch::EventCode::MOVED:
              if (listener->onTouchMoved) callListenerCopy(listener->onTouchMoved, touch, event);
              break;
            case EventTouch::EventCode::ENDED:
            case EventTouch::EventCode::CANCELLED: {
              auto& callback = eventCode == EventTouch::EventCode::ENDED ? listener->onTouchEnded
                                                                         : listener->onTouchCancelled;
              if (callback) callListenerCopy(callback, touch, event);
              if (isLive(listener)) {
                auto it = std::find(claimed.begin(), claimed.end(), touch);
                if (it != claimed.end()) claimed.erase(it);
              }
              break;
            }
            default: break;
          }
        }

        if (event->isStopped()) return true;
        // A swallowing claim ends this touch's offer even when nothing is erased, since without
        // all-at-once listeners there is no working copy to trim.
        if (isClaimed && isLive(listener) && listener->isSwallowTouches()) {
          if (isNeedsMutableSet && cursor < mutableTouches.size()) {
            mutableTouches.erase(mutableTouches.begin() + static_cast<std::ptrdiff_t>(cursor));
            isSwallowed = true;
          }
          return true;
        }
        return false;
      };

      dispatchTouchEventToListeners(oneByOneListeners, onTouchEvent);
      // A stop ends the whole touch dispatch, and all-at-once listeners get nothing.
      if (event->isStopped()) return;
      if (!isSwallowed) ++cursor;
    }
  }

  // When every touch was swallowed, all-at-once listeners are not called.
  if (allAtOnceListeners && !mutableTouches.empty()) {
    auto onTouchesEvent = [&](EventListener* l) -> bool {
      if (l->getType() != EventListener::Type::TOUCH_ALL_AT_ONCE) return false;
      auto* listener = static_cast<EventListenerTouchAllAtOnce*>(l);
      if (!isLive(listener)) return false;
      event->setCurrentTarget(listener->getAssociatedNode());
      const EventListenerTouchAllAtOnce::TouchesCallback* callback = nullptr;
      // An event code outside these four leaves callback null.
      switch (eventCode) {
        case EventTouch::EventCode::BEGAN: callback = &listener->onTouchesBegan; break;
        case EventTouch::EventCode::MOVED: callback = &listener->onTouchesMoved; break;
        case EventTouch::EventCode::ENDED: callback = &listener->onTouchesEnded; break;
        case EventTouch::EventCode::CANCELLED: callback = &listener->onTouchesCancelled; break;
      }
      if (callback && *callback) callListenerCopy(*callback, mutableTouches, event);
      return event->isStopped();
    };
    dispatchTouchEventToListeners(allAtOnceListeners, onTouchesEvent);
  }
}

// ---- ordering ----

void EventDispatcher::setDirty(const EventListener::ListenerID& listenerID, DirtyFlag flag) {
  auto& current = _priorityDirtyFlagMap[listenerID];
  // Flags accumulate by OR; operator[] creates a NONE entry for a new id.
  current = static_cast<DirtyFlag>(static_cast<int>(current) | static_cast<int>(flag));
}

EventDispatcher::EventListenerVector* EventDispatcher::getListeners(const EventListener::ListenerID& listenerID) const {
  auto iter = _listenerMap.find(listenerID);
  return iter != _listenerMap.end() ? iter->second : nullptr;
}

void EventDispatcher::updateDirtyFlagForSceneGraph() {
  // Cleared on every dispatch so that setDirtyForNode can walk again.
  _dirtyWalked.clear();
  if (_dirtyNodes.empty()) return;
  for (Node* node : _dirtyNodes) {
    auto iter = _nodeListenersMap.find(node);
    if (iter == _nodeListenersMap.end()) continue;
    // Every id with a listener on a dirty node gets its scene-graph order rebuilt on its next
    // dispatch.
    for (auto* listener : iter->second) setDirty(listener->getListenerID(), DirtyFlag::SCENE_GRAPH_PRIORITY);
  }
  _dirtyNodes.clear();
}

void EventDispatcher::sortEventListeners(const EventListener::ListenerID& listenerID) {
  auto iter = _priorityDirtyFlagMap.find(listenerID);
  if (iter == _priorityDirtyFlagMap.end() || iter->second == DirtyFlag::NONE) return;
  const int flag = static_cast<int>(iter->second);
  // Cleared before sorting; a scene-graph sort with no running scene sets it again.
  iter->second = DirtyFlag::NONE;

  if (flag & static_cast<int>(DirtyFlag::FIXED_PRIORITY)) sortEventListenersOfFixedPriority(listenerID);
  if (flag & static_cast<int>(DirtyFlag::SCENE_GRAPH_PRIORITY)) {
    if (Node* root = getRunningScene())
      sortEventListenersOfSceneGraphPriority(listenerID, root);
    else
      setDirty(listenerID, DirtyFlag::SCENE_GRAPH_PRIORITY);  // sorted once a scene runs
  }
}

void EventDispatcher::sortEventListenersOfFixedPriority(const EventListener::ListenerID& listenerID) {
  auto* listeners = getListeners(listenerID);
  if (!listeners) return;
  auto* fixedListeners = listeners->getFixedPriorityListeners();
  if (!fixedListeners) return;
  // Stable, so equal priorities keep add order. Example: listeners added with 3, -1, -2 become -2,
  // -1, 3, and the boundary is 2.
  std::stable_sort(fixedListeners->begin(), fixedListeners->end(), [](const EventListener* a, const EventListener* b) {
    return a->getFixedPriority() < b->getFixedPriority();
  });
  auto firstNonNegative = std::find_if(fixedListeners->begin(), fixedListeners->end(),
                                       [](const EventListener* l) { return l->getFixedPriority() >= 0; });
  listeners->setBoundaryIndex(firstNonNegative - fixedListeners->begin());
}

void EventDispatcher::sortEventListenersOfSceneGraphPriority(const EventListener::ListenerID& listenerID,
                                                             Node* rootNode) {
  auto* listeners = getListeners(listenerID);
  if (!listeners) return;
  auto* sceneGraphListeners = listeners->getSceneGraphPriorityListeners();
  if (!sceneGraphListeners) return;

  _nodePriorityIndex = 0;
  _nodePriorityMap.clear();
  // visitTarget renumbers every node under the root; the numbering is rebuilt for each sort.
  visitTarget(rootNode, true);

  auto rank = [this](const EventListener* listener) {
    auto iter = _nodePriorityMap.find(listener->getAssociatedNode());
    // Nodes not reached from the root rank 0, below every ranked node, since ranks start at 1.
    return iter != _nodePriorityMap.end() ? iter->second : 0;
  };
  // Higher rank comes first, so a node drawn later is offered events earlier.
  std::stable_sort(sceneGraphListeners->begin(), sceneGraphListeners->end(),
                   [&rank](const EventListener* a, const EventListener* b) { return rank(a) > rank(b); });
}

void EventDispatcher::visitTarget(Node* node, bool isRootNode) {
  // Nodes without listeners are walked through but never bucketed.
  const bool hasListeners = _nodeListenersMap.count(node) > 0;
  auto bucket = [this](Node* n) {
    float globalZ = s_nodeTree ? s_nodeTree->globalZOrder(n) : 0.0f;
    if (std::isnan(globalZ)) globalZ = 0.0f;  // keeps the key order strict
    _globalZOrderNodeMap[globalZ].push_back(n);
  };

  // Children behind the node (local z below 0) come first, then the node,
  // then the rest.
  bool bucketed = !hasListeners;
  if (s_nodeTree) {
    // The node is bucketed just before its first child with local z of 0 or more, or after all
    // children if there is none.
    s_nodeTree->forEachChild(node, true, false, [&](Node* child) {
      if (!bucketed && s_nodeTree->localZOrder(child) >= 0) {
        bucket(node);
        bucketed = true;
      }
      visitTarget(child, false);
    });
  }
  if (!bucketed) bucket(node);

  if (isRootNode) {
    std::vector<float> globalZOrders;
    globalZOrders.reserve(_globalZOrderNodeMap.size());
    for (const auto& entry : _globalZOrderNodeMap) globalZOrders.push_back(entry.first);
    std::sort(globalZOrders.begin(), globalZOrders.end());
    // Ranks rise with global z, and by walk order within one z. Example: A at global z 0 and B at
    // 1 get ranks 1 and 2, so B's listeners come first.
    for (float globalZ : globalZOrders)
      for (Node* n : _globalZOrderNodeMap[globalZ]) _nodePriorityMap[n] = ++_nodePriorityIndex;
    _globalZOrderNodeMap.clear();
  }
}

// ---- deferred changes ----

void EventDispatcher::updateListeners(Event* /*event*/) {
  // The caller's own DispatchCount is still counted, so the outermost dispatch sees 1 and a nested
  // one returns here.
  if (_inDispatch > 1) return;

  // Every listener removed during the dispatch leaves the arrays now, whatever
  // id it had; the releases wait until the tables are consistent again.
  Vector<EventListener*> released;
  if (_hasRetiredListeners) {
    _hasRetiredListeners = false;
    for (auto& entry : _listenerMap) {
      auto* listenerVector = entry.second;
      auto sweep = [&](std::vector<EventListener*>* listeners, bool sceneGraph) {
        if (!listeners) return;
        for (auto it = listeners->begin(); it != listeners->end();) {
          EventListener* listener = *it;
          if (listener->_isRetired) {
            // The flag is reset before the release so the listener can be registered again later.
            listener->_isRetired = false;
            released.pushBack(listener);
            listener->release();
            it = listeners->erase(it);
          } else {
            ++it;
          }
        }
        // Emptied arrays are freed; clearing the fixed one also resets the boundary to 0.
        if (listeners->empty()) {
          if (sceneGraph)
            listenerVector->clearSceneGraphListeners();
          else
            listenerVector->clearFixedListeners();
        }
      };
      sweep(listenerVector->getSceneGraphPriorityListeners(), true);
      sweep(listenerVector->getFixedPriorityListeners(), false);
    }
  }

  // Vectors left empty, including those emptied during the dispatch, are deleted along with their
  // dirty flags.
  for (auto iter = _listenerMap.begin(); iter != _listenerMap.end();) {
    if (iter->second->empty()) {
      _priorityDirtyFlagMap.erase(iter->first);
      delete iter->second;
      iter = _listenerMap.erase(iter);
    } else {
      ++iter;
    }
  }

  if (!_toAddedListeners.empty()) {
    std::vector<EventListener*> pending;
    // Swapped out so that the loop runs over a local list; the reserve restores the capacity the
    // swap took away.
    pending.swap(_toAddedListeners);
    _toAddedListeners.reserve(kPendingListenerCapacity);
    for (auto* listener : pending) forceAddEventListener(listener);
  }
}

}  // namespace kite
