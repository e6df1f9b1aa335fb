/*
 * Runs the lifecycle shared by every transition. initWithDuration() retains the incoming scene
 * and, as the outgoing scene, the scene that will be running. onEnter turns events off and
 * forwards the enter calls, and subclasses run effects that end with finishAction(). finish()
 * resets both scenes and schedules setNewScene() for a later tick, which has the director replace
 * the running scene with the incoming one. onExit turns events back on and completes the lifecycle
 * calls of both scenes, and the destructor drops the two retains.
 */
#include "actions/TransitionScene.h"

#include <typeinfo>
#include <unordered_set>
#include <vector>

#include "actions/ActionInstant.h"
#include "actions/ActionInterval.h"
#include "app/Director.h"
#include "foundation/EventDispatcher.h"
#include "foundation/Log.h"

namespace kite {

namespace {

// Clears whatever position, scale, rotation or extra transform an effect left behind, so the
// scenes come out of the transition in their plain state.
void resetScene(Scene* scene, bool visible) {
  if (!scene) return;
  scene->setVisible(visible);
  scene->setPosition(0.0f, 0.0f);
  scene->setScale(1.0f);
  scene->setRotation(0.0f);
  scene->setAdditionalTransform(nullptr);
}

}  // namespace

TransitionScene* TransitionScene::create(float t, Scene* scene) { return createTransition<TransitionScene>(t, scene); }

TransitionScene::TransitionScene() = default;

TransitionScene::~TransitionScene() {
  if (_inScene) _inScene->release();
  if (_outScene) _outScene->release();
}

// A depth-first walk through the in and out scenes of nested transitions. The seen set stops the
// walk on cycles and on repeats, and null entries are skipped. For example, a transition whose out
// scene is this one returns true.
bool TransitionScene::heldBy(Scene* scene) const {
  std::vector<Scene*> pending{scene};
  std::unordered_set<Scene*> seen;
  while (!pending.empty()) {
    Scene* next = pending.back();
    pending.pop_back();
    if (!next || !seen.insert(next).second) continue;
    if (next == this) return true;
    if (auto* transition = dynamic_cast<TransitionScene*>(next)) {
      pending.push_back(transition->_inScene);
      pending.push_back(transition->_outScene);
    }
  }
  return false;
}

bool TransitionScene::initWithDuration(float t, Scene* scene) {
  if (!scene) {
    KTLOG("TransitionScene: the incoming scene is null");
    return false;
  }
  if (_inScene) {
    KTLOG("TransitionScene: already initialised, init refused");
    return false;
  }
  // Made while another transition runs: the scene that one hands over to is
  // the one that will be running when this one enters.
  Scene* running = Director::getInstance()->getRunningScene();
  // If the running scene is itself a transition, the out scene becomes that transition's incoming
  // scene.
  if (auto* current = dynamic_cast<TransitionScene*>(running)) running = current->getInScene();
  if (scene == running) {
    KTLOG("TransitionScene: the incoming scene is the running scene");
    return false;
  }
  // Either scene holding this transition would keep both alive for good.
  if (heldBy(scene) || heldBy(running)) {
    KTLOG("TransitionScene: a scene that holds this transition is refused");
    return false;
  }
  if (!Scene::init()) return false;
  _duration = t;
  _inScene = scene;
  _inScene->retain();
  _outScene = running;
  // With nothing running, an empty scene becomes the outgoing one, so after a successful init both
  // scene pointers are set.
  if (!_outScene) _outScene = Scene::create();
  _outScene->retain();
  // Called only after both scenes are set, so a subclass's order can depend on them.
  sceneOrder();
  return true;
}

void TransitionScene::sceneOrder() { _isInSceneOnTop = true; }

FiniteTimeAction* TransitionScene::finishAction() {
  // The step may run on a scene that outlives the transition (a restart
  // mid-effect): it finishes only a transition that still runs.
  return CallFunc::create([self = WeakRef<TransitionScene>(this)] {
    // The weak reference keeps the action from holding the transition alive. A transition that is
    // gone or has exited is left alone.
    if (TransitionScene* transition = self.get(); transition && transition->isRunning()) transition->finish();
  });
}

void TransitionScene::onEnter() {
  Scene::onEnter();
  if (EventDispatcher* dispatcher = getEventDispatcher()) dispatcher->setEnabled(false);
  // The two scenes get only the first half of their lifecycle here; onExit delivers the rest.
  if (_outScene) _outScene->onExitTransitionDidStart();
  if (_inScene) _inScene->onEnter();

  // The bases have no effect of their own: they cut to the incoming scene and
  // hand over after the duration.
  const std::type_info& type = typeid(*this);
  // The check is on the exact type, so a subclass never cuts from here and must start its own
  // effect.
  if (_inScene && (type == typeid(TransitionScene) || type == typeid(TransitionSceneOriented))) runCut();
}

void TransitionScene::runCut() {
  hideOutShowIn();
  runAction(Sequence::createWithTwoActions(DelayTime::create(_duration), finishAction()));
}

void TransitionScene::onExit() {
  Scene::onExit();
  if (EventDispatcher* dispatcher = getEventDispatcher()) dispatcher->setEnabled(true);
  if (_outScene) _outScene->onExit();
  if (_inScene) _inScene->onEnterTransitionDidFinish();
}

void TransitionScene::cleanup() {
  Scene::cleanup();
  // Uses the flag captured in setNewScene(), so the outgoing scene is cleaned up only when the
  // director asked for cleanup at the handover.
  if (_isSendCleanupToScene && _outScene) _outScene->cleanup();
}

void TransitionScene::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
  Scene::draw(renderer, transform, flags);
  visitInOrder(_inScene, _outScene, renderer, transform, flags);
}

void TransitionScene::visitInOrder(Node* in, Node* out, Renderer* renderer, const Mat4& transform, uint32_t flags) {
  Node* first = _isInSceneOnTop ? out : in;
  Node* second = _isInSceneOnTop ? in : out;
  if (first) first->visit(renderer, transform, flags);
  if (second) second->visit(renderer, transform, flags);
}

void TransitionScene::finish() {
  resetScene(_inScene, true);
  resetScene(_outScene, false);
  // With a 0 interval the handover runs on a scheduler tick, not inside the action step that
  // called finish().
  schedule(KT_SCHEDULE_SELECTOR(TransitionScene::setNewScene), 0.0f);
}

void TransitionScene::setNewScene(float) {
  // Unscheduled first, so the handover runs once.
  unschedule(KT_SCHEDULE_SELECTOR(TransitionScene::setNewScene));
  Director* director = Director::getInstance();
  // Captured before replaceScene, so cleanup() sees the director's setting at handover time.
  _isSendCleanupToScene = director->isSendCleanupToScene();
  _handingOver = true;
  director->replaceScene(_inScene);
  _handingOver = false;
  // finish() hid the outgoing scene; it is made visible again after the handover.
  if (_outScene) _outScene->setVisible(true);
}

void TransitionScene::hideOutShowIn() {
  if (_inScene) _inScene->setVisible(true);
  if (_outScene) _outScene->setVisible(false);
}

// Oriented.

TransitionSceneOriented* TransitionSceneOriented::create(float t, Scene* scene, Orientation orientation) {
  return createTransition<TransitionSceneOriented>(t, scene, orientation);
}

TransitionSceneOriented::~TransitionSceneOriented() = default;

bool TransitionSceneOriented::initWithDuration(float t, Scene* scene, Orientation orientation) {
  if (!TransitionScene::initWithDuration(t, scene)) return false;
  _orientation = orientation;
  return true;
}

}  // namespace kite
