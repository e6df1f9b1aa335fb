/*
 * Keeps one uthash record per target node, keyed by the node pointer, holding that node's retained
 * actions in order, its paused flag and the stepping cursor. addAction retains node and action and
 * starts the action; the remove functions release them and delete a record once its list is empty.
 * updateTargets walks the records each frame. While it does, _currentTarget, each record's
 * currentAction and the two salvaged flags let actions be removed from inside a step without
 * freeing the action or record being stepped; such a record is deleted only after the walk has
 * taken its successor.
 */
#include "nodes/ActionManager.h"

#include <uthash.h>

#include <vector>

#include "foundation/Log.h"
#include "nodes/Action.h"
#include "nodes/Node.h"

namespace kite {

// A target's record; the list is held in it, so a step reads one block less.
struct _hashElement {
  std::vector<Action*> actions;
  Action* currentAction = nullptr;
  // Index of the action being stepped. removeActionAtIndex lowers it when a slot at or before it
  // is removed, so the loop's increment lands on the next unvisited action: stepping index 2 and
  // removing index 0 gives 1, then 2, which now holds the former index 3.
  ssize_t actionIndex = 0;
  // Set when the stepping action is removed during its own step; an extra retain was taken for it,
  // which updateTargets drops once the step returns.
  bool currentActionSalvaged = false;
  bool paused = false;
  UT_hash_handle hh;
  Node* target = nullptr;
};

namespace {
// Linear search by pointer; -1 when the action is not in the list.
ssize_t indexOf(const std::vector<Action*>& list, const Action* action) {
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i] == action) return static_cast<ssize_t>(i);
  }
  return -1;
}

// Each action leaves the list before it is released, so the list never holds a pointer that
// release may have freed.
void releaseAll(std::vector<Action*>& list) {
  while (!list.empty()) {
    Action* last = list.back();
    list.pop_back();
    last->release();
  }
}
}  // namespace

ActionManager::ActionManager() = default;

ActionManager::~ActionManager() { removeAllActions(); }

_hashElement* ActionManager::findElement(const Node* target) const {
  _hashElement* element = nullptr;
  HASH_FIND_PTR(_targets, &target, element);
  return element;
}

// The target is released last, balancing the retain in addAction, after the record is already
// unlinked and freed.
void ActionManager::deleteHashElement(_hashElement* element) {
  releaseAll(element->actions);
  HASH_DEL(_targets, element);
  Node* target = element->target;
  delete element;
  target->release();
}

void ActionManager::actionAllocWithHashElement(_hashElement* element) {
  std::vector<Action*>& list = element->actions;
  // Growth is fixed ahead of the push: 4 slots first, then doubling when full (4, 8, 16...).
  if (list.capacity() == 0) {
    list.reserve(4);
  } else if (list.size() == list.capacity()) {
    list.reserve(list.capacity() * 2);
  }
}

void ActionManager::removeActionAtIndex(ssize_t index, _hashElement* element) {
  std::vector<Action*>& list = element->actions;
  Action* action = list[static_cast<size_t>(index)];
  // The action being stepped gets one extra retain here so the erase and release below cannot free
  // it before its step returns.
  if (action == element->currentAction && !element->currentActionSalvaged) {
    element->currentAction->retain();
    element->currentActionSalvaged = true;
  }
  list.erase(list.begin() + index);
  action->release();

  // From 0 this can reach -1; the stepping loop's increment then brings it back to 0, the action
  // that moved into the removed slot.
  if (element->actionIndex >= index) element->actionIndex--;

  // A record emptied while updateTargets is walking it is only marked; the walk deletes it after
  // reading its successor.
  if (list.empty()) {
    if (_currentTarget == element) {
      _currentTargetSalvaged = true;
    } else {
      deleteHashElement(element);
    }
  }
}

void ActionManager::pauseTarget(Node* target) {
  if (_hashElement* element = findElement(target)) element->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
  if (_hashElement* element = findElement(target)) element->paused = false;
}

// Only targets not already paused are collected, so resumeTargets later wakes just those and
// leaves targets paused beforehand paused.
Vector<Node*> ActionManager::pauseAllRunningActions() {
  Vector<Node*> idsWithActions;
  for (_hashElement* element = _targets; element;
       element = static_cast<_hashElement*>(element->hh.next)) {
    if (!element->paused) {
      element->paused = true;
      idsWithActions.pushBack(element->target);
    }
  }
  return idsWithActions;
}

void ActionManager::resumeTargets(const Vector<Node*>& targetsToResume) {
  for (Node* node : targetsToResume) resumeTarget(node);
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
  if (!action || !target) {
    log("ActionManager::addAction: refused a null %s", action ? "target" : "action");
    return;
  }
  _hashElement* element = findElement(target);
  if (!element) {
    element = new _hashElement();
    // Only a new record takes the flag; an existing record keeps its paused state.
    element->paused = paused;
    target->retain();
    element->target = target;
    HASH_ADD_PTR(_targets, target, element);
  }
  actionAllocWithHashElement(element);
  action->retain();
  element->actions.push_back(action);
  // The action is started only after it is retained and in the list.
  action->startWithTarget(target);
}

void ActionManager::removeAllActions() {
  // A released action may take other targets' records with it: walk a held copy.
  std::vector<Node*> targets;
  for (_hashElement* element = _targets; element; element = static_cast<_hashElement*>(element->hh.next)) {
    element->target->retain();
    targets.push_back(element->target);
  }
  for (Node* target : targets) {
    removeAllActionsFromTarget(target);
    target->release();
  }
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
  if (!target) return;
  _hashElement* element = findElement(target);
  if (!element) return;
  // The salvage applies only while the current action is still listed; if it was already removed,
  // it was salvaged then.
  if (element->currentAction && !element->currentActionSalvaged &&
      indexOf(element->actions, element->currentAction) >= 0) {
    element->currentAction->retain();
    element->currentActionSalvaged = true;
  }
  releaseAll(element->actions);
  if (_currentTarget == element) {
    _currentTargetSalvaged = true;
  } else {
    deleteHashElement(element);
  }
}

void ActionManager::removeAction(Action* action) {
  if (!action) return;
  // Looked up by original target, because stop clears _target and updateTargets may reset it.
  _hashElement* element = findElement(action->getOriginalTarget());
  if (!element) return;
  ssize_t i = indexOf(element->actions, action);
  if (i >= 0) removeActionAtIndex(i, element);
}

void ActionManager::removeActionByTag(int tag, Node* target) {
  _hashElement* element = findElement(target);
  if (!element) return;
  ssize_t limit = static_cast<ssize_t>(element->actions.size());
  // Only the first match goes; the loop breaks right after the removal, so the stale limit is
  // never used again.
  for (ssize_t i = 0; i < limit; ++i) {
    Action* action = element->actions[static_cast<size_t>(i)];
    if (action->getTag() == tag && action->getOriginalTarget() == target) {
      removeActionAtIndex(i, element);
      break;
    }
  }
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
  _hashElement* element = findElement(target);
  if (!element) return;
  ssize_t limit = static_cast<ssize_t>(element->actions.size());
  // After a removal i stays put and limit drops by one: for [A tag 5, B tag 5, C], A goes (limit
  // 2), B moves to 0 and goes (limit 1), C fails and i reaches 1.
  for (ssize_t i = 0; i < limit;) {
    Action* action = element->actions[static_cast<size_t>(i)];
    if (action->getTag() == tag && action->getOriginalTarget() == target) {
      removeActionAtIndex(i, element);
      --limit;
    } else {
      ++i;
    }
  }
}

void ActionManager::removeActionsByFlags(unsigned int flags, Node* target) {
  // No flag bits can match any action, so nothing is looked up.
  if (flags == 0) return;
  _hashElement* element = findElement(target);
  if (!element) return;
  ssize_t limit = static_cast<ssize_t>(element->actions.size());
  for (ssize_t i = 0; i < limit;) {
    Action* action = element->actions[static_cast<size_t>(i)];
    if ((action->getFlags() & flags) != 0 && action->getOriginalTarget() == target) {
      removeActionAtIndex(i, element);
      --limit;
    } else {
      ++i;
    }
  }
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
  _hashElement* element = findElement(target);
  if (!element) return nullptr;
  for (Action* action : element->actions) {
    // Returns the first action with this tag and, unlike the removals, does not compare its
    // original target.
    if (action->getTag() == tag) return action;
  }
  return nullptr;
}

ssize_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
  _hashElement* element = findElement(target);
  return element ? static_cast<ssize_t>(element->actions.size()) : 0;
}

void ActionManager::update(float dt) {
  // Guards against re-entry from within a step.
  if (_updating) {
    log("ActionManager: update called from inside its own update; refused");
    return;
  }
  _updating = true;
  updateTargets(dt);
  _updating = false;
}

void ActionManager::updateTargets(float dt) {
  for (_hashElement* element = _targets; element;) {
    // The records and their lists lie apart on the heap: the next one is
    // fetched while this one's actions step.
    if (auto* ahead = static_cast<const _hashElement*>(element->hh.next)) __builtin_prefetch(ahead);
    // Only a cache hint; it has no effect on results.
    __builtin_prefetch(element->actions.data());
    _currentTarget = element;
    _currentTargetSalvaged = false;

    if (!element->paused) {
      // The list may change during a step: its length is read each time.
      for (element->actionIndex = 0;
           element->actionIndex < static_cast<ssize_t>(element->actions.size());
           element->actionIndex++) {
        element->currentAction = element->actions[static_cast<size_t>(element->actionIndex)];
        if (!element->currentAction) continue;

        element->currentActionSalvaged = false;
        // Started by hand on another node (a script may), it would act on a
        // node this manager does not hold: it steps on the one it does.
        if (element->currentAction->getTarget() != element->target)
          element->currentAction->setTarget(element->target);
        element->currentAction->step(dt);

        if (element->currentActionSalvaged) {
          // Removed during its own step: drop the reference kept for it.
          element->currentAction->release();
        } else if (element->currentAction->isDone()) {
          // currentAction is cleared before the removal so removeActionAtIndex does not treat the
          // action as being stepped and take an extra retain that nothing would drop.
          element->currentAction->stop();
          Action* action = element->currentAction;
          element->currentAction = nullptr;
          removeAction(action);
        }
        element->currentAction = nullptr;
      }
    }

    // Taken only now: a step may have deleted other records.
    auto* next = static_cast<_hashElement*>(element->hh.next);
    // Deletes a record that was emptied while it was the current target.
    if (_currentTargetSalvaged && element->actions.empty()) {
      deleteHashElement(element);
    }
    element = next;
  }
  _currentTarget = nullptr;
}

}  // namespace kite
