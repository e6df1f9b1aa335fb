// Runs the actions of every target once per frame; the director schedules
// its update at the system priority.
#pragma once

#include "foundation/Ref.h"

namespace kite {

class ActionManager : public Ref {
 public:
  ActionManager();
  ~ActionManager() override;

  // One step of every running action.
  void update(float dt);
};

}  // namespace kite
