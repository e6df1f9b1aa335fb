/*
 * Sets up and runs the motion transitions: each onEnter first runs the base enter, then gives the
 * retained scenes a starting position, scale or anchor and runs interval actions on them. Exactly
 * one of the actions in each onEnter ends with finishAction(), and that step starts the handover.
 * The L classes hold the shared onEnter. The R, T and B subclasses change only initScenes(), and
 * for the slide-ins also action() and sceneOrder(), so the start point, the vector and the draw
 * order come from the subclass while the sequence is the same.
 */
#include "actions/TransitionMotion.h"

#include "actions/ActionEase.h"
#include "actions/ActionInterval.h"
#include "actions/ActionTransform.h"
#include "app/Director.h"

namespace kite {

namespace {

// The seam overlap of the slide-ins.
constexpr float kSlideAdjust = 0.5f;

// The window size is read at each call, so positions use the size current when onEnter runs.
Size winSize() { return Director::getInstance()->getWinSize(); }

}  // namespace

// Each create goes through createTransition, so an init refused by the base deletes the object and
// returns null.
#define KT_TRANSITION_CREATE(T) \
  T* T::create(float t, Scene* scene) { return createTransition<T>(t, scene); }

KT_TRANSITION_CREATE(TransitionRotoZoom)
KT_TRANSITION_CREATE(TransitionJumpZoom)
KT_TRANSITION_CREATE(TransitionMoveInL)
KT_TRANSITION_CREATE(TransitionMoveInR)
KT_TRANSITION_CREATE(TransitionMoveInT)
KT_TRANSITION_CREATE(TransitionMoveInB)
KT_TRANSITION_CREATE(TransitionSlideInL)
KT_TRANSITION_CREATE(TransitionSlideInR)
KT_TRANSITION_CREATE(TransitionSlideInT)
KT_TRANSITION_CREATE(TransitionSlideInB)
KT_TRANSITION_CREATE(TransitionShrinkGrow)

#undef KT_TRANSITION_CREATE

TransitionRotoZoom::~TransitionRotoZoom() = default;
TransitionJumpZoom::~TransitionJumpZoom() = default;
TransitionMoveInL::~TransitionMoveInL() = default;
TransitionMoveInR::~TransitionMoveInR() = default;
TransitionMoveInT::~TransitionMoveInT() = default;
TransitionMoveInB::~TransitionMoveInB() = default;
TransitionSlideInL::~TransitionSlideInL() = default;
TransitionSlideInR::~TransitionSlideInR() = default;
TransitionSlideInT::~TransitionSlideInT() = default;
TransitionSlideInB::~TransitionSlideInB() = default;
TransitionShrinkGrow::~TransitionShrinkGrow() = default;

// Roto-zoom: the outgoing scene shrinks spinning in the first half, the
// incoming one grows spinning back in the second.

void TransitionRotoZoom::onEnter() {
  TransitionScene::onEnter();
  // Only the base enter has run when this returns, so no action is started and nothing finishes
  // the transition from here.
  if (!_inScene) return;
  // The incoming scene starts at the same 0.001 factor the outgoing one shrinks by, so reversing
  // the ScaleBy brings it back to scale 1.
  _inScene->setScale(0.001f);
  _outScene->setScale(1.0f);
  // Centre anchors make the scale and the two full turns happen about the middle of each scene.
  _inScene->setAnchorPoint(Vec2(0.5f, 0.5f));
  _outScene->setAnchorPoint(Vec2(0.5f, 0.5f));

  // For example, with a 1 s duration the outgoing scene spins and shrinks for 0.5 s and then holds
  // for 0.5 s, so its action also lasts the whole duration.
  float half = _duration / 2;
  auto* rotozoom = Sequence::create(
      Spawn::create(ScaleBy::create(half, 0.001f), RotateBy::create(half, 360 * 2), nullptr), DelayTime::create(half),
      nullptr);
  _outScene->runAction(rotozoom);
  // Only the incoming sequence carries the finish step, so the handover comes after that sequence
  // has ended.
  _inScene->runAction(Sequence::create(rotozoom->reverse(), finishAction(), nullptr));
}

// Jump-zoom: out shrinks and jumps away, in jumps on and grows.

void TransitionJumpZoom::onEnter() {
  TransitionScene::onEnter();
  if (!_inScene) return;
  Size s = winSize();
  _inScene->setScale(0.5f);
  // The incoming scene starts at half scale, one window width to the right; the jump by minus that
  // width brings it to x = 0.
  _inScene->setPosition(s.width, 0.0f);
  _inScene->setAnchorPoint(Vec2(0.5f, 0.5f));
  _outScene->setAnchorPoint(Vec2(0.5f, 0.5f));

  // For example, with a 2 s duration the outgoing scene shrinks in 0.5 s and jumps away in 0.5 s.
  // The incoming scene waits 1 s, jumps on in 0.5 s and grows in 0.5 s, so the finish step falls
  // at 2 s.
  float quarter = _duration / 4;
  auto* jump = JumpBy::create(quarter, Vec2(-s.width, 0.0f), s.width / 4, 2);
  auto* scaleIn = ScaleTo::create(quarter, 1.0f);
  auto* scaleOut = ScaleTo::create(quarter, 0.5f);
  auto* jumpZoomOut = Sequence::create(scaleOut, jump, nullptr);
  auto* jumpZoomIn = Sequence::create(jump, scaleIn, nullptr);
  _outScene->runAction(jumpZoomOut);
  _inScene->runAction(Sequence::create(DelayTime::create(_duration / 2), jumpZoomIn, finishAction(), nullptr));
}

// Move-in.

void TransitionMoveInL::onEnter() {
  TransitionScene::onEnter();
  if (!_inScene) return;
  // initScenes() is virtual, so each direction supplies only its off-screen start; the move to the
  // origin and the finish step are shared.
  initScenes();
  _inScene->runAction(Sequence::create(easeActionWithAction(action()), finishAction(), nullptr));
}

// A MoveTo to the origin serves all four directions, because only the start point differs.
ActionInterval* TransitionMoveInL::action() { return MoveTo::create(_duration, Vec2(0.0f, 0.0f)); }

ActionInterval* TransitionMoveInL::easeActionWithAction(ActionInterval* action) { return EaseOut::create(action, 2.0f); }

// For example, on a 960-point-wide window the scene starts at x = -960 and ends at 0.
void TransitionMoveInL::initScenes() { _inScene->setPosition(-winSize().width, 0.0f); }
void TransitionMoveInR::initScenes() { _inScene->setPosition(winSize().width, 0.0f); }
void TransitionMoveInT::initScenes() { _inScene->setPosition(0.0f, winSize().height); }
void TransitionMoveInB::initScenes() { _inScene->setPosition(0.0f, -winSize().height); }

// Slide-in.

void TransitionSlideInL::onEnter() {
  TransitionScene::onEnter();
  if (!_inScene) return;
  initScenes();
  // The two scenes get separate action objects from two calls, although both move by the same
  // vector.
  ActionInterval* in = action();
  ActionInterval* out = action();
  _inScene->runAction(easeActionWithAction(in));
  _outScene->runAction(Sequence::create(easeActionWithAction(out), finishAction(), nullptr));
}

ActionInterval* TransitionSlideInL::easeActionWithAction(ActionInterval* action) {
  return EaseOut::create(action, 2.0f);
}

// L and T draw the incoming scene below the outgoing one; R and B draw it on top.
void TransitionSlideInL::sceneOrder() { _isInSceneOnTop = false; }
void TransitionSlideInR::sceneOrder() { _isInSceneOnTop = true; }
void TransitionSlideInT::sceneOrder() { _isInSceneOnTop = false; }
void TransitionSlideInB::sceneOrder() { _isInSceneOnTop = true; }

ActionInterval* TransitionSlideInL::action() {
  // For example, on a 960-point-wide window the scenes move by 959.5. The incoming scene goes from
  // -959.5 to 0 and the outgoing one from 0 to 959.5, so their edges overlap by half a point.
  return MoveBy::create(_duration, Vec2(winSize().width - kSlideAdjust, 0.0f));
}
ActionInterval* TransitionSlideInR::action() {
  return MoveBy::create(_duration, Vec2(-(winSize().width - kSlideAdjust), 0.0f));
}
ActionInterval* TransitionSlideInT::action() {
  return MoveBy::create(_duration, Vec2(0.0f, -(winSize().height - kSlideAdjust)));
}
ActionInterval* TransitionSlideInB::action() {
  return MoveBy::create(_duration, Vec2(0.0f, winSize().height - kSlideAdjust));
}

void TransitionSlideInL::initScenes() { _inScene->setPosition(-(winSize().width - kSlideAdjust), 0.0f); }
void TransitionSlideInR::initScenes() { _inScene->setPosition(winSize().width - kSlideAdjust, 0.0f); }
void TransitionSlideInT::initScenes() { _inScene->setPosition(0.0f, winSize().height - kSlideAdjust); }
void TransitionSlideInB::initScenes() { _inScene->setPosition(0.0f, -(winSize().height - kSlideAdjust)); }

// Shrink-grow.

void TransitionShrinkGrow::onEnter() {
  TransitionScene::onEnter();
  if (!_inScene) return;
  // ScaleTo sets absolute targets, so only the incoming scene needs its tiny start scale. It grows
  // to 1 while the outgoing scene goes to 0.01.
  _inScene->setScale(0.001f);
  _outScene->setScale(1.0f);
  _inScene->setAnchorPoint(Vec2(2 / 3.0f, 0.5f));
  _outScene->setAnchorPoint(Vec2(1 / 3.0f, 0.5f));
  auto* scaleOut = ScaleTo::create(_duration, 0.01f);
  auto* scaleIn = ScaleTo::create(_duration, 1.0f);
  _inScene->runAction(easeActionWithAction(scaleIn));
  _outScene->runAction(Sequence::create(easeActionWithAction(scaleOut), finishAction(), nullptr));
}

ActionInterval* TransitionShrinkGrow::easeActionWithAction(ActionInterval* action) {
  return EaseOut::create(action, 2.0f);
}

}  // namespace kite
