/*
 * Components are reference-counted behaviours keyed by name in a map that the container makes on
 * the first add. The container sets each component's owner on add, and on removal runs onRemove
 * and then clears the owner. It forwards onEnter, onExit and per-frame update to the components it
 * holds. The map retains what it holds, so erasing an entry or deleting the map releases that
 * component.
 */
#include "nodes/Component.h"

#include <new>
#include <vector>

#include "foundation/Log.h"
#include "nodes/Node.h"

namespace kite {

Component::Component() = default;

Component::~Component() = default;

Component* Component::create() {
  auto* component = new (std::nothrow) Component();
  if (component && component->init()) {
    component->autorelease();
    return component;
  }
  delete component;
  return nullptr;
}

bool Component::init() { return true; }

void Component::setOwner(Node* owner) { _owner = owner; }

ComponentContainer::ComponentContainer(Node* node) : _owner(node) {}

ComponentContainer::~ComponentContainer() { delete _components; }

Component* ComponentContainer::get(const std::string& name) const {
  return _components ? _components->at(name) : nullptr;
}

bool ComponentContainer::add(Component* component) {
  if (!component) {
    log("ComponentContainer::add: refused a null component");
    return false;
  }
  if (!_components) _components = new (std::nothrow) Map<std::string, Component*>();
  if (!_components) return false;
  // A duplicate name is refused before any state changes, so the first component under a name
  // stays in place.
  if (_components->at(component->getName())) return false;
  component->setOwner(_owner);
  _components->insert(component->getName(), component);
  component->onAdd();
  return true;
}

void ComponentContainer::detach(Component* component) {
  // onRemove runs while the owner is still set, so a component can still reach its node there.
  component->onRemove();
  component->setOwner(nullptr);
}

bool ComponentContainer::remove(const std::string& name) {
  if (!_components) return false;
  auto it = _components->find(name);
  if (it == _components->end()) return false;
  Component* component = it->second;
  // Detach comes before erasing because erasing releases the component, which could free it.
  detach(component);
  _components->erase(name);
  return true;
}

bool ComponentContainer::remove(Component* component) {
  if (!_components) return false;
  for (auto it = _components->begin(); it != _components->end(); ++it) {
    if (it->second != component) continue;
    detach(component);
    _components->erase(it);
    break;
  }
  return true;
}

void ComponentContainer::removeAll() {
  if (!_components) return;
  for (auto& entry : *_components) detach(entry.second);
  delete _components;  // the map releases each
  _components = nullptr;
  if (_owner) _owner->unscheduleUpdate();
}

void ComponentContainer::visit(float delta) {
  if (!_components) return;
  // The owner and each component stay retained for the whole pass. An update that removes them
  // from the map therefore cannot free them mid-loop.
  if (_owner) _owner->retain();
  // An update may add or remove components; step the ones present now.
  std::vector<Component*> components;
  components.reserve(static_cast<size_t>(_components->size()));
  for (auto& entry : *_components) {
    entry.second->retain();
    components.push_back(entry.second);
  }
  for (auto* component : components) {
    component->update(delta);
    component->release();
  }
  if (_owner) _owner->release();
}

void ComponentContainer::onEnter() {
  if (!_components) return;
  for (auto& entry : *_components) entry.second->onEnter();
}

void ComponentContainer::onExit() {
  if (!_components) return;
  for (auto& entry : *_components) entry.second->onExit();
}

bool ComponentContainer::isEmpty() const { return !_components || _components->size() == 0; }

}  // namespace kite
