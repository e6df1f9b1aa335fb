// The receiving end of event dispatch: callbacks for one kind of event plus
// the bookkeeping the dispatcher needs to order, pause and retire them.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "foundation/Ref.h"

namespace kite {

class Event;
class Node;

// Calls a copy of a listener's callback: the call may replace or clear the
// callback it runs from (or remove its listener). The callback must be set.
template <class F, class... Args>
auto callListenerCopy(const F& callback, Args&&... args) {
  const F copy(callback);
  return copy(std::forward<Args>(args)...);
}

class EventListener : public Ref {
 public:
  enum class Type {
    UNKNOWN = 0,
    TOUCH_ONE_BY_ONE = 1,
    TOUCH_ALL_AT_ONCE = 2,
    KEYBOARD = 3,
    MOUSE = 4,
    ACCELERATION = 5,
    FOCUS = 6,
    GAME_CONTROLLER = 7,
    CUSTOM = 8,
  };

  typedef std::string ListenerID;

  ~EventListener() override;

  // Whether the listener is complete enough to be registered.
  virtual bool checkAvailable() = 0;  // base answer: the event callback is set
  // A fresh, unregistered copy with the same callbacks (autoreleased), or null.
  virtual EventListener* clone() = 0;

  // A disabled listener keeps its place but receives nothing.
  void setEnabled(bool enabled) { _isEnabled = enabled; }
  bool isEnabled() const { return _isEnabled; }

  Type getType() const { return _type; }
  const ListenerID& getListenerID() const { return _listenerID; }
  bool isRegistered() const { return _isRegistered; }
  bool isPaused() const { return _paused; }
  int getFixedPriority() const { return _fixedPriority; }
  Node* getAssociatedNode() const { return _node; }

 protected:
  friend class EventDispatcher;

  EventListener();
  bool init(Type t, const ListenerID& listenerID, const std::function<void(Event*)>& callback);

  void setPaused(bool paused) { _paused = paused; }
  void setRegistered(bool registered) { _isRegistered = registered; }
  void setFixedPriority(int fixedPriority) { _fixedPriority = fixedPriority; }
  void setAssociatedNode(Node* node) { _node = node; }

  std::function<void(Event*)> _onEvent;
  Type _type = Type::UNKNOWN;
  ListenerID _listenerID;
  bool _isRegistered = false;
  int _fixedPriority = 0;  // 0 marks a scene-graph listener
  Node* _node = nullptr;   // not retained
  bool _paused = true;
  bool _isEnabled = true;
  // Removed while a dispatch is under way but still in the dispatcher's arrays.
  bool _isRetired = false;
};

}  // namespace kite
