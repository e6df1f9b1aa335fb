/*
 * Grid-based scene transitions. Each class owns retained NodeGrid proxies that point at a scene. A
 * proxy runs a grid effect in a sequence that ends with the transition's finish action and then
 * StopGrid. draw goes through the proxies instead of the wrapped scenes. onEnter starts the
 * proxies by hand because they have no parent, and onExit detaches and stops them before calling
 * the base onExit.
 */
#include "actions/TransitionGrid.h"

#include "actions/ActionEase.h"
#include "actions/ActionGrid.h"
#include "actions/ActionGrid3D.h"
#include "actions/ActionInstant.h"
#include "actions/ActionInterval.h"
#include "actions/ActionTiledGrid.h"
#include "app/Director.h"
#include "nodes/NodeGrid.h"

namespace kite {

namespace {

// The extra retain keeps the proxy alive for the transition's lifetime, and each owner's
// destructor releases it.
NodeGrid* newProxy() {
  NodeGrid* proxy = NodeGrid::create();
  proxy->retain();
  return proxy;
}

// Points a proxy at its scene and starts it (it has no parent to do so).
void startProxy(NodeGrid* proxy, Scene* target) {
  proxy->setTarget(target);
  proxy->onEnter();
}

// Detaches the scene before onExit, mirroring startProxy.
void stopProxy(NodeGrid* proxy) {
  proxy->setTarget(nullptr);
  proxy->onExit();
}

// The effect, then the hand-over, then the grid's stop.
Sequence* gridSequence(FiniteTimeAction* effect, FiniteTimeAction* finish) {
  // StopGrid runs only after the finish action.
  return Sequence::create(effect, finish, StopGrid::create(), nullptr);
}

Size windowAtEnter() { return Director::getInstance()->getWinSize(); }

}  // namespace

// Uses twelve rows and enough columns for roughly square tiles, dropping the fraction. A 960x640
// window gives 18x12 and a 640x960 one gives 8x12.
Size transitionTileGridSize(const Size& s) {
  constexpr float kRows = 12.0f;
  auto columns = static_cast<int>(kRows * (s.width / s.height));
  return Size(static_cast<float>(columns), kRows);
}

// Wider than tall gives 16x12; square or taller gives 12x16.
Size transitionPageGridSize(const Size& s) { return s.width > s.height ? Size(16, 12) : Size(12, 16); }

#define KT_TRANSITION_CREATE(T) \
  T* T::create(float t, Scene* scene) { return createTransition<T>(t, scene); }

KT_TRANSITION_CREATE(TransitionTurnOffTiles)
KT_TRANSITION_CREATE(TransitionSplitCols)
KT_TRANSITION_CREATE(TransitionSplitRows)
KT_TRANSITION_CREATE(TransitionFadeTR)
KT_TRANSITION_CREATE(TransitionFadeBL)
KT_TRANSITION_CREATE(TransitionFadeUp)
KT_TRANSITION_CREATE(TransitionFadeDown)

#undef KT_TRANSITION_CREATE

// Turn-off tiles: the outgoing scene's tiles go off in random order over the
// incoming scene.

TransitionTurnOffTiles::TransitionTurnOffTiles() : _outSceneProxy(newProxy()) {}
TransitionTurnOffTiles::~TransitionTurnOffTiles() { _outSceneProxy->release(); }

// Puts the outgoing scene above the incoming one, so tiles turning off reveal the scene below.
void TransitionTurnOffTiles::sceneOrder() { _isInSceneOnTop = false; }

void TransitionTurnOffTiles::onEnter() {
  TransitionScene::onEnter();
  if (!_inScene) return;
  startProxy(_outSceneProxy, _outScene);
  // The grid is sized from the window as it is when the transition enters.
  ActionInterval* action = easeActionWithAction(TurnOffTiles::create(_duration, transitionTileGridSize(windowAtEnter())));
  _outSceneProxy->runAction(gridSequence(action, finishAction()));
}

void TransitionTurnOffTiles::onExit() {
  stopProxy(_outSceneProxy);
  TransitionScene::onExit();
}

void TransitionTurnOffTiles::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
  Scene::draw(renderer, transform, flags);
  visitInOrder(_inScene, _outSceneProxy, renderer, transform, flags);
}

// This transition applies no easing.
ActionInterval* TransitionTurnOffTiles::easeActionWithAction(ActionInterval* action) { return action; }

// Split: the outgoing scene splits apart in the first half, the incoming one
// comes together in the second; only the proxy is drawn.

TransitionSplitCols::TransitionSplitCols() : _gridProxy(newProxy()) {}
TransitionSplitCols::~TransitionSplitCols() { _gridProxy->release(); }
TransitionSplitRows::~TransitionSplitRows() = default;

// Each half of the duration splits into 3 columns; TransitionSplitRows swaps in 3 rows and keeps
// the rest of this class.
ActionInterval* TransitionSplitCols::action() { return SplitCols::create(_duration / 2.0f, 3); }
ActionInterval* TransitionSplitRows::action() { return SplitRows::create(_duration / 2.0f, 3); }

// Runs at the midpoint, so the reversed split reassembles the incoming scene instead of the
// outgoing one.
void TransitionSplitCols::switchTargetToInscene() { _gridProxy->setTarget(_inScene); }

void TransitionSplitCols::onEnter() {
  TransitionScene::onEnter();
  if (!_inScene) return;
  startProxy(_gridProxy, _outScene);
  ActionInterval* split = action();
  // The split and its reverse each take half the duration, with the target switch between them.
  auto* seq = Sequence::create(split, CallFunc::create([this] { switchTargetToInscene(); }), split->reverse(), nullptr);
  // EaseInOut at rate 3 wraps the whole split-and-join sequence, not each half.
  _gridProxy->runAction(gridSequence(easeActionWithAction(seq), finishAction()));
}

void TransitionSplitCols::onExit() {
  stopProxy(_gridProxy);
  TransitionScene::onExit();
}

void TransitionSplitCols::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
  Scene::draw(renderer, transform, flags);
  // Only the proxy is drawn; it shows whichever scene it currently targets.
  _gridProxy->visit(renderer, transform, flags);
}

ActionInterval* TransitionSplitCols::easeActionWithAction(ActionInterval* action) {
  return EaseInOut::create(action, 3.0f);
}

// Tile fades: the outgoing scene's tiles fade away in a sweep over the
// incoming scene.

TransitionFadeTR::TransitionFadeTR() : _outSceneProxy(newProxy()) {}
TransitionFadeTR::~TransitionFadeTR() { _outSceneProxy->release(); }
// The other tile fades reuse TransitionFadeTR's setup and change only the sweep chosen in
// actionWithSize.
TransitionFadeBL::~TransitionFadeBL() = default;
TransitionFadeUp::~TransitionFadeUp() = default;
TransitionFadeDown::~TransitionFadeDown() = default;

void TransitionFadeTR::sceneOrder() { _isInSceneOnTop = false; }

// The sweep lasts the whole duration over a grid from transitionTileGridSize.
ActionInterval* TransitionFadeTR::actionWithSize(const Size& size) { return FadeOutTRTiles::create(_duration, size); }
ActionInterval* TransitionFadeBL::actionWithSize(const Size& size) { return FadeOutBLTiles::create(_duration, size); }
ActionInterval* TransitionFadeUp::actionWithSize(const Size& size) { return FadeOutUpTiles::create(_duration, size); }
ActionInterval* TransitionFadeDown::actionWithSize(const Size& size) {
  return FadeOutDownTiles::create(_duration, size);
}

void TransitionFadeTR::onEnter() {
  TransitionScene::onEnter();
  if (!_inScene) return;
  startProxy(_outSceneProxy, _outScene);
  ActionInterval* action = easeActionWithAction(actionWithSize(transitionTileGridSize(windowAtEnter())));
  _outSceneProxy->runAction(gridSequence(action, finishAction()));
}

void TransitionFadeTR::onExit() {
  stopProxy(_outSceneProxy);
  TransitionScene::onExit();
}

void TransitionFadeTR::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
  Scene::draw(renderer, transform, flags);
  visitInOrder(_inScene, _outSceneProxy, renderer, transform, flags);
}

ActionInterval* TransitionFadeTR::easeActionWithAction(ActionInterval* action) { return action; }

// Page turn.

TransitionPageTurn* TransitionPageTurn::create(float t, Scene* scene, bool backwards) {
  return createTransition<TransitionPageTurn>(t, scene, backwards);
}

TransitionPageTurn::TransitionPageTurn() : _inSceneProxy(newProxy()), _outSceneProxy(newProxy()) {}

TransitionPageTurn::~TransitionPageTurn() {
  _inSceneProxy->release();
  _outSceneProxy->release();
}

bool TransitionPageTurn::initWithDuration(float t, Scene* scene, bool backwards) {
  // sceneOrder(), run by the base, reads the flag.
  _back = backwards;
  return TransitionScene::initWithDuration(t, scene);
}

// Turning back puts the incoming page on top to curl into place; turning forward leaves the
// outgoing page on top to curl away.
void TransitionPageTurn::sceneOrder() { _isInSceneOnTop = _back; }

ActionInterval* TransitionPageTurn::actionWithSize(const Size& vector) {
  ActionInterval* curl = PageTurn3D::create(_duration, vector);
  // ReverseTime plays the curl from its end, so the page uncurls.
  if (_back) return ReverseTime::create(curl);
  return curl;
}

void TransitionPageTurn::onEnter() {
  TransitionScene::onEnter();
  if (!_inScene) return;
  // Both proxies need their targets before onEnter starts them.
  _inSceneProxy->setTarget(_inScene);
  _outSceneProxy->setTarget(_outScene);
  _inSceneProxy->onEnter();
  _outSceneProxy->onEnter();
  // The grid is 16x12 or 12x16, depending on the window's shape when the transition enters.
  ActionInterval* action = actionWithSize(transitionPageGridSize(windowAtEnter()));
  if (!_back) {
    // Going forward, only the outgoing page curls, and the incoming scene is never gridded.
    _outSceneProxy->runAction(gridSequence(action, finishAction()));
  } else {
    // Hidden until its curl is on, so the page never shows flat first.
    _inSceneProxy->setVisible(false);
    _inSceneProxy->runAction(Sequence::create(Show::create(), action, finishAction(), StopGrid::create(), nullptr));
  }
}

void TransitionPageTurn::onExit() {
  _outSceneProxy->setTarget(nullptr);
  _inSceneProxy->setTarget(nullptr);
  _outSceneProxy->onExit();
  _inSceneProxy->onExit();
  TransitionScene::onExit();
}

void TransitionPageTurn::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
  Scene::draw(renderer, transform, flags);
  visitInOrder(_inSceneProxy, _outSceneProxy, renderer, transform, flags);
}

}  // namespace kite
