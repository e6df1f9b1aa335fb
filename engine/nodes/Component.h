// Named behaviours attached to a node, and the node's container of them.
#pragma once

#include <string>

#include "foundation/Map.h"
#include "foundation/Ref.h"

namespace kite {

class Node;

class Component : public Ref {
 public:
  static Component* create();

  ~Component() override;
  virtual bool init();

  // Hooks the container calls; the base does nothing.
  virtual void onEnter() {}
  virtual void onExit() {}
  virtual void onAdd() {}
  virtual void onRemove() {}
  virtual void update(float /*delta*/) {}
  virtual bool serialize(void* /*data*/) { return true; }

  virtual bool isEnabled() const { return _enabled; }
  virtual void setEnabled(bool enabled) { _enabled = enabled; }
  const std::string& getName() const { return _name; }
  void setName(const std::string& name) { _name = name; }
  Node* getOwner() const { return _owner; }
  void setOwner(Node* owner);

 protected:
  Component();

  WeakRef<Node> _owner;  // not retained
  std::string _name;
  bool _enabled = true;
};

// Owned by its node; the map retains the components and is made on the first add.
class ComponentContainer {
 public:
  explicit ComponentContainer(Node* node);
  virtual ~ComponentContainer();
  ComponentContainer(const ComponentContainer&) = delete;
  ComponentContainer& operator=(const ComponentContainer&) = delete;

  virtual Component* get(const std::string& name) const;
  // False for a null component or a name already in use.
  virtual bool add(Component* component);
  virtual bool remove(const std::string& name);
  // False only when there is no map; true whether or not it was found.
  virtual bool remove(Component* component);
  virtual void removeAll();
  virtual void visit(float delta);
  virtual void onEnter();
  virtual void onExit();
  bool isEmpty() const;

 private:
  void detach(Component* component);

  Map<std::string, Component*>* _components = nullptr;
  Node* _owner = nullptr;  // not retained
};

}  // namespace kite
