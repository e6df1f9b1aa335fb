/*
 * Base behaviour for actions: a step does nothing, the action reports itself done at once, it has
 * no clone or reverse, and starting it records the node as both target and original target.
 */
#include "nodes/Action.h"

#include <cstdio>

#include "foundation/Log.h"
#include "foundation/Macros.h"
#include "nodes/Node.h"

namespace kite {

Action::Action() = default;

Action::~Action() = default;

std::string Action::description() const {
  char text[64];
  snprintf(text, sizeof(text), "<Action | Tag = %d", _tag);
  return text;
}

Action* Action::clone() const { return nullptr; }

Action* Action::reverse() const { return nullptr; }

bool Action::isDone() const { return true; }

// stop later clears only _target, so the original target still locates this action's record in the
// action manager.
void Action::startWithTarget(Node* target) {
  _originalTarget = target;
  _target = target;
}

void Action::stop() { _target = nullptr; }

void Action::step(float /*dt*/) {}

void Action::update(float /*t*/) {}

}  // namespace kite
