// A scene that shows the change from an outgoing scene to an incoming one.
// Neither scene is a child: the transition retains both, forwards their enter
// and exit calls and draws them itself. Events are off from enter to exit.
#pragma once

#include <utility>

#include "nodes/Scene.h"

namespace kite {

class ActionInterval;
class FiniteTimeAction;

class TransitionScene : public Scene {
 public:
  // Horizontal flips read the values as LEFT_NEAR/RIGHT_NEAR, vertical ones as
  // TOP_NEAR/BOTTOM_NEAR.
  enum class Orientation : int {
    LEFT_NEAR = 0,
    RIGHT_NEAR = 1,
    TOP_NEAR = 0,
    BOTTOM_NEAR = 1,
  };

  // Null (logged) when the incoming scene is null or already running, or
  // would hold this transition.
  static TransitionScene* create(float t, Scene* scene);

  TransitionScene();
  ~TransitionScene() override;

  void onEnter() override;
  void onExit() override;
  void cleanup() override;
  void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

  // False (logged) also for a second init and for scenes that hold this
  // transition (itself, or transitions leading back to it).
  bool initWithDuration(float t, Scene* scene);
  // Puts both scenes back into their plain state and hands over on a later tick.
  void finish();
  void hideOutShowIn();
  Scene* getInScene() const { return _inScene; }
  // True only while this transition asks the director for its incoming scene.
  bool isHandingOver() const { return _handingOver; }
  float getDuration() const { return _duration; }

 protected:
  virtual void sceneOrder();
  // The effect's last step: finish() on this transition while it runs;
  // nothing once it has exited or is gone.
  FiniteTimeAction* finishAction();
  // Shows the incoming scene at once and hands over after the duration.
  void runCut();
  // Visits what shows each scene in the draw order settled by sceneOrder().
  void visitInOrder(Node* in, Node* out, Renderer* renderer, const Mat4& transform, uint32_t flags);

  Scene* _inScene = nullptr;
  Scene* _outScene = nullptr;
  float _duration = 0.0f;
  bool _isInSceneOnTop = false;
  bool _isSendCleanupToScene = false;

 private:
  bool _handingOver = false;
  void setNewScene(float dt);
  // Whether the scene is this transition or holds it through the scenes of
  // the transitions it leads to.
  bool heldBy(Scene* scene) const;
};

class TransitionSceneOriented : public TransitionScene {
 public:
  static TransitionSceneOriented* create(float t, Scene* scene, Orientation orientation);

  TransitionSceneOriented() = default;
  ~TransitionSceneOriented() override;

  bool initWithDuration(float t, Scene* scene, Orientation orientation);

 protected:
  Orientation _orientation;
};

// The easing a transition family puts on its main action.
class TransitionEaseScene {
 public:
  virtual ~TransitionEaseScene() = default;
  virtual ActionInterval* easeActionWithAction(ActionInterval* action) = 0;
};

// The null-on-failure create of every transition class.
template <class T, class... Args>
T* createTransition(Args&&... args) {
  auto* transition = new T();
  if (transition->initWithDuration(std::forward<Args>(args)...)) {
    transition->autorelease();
    return transition;
  }
  delete transition;
  return nullptr;
}

}  // namespace kite
