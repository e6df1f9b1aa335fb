// The root of a node tree the director runs.
#pragma once

#include "nodes/Node.h"

namespace kite {

class Renderer;

class Scene : public Node {
 public:
  static Scene* create();

  ~Scene() override;
  bool init() override;

  // Draws the tree and lets the renderer draw what it queued.
  virtual void render(Renderer* renderer);
  // The director's per-frame step of the scene's physics and navigation.
  virtual void stepPhysicsAndNavigation(float deltaTime);

 protected:
  Scene();
};

}  // namespace kite
