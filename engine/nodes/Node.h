// The scene-graph base node: children in drawing order, parent link, running
// state, and the link to the event dispatcher.
#pragma once

#include <new>

#include <cstdint>

#include "foundation/Macros.h"
#include "foundation/Ref.h"
#include "foundation/Vector.h"

namespace kite {

class EventDispatcher;
class Mat4;
class Renderer;

class Node : public Ref {
 public:
  KT_CREATE_FUNC(Node)

  ~Node() override;

  virtual bool init();

  // Children, kept in insertion order until sorted by local z and arrival.
  virtual void addChild(Node* child);
  virtual void addChild(Node* child, int localZOrder);
  virtual void removeChild(Node* child, bool cleanup = true);
  void removeFromParent();
  virtual void reorderChild(Node* child, int localZOrder);
  virtual void sortAllChildren();
  const Vector<Node*>& getChildren() const { return _children; }
  ssize_t getChildrenCount() const { return _children.size(); }
  Node* getParent() const { return _parent; }
  virtual void setParent(Node* parent) { _parent = parent; }

  // Draw order: local z among siblings, global z across the tree.
  virtual void setLocalZOrder(int localZOrder);
  virtual int getLocalZOrder() const { return _localZOrder; }
  void _setLocalZOrder(int localZOrder) { _localZOrder = localZOrder; }
  virtual void setGlobalZOrder(float globalZOrder);
  virtual float getGlobalZOrder() const { return _globalZOrder; }
  int getOrderOfArrival() const { return _orderOfArrival; }
  void setOrderOfArrival(int orderOfArrival) { _orderOfArrival = orderOfArrival; }

  // Lifecycle: entering resumes the node's listeners, exiting pauses them.
  virtual void onEnter();
  virtual void onExit();
  virtual bool isRunning() const { return _running; }
  virtual void onEnterTransitionDidFinish();
  virtual void onExitTransitionDidStart();
  // Stops what the node runs; the children clean up too.
  virtual void cleanup();

  // Visits the children in drawing order with the parent's transform and flags.
  virtual void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags);
  void pause();
  void resume();

  // Retained; the old dispatcher drops the node's own listeners.
  void setEventDispatcher(EventDispatcher* dispatcher);
  EventDispatcher* getEventDispatcher() const { return _eventDispatcher; }

 protected:
  Node();

  int _localZOrder = 0;
  float _globalZOrder = 0.0f;
  Vector<Node*> _children;
  Node* _parent = nullptr;  // not retained
  int _orderOfArrival = 0;
  EventDispatcher* _eventDispatcher = nullptr;
  bool _running = false;
  bool _reorderChildDirty = false;

  static int s_globalOrderOfArrival;

 private:
  KT_DISALLOW_COPY_AND_ASSIGN(Node);
};

}  // namespace kite
