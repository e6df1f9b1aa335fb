/*
 * Shows a scene change as a wipe. onEnter calls setupTransition() to pick which scene to snapshot
 * and the percentage range, renders that scene once into a window-sized render texture, and then
 * asks the virtual progressTimerNodeWithRenderTexture() for a timer that wraps the snapshot. The
 * timer becomes a tagged child and runs from _from to _to over the duration, and then the finish
 * step runs. onExit removes it by that tag. The variants differ only in the TimerShape they pass
 * to timerWithShape(); a failed texture or a null timer falls back to runCut().
 */
#include "actions/TransitionProgress.h"

#include "actions/ActionInterval.h"
#include "actions/ActionProgressTimer.h"
#include "app/Director.h"
#include "foundation/Log.h"
#include "nodes/RenderTexture.h"
#include "nodes/Sprite.h"
#include "platform/GL.h"

namespace kite {

#define KT_TRANSITION_CREATE(T) \
  T* T::create(float t, Scene* scene) { return createTransition<T>(t, scene); }

KT_TRANSITION_CREATE(TransitionProgress)
KT_TRANSITION_CREATE(TransitionProgressRadialCCW)
KT_TRANSITION_CREATE(TransitionProgressRadialCW)
KT_TRANSITION_CREATE(TransitionProgressHorizontal)
KT_TRANSITION_CREATE(TransitionProgressVertical)
KT_TRANSITION_CREATE(TransitionProgressInOut)
KT_TRANSITION_CREATE(TransitionProgressOutIn)

#undef KT_TRANSITION_CREATE

TransitionProgress::~TransitionProgress() = default;
TransitionProgressRadialCCW::~TransitionProgressRadialCCW() = default;
TransitionProgressRadialCW::~TransitionProgressRadialCW() = default;
TransitionProgressHorizontal::~TransitionProgressHorizontal() = default;
TransitionProgressVertical::~TransitionProgressVertical() = default;
TransitionProgressInOut::~TransitionProgressInOut() = default;
TransitionProgressOutIn::~TransitionProgressOutIn() = default;

// False makes visitInOrder draw the incoming scene first and the outgoing one over it.
void TransitionProgress::sceneOrder() { _isInSceneOnTop = false; }

// By default the outgoing scene is snapshotted and its timer shrinks from 100 to 0 percent,
// uncovering the incoming scene.
void TransitionProgress::setupTransition() {
  _sceneToBeModified = _outScene;
  _from = 100;
  _to = 0;
}

ProgressTimer* TransitionProgress::progressTimerNodeWithRenderTexture(RenderTexture*) { return nullptr; }

void TransitionProgress::onEnter() {
  TransitionScene::onEnter();
  if (!_inScene) return;
  setupTransition();

  Size s = Director::getInstance()->getWinSize();
  // The window size is truncated to whole pixels. The texture gets a depth-stencil buffer for
  // rendering the scene.
  auto* texture = RenderTexture::create(static_cast<int>(s.width), static_cast<int>(s.height),
                                        Texture2D::PixelFormat::RGBA8888, GL_DEPTH24_STENCIL8_OES);
  if (!texture) {
    KTLOG("TransitionProgress: no render texture for the snapshot; cutting to the incoming scene");
    // The cut shows the incoming scene at once, so there is still a handover after the duration.
    runCut();
    return;
  }
  texture->getSprite()->setAnchorPoint(Vec2(0.5f, 0.5f));
  texture->setPosition(s.width / 2, s.height / 2);
  texture->setAnchorPoint(Vec2(0.5f, 0.5f));

  // One snapshot, transparent parts black.
  texture->beginWithClear(0, 0, 0, 1);
  _sceneToBeModified->visit();
  texture->end();

  // Once the outgoing scene has been snapshotted, its live copy is hidden so that only the
  // snapshot covers the incoming scene. When the incoming scene is snapshotted, the visibility of
  // both live scenes stays as it was.
  if (_sceneToBeModified == _outScene) hideOutShowIn();

  ProgressTimer* node = progressTimerNodeWithRenderTexture(texture);
  if (!node) {
    // The plain base has no wipe: it cuts.
    runCut();
    return;
  }
  // For example, with a 1 s duration the base variants go from 100 to 0 percent in 1 s and then
  // finish.
  node->runAction(Sequence::create(ProgressFromTo::create(_duration, _from, _to), finishAction(), nullptr));
  addChild(node, 2, kTransitionProgressTag);
}

void TransitionProgress::onExit() {
  // The timer is removed with cleanup before the base exit, so a wipe that is still running when
  // the transition exits stops there.
  removeChildByTag(kTransitionProgressTag, true);
  TransitionScene::onExit();
}

ProgressTimer* TransitionProgress::timerWithShape(RenderTexture* texture, const TimerShape& shape) {
  Size s = Director::getInstance()->getWinSize();
  ProgressTimer* node = ProgressTimer::create(texture->getSprite());
  // A null timer sends onEnter down its cut path.
  if (!node) return nullptr;
  node->getSprite()->setFlippedY(true);
  node->setType(shape.type);
  // Radial timers use only the reverse flag, and bars use only the midpoint and the change rate,
  // so the other fields of the shape are ignored.
  if (shape.type == ProgressTimer::Type::RADIAL) {
    node->setReverseDirection(shape.reverseDirection);
  } else {
    node->setMidpoint(shape.midpoint);
    node->setBarChangeRate(shape.barChangeRate);
  }
  node->setPercentage(shape.percentage);
  node->setPosition(s.width / 2, s.height / 2);
  node->setAnchorPoint(Vec2(0.5f, 0.5f));
  return node;
}

ProgressTimer* TransitionProgressRadialCCW::progressTimerNodeWithRenderTexture(RenderTexture* texture) {
  return timerWithShape(texture, {ProgressTimer::Type::RADIAL, false, Vec2(), Vec2(), 100});
}

ProgressTimer* TransitionProgressRadialCW::progressTimerNodeWithRenderTexture(RenderTexture* texture) {
  // The only difference from the CCW variant is the reverse flag set to true.
  return timerWithShape(texture, {ProgressTimer::Type::RADIAL, true, Vec2(), Vec2(), 100});
}

ProgressTimer* TransitionProgressHorizontal::progressTimerNodeWithRenderTexture(RenderTexture* texture) {
  // This bar changes along x only, with its midpoint at x = 1.
  return timerWithShape(texture, {ProgressTimer::Type::BAR, false, Vec2(1, 0), Vec2(1, 0), 100});
}

ProgressTimer* TransitionProgressVertical::progressTimerNodeWithRenderTexture(RenderTexture* texture) {
  // This bar changes along y only, with its midpoint at the origin.
  return timerWithShape(texture, {ProgressTimer::Type::BAR, false, Vec2(0, 0), Vec2(0, 1), 100});
}

ProgressTimer* TransitionProgressOutIn::progressTimerNodeWithRenderTexture(RenderTexture* texture) {
  // Centre midpoint and change on both axes: going from 100 to 0, the outgoing snapshot closes
  // toward the middle.
  return timerWithShape(texture, {ProgressTimer::Type::BAR, false, Vec2(0.5f, 0.5f), Vec2(1, 1), 100});
}

ProgressTimer* TransitionProgressInOut::progressTimerNodeWithRenderTexture(RenderTexture* texture) {
  // Starts at 0 percent, so the incoming snapshot shows nothing until the action grows it.
  return timerWithShape(texture, {ProgressTimer::Type::BAR, false, Vec2(0.5f, 0.5f), Vec2(1, 1), 0});
}

void TransitionProgressInOut::sceneOrder() { _isInSceneOnTop = false; }

void TransitionProgressInOut::setupTransition() {
  // The incoming scene is snapshotted and grows from 0 to 100 percent. The outgoing scene stays
  // visible under it because onEnter hides it only when it is the snapshotted scene.
  _sceneToBeModified = _inScene;
  _from = 0;
  _to = 100;
}

}  // namespace kite
