// Owns every running action, grouped by target node, and steps them once per
// frame; the director schedules its update at the system priority.
#pragma once

#include <sys/types.h>

#include "foundation/Ref.h"
#include "foundation/Vector.h"

namespace kite {

class Action;
class Node;
struct _hashElement;

class ActionManager : public Ref {
 public:
  ActionManager();
  ~ActionManager() override;

  // Retains both, starts the action on the target. A new target record takes
  // `paused`; an existing one keeps its flag. Null arguments are refused.
  void addAction(Action* action, Node* target, bool paused);
  void removeAllActions();
  void removeAllActionsFromTarget(Node* target);
  void removeAction(Action* action);
  void removeActionByTag(int tag, Node* target);
  void removeAllActionsByTag(int tag, Node* target);
  void removeActionsByFlags(unsigned int flags, Node* target);
  Action* getActionByTag(int tag, const Node* target) const;
  ssize_t getNumberOfRunningActionsInTarget(const Node* target) const;

  void pauseTarget(Node* target);
  void resumeTarget(Node* target);
  // Pauses every running target and returns exactly those.
  Vector<Node*> pauseAllRunningActions();
  void resumeTargets(const Vector<Node*>& targetsToResume);

  // One step of every running action; a call from inside this manager's own
  // update is refused (logged).
  void update(float dt);

 protected:
  void updateTargets(float dt);
  void removeActionAtIndex(ssize_t index, _hashElement* element);
  void deleteHashElement(_hashElement* element);
  void actionAllocWithHashElement(_hashElement* element);
  _hashElement* findElement(const Node* target) const;

  _hashElement* _targets = nullptr;
  _hashElement* _currentTarget = nullptr;
  bool _currentTargetSalvaged = false;
  bool _updating = false;
};

}  // namespace kite
