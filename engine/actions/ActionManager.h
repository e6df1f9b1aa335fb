// Runs the actions of every target once per frame; the director schedules
// its update at the system priority.
#pragma once

#include <sys/types.h>

#include "foundation/Ref.h"

namespace kite {

class Node;

class ActionManager : public Ref {
 public:
  ActionManager();
  ~ActionManager() override;

  // One step of every running action.
  void update(float dt);

  // The target-wide calls nodes make; no action runs yet, so they hold nothing.
  void removeAllActionsFromTarget(Node* target);
  void pauseTarget(Node* target);
  void resumeTarget(Node* target);
  ssize_t getNumberOfRunningActionsInTarget(const Node* target) const;
};

}  // namespace kite
