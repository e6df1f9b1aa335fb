// Base of every dispatched event: its kind, the stop flag and the node whose
// listener is being called.
#pragma once

#include "foundation/Ref.h"

namespace kite {

class Node;

class Event : public Ref {
 public:
  enum class Type {
    TOUCH = 0,
    KEYBOARD = 1,
    ACCELERATION = 2,
    MOUSE = 3,
    FOCUS = 4,
    GAME_CONTROLLER = 5,
    CUSTOM = 6,
  };

  explicit Event(Type type);
  ~Event() override;

  Type getType() const { return _type; }

  // No further listener is offered the event once the current callback returns.
  void stopPropagation() { _isStopped = true; }
  bool isStopped() const { return _isStopped; }

  // The node of the listener being called; null for fixed-priority listeners.
  Node* getCurrentTarget() const { return _currentTarget; }

 protected:
  friend class EventDispatcher;
  void setCurrentTarget(Node* target) { _currentTarget = target; }

  Type _type;
  bool _isStopped = false;
  Node* _currentTarget = nullptr;
};

}  // namespace kite
