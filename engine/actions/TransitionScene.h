// A scene that shows the change from an outgoing scene to an incoming one.
#pragma once

#include "nodes/Scene.h"

namespace kite {

class TransitionScene : public Scene {
 public:
  TransitionScene();
  ~TransitionScene() override;
};

}  // namespace kite
