// Transitions that move, scale or rotate the two scenes with interval actions.
#pragma once

#include "actions/TransitionScene.h"

namespace kite {

class TransitionRotoZoom : public TransitionScene {
 public:
  static TransitionRotoZoom* create(float t, Scene* scene);
  TransitionRotoZoom() = default;
  ~TransitionRotoZoom() override;
  void onEnter() override;
};

class TransitionJumpZoom : public TransitionScene {
 public:
  static TransitionJumpZoom* create(float t, Scene* scene);
  TransitionJumpZoom() = default;
  ~TransitionJumpZoom() override;
  void onEnter() override;
};

// The incoming scene moves in over the outgoing one, which stays.
class TransitionMoveInL : public TransitionScene, public TransitionEaseScene {
 public:
  static TransitionMoveInL* create(float t, Scene* scene);
  TransitionMoveInL() = default;
  ~TransitionMoveInL() override;
  void onEnter() override;
  virtual ActionInterval* action();
  ActionInterval* easeActionWithAction(ActionInterval* action) override;

 protected:
  // Places the incoming scene off screen.
  virtual void initScenes();
};

class TransitionMoveInR : public TransitionMoveInL {
 public:
  static TransitionMoveInR* create(float t, Scene* scene);
  TransitionMoveInR() = default;
  ~TransitionMoveInR() override;

 protected:
  void initScenes() override;
};

class TransitionMoveInT : public TransitionMoveInL {
 public:
  static TransitionMoveInT* create(float t, Scene* scene);
  TransitionMoveInT() = default;
  ~TransitionMoveInT() override;

 protected:
  void initScenes() override;
};

class TransitionMoveInB : public TransitionMoveInL {
 public:
  static TransitionMoveInB* create(float t, Scene* scene);
  TransitionMoveInB() = default;
  ~TransitionMoveInB() override;

 protected:
  void initScenes() override;
};

// Both scenes move by the same vector: the incoming one pushes the outgoing
// one out. Distances fall half a point short, so the scenes overlap at the seam.
class TransitionSlideInL : public TransitionScene, public TransitionEaseScene {
 public:
  static TransitionSlideInL* create(float t, Scene* scene);
  TransitionSlideInL() = default;
  ~TransitionSlideInL() override;
  void onEnter() override;
  ActionInterval* easeActionWithAction(ActionInterval* action) override;
  virtual ActionInterval* action();

 protected:
  void sceneOrder() override;
  virtual void initScenes();
};

class TransitionSlideInR : public TransitionSlideInL {
 public:
  static TransitionSlideInR* create(float t, Scene* scene);
  TransitionSlideInR() = default;
  ~TransitionSlideInR() override;
  ActionInterval* action() override;

 protected:
  void sceneOrder() override;
  void initScenes() override;
};

class TransitionSlideInT : public TransitionSlideInL {
 public:
  static TransitionSlideInT* create(float t, Scene* scene);
  TransitionSlideInT() = default;
  ~TransitionSlideInT() override;
  ActionInterval* action() override;

 protected:
  void sceneOrder() override;
  void initScenes() override;
};

class TransitionSlideInB : public TransitionSlideInL {
 public:
  static TransitionSlideInB* create(float t, Scene* scene);
  TransitionSlideInB() = default;
  ~TransitionSlideInB() override;
  ActionInterval* action() override;

 protected:
  void sceneOrder() override;
  void initScenes() override;
};

// The outgoing scene shrinks towards its left third, the incoming one grows
// from its right third.
class TransitionShrinkGrow : public TransitionScene, public TransitionEaseScene {
 public:
  static TransitionShrinkGrow* create(float t, Scene* scene);
  TransitionShrinkGrow() = default;
  ~TransitionShrinkGrow() override;
  void onEnter() override;
  ActionInterval* easeActionWithAction(ActionInterval* action) override;
};

}  // namespace kite
