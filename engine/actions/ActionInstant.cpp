/*
 * Implements actions that finish in a single tick. ActionInstant::step calls update(1.0f) once and
 * ActionInstant::isDone returns true, so each subclass puts its whole effect in update. The
 * node-changing subclasses act on the _target they were started with and do nothing when it is
 * null; the flips change only Sprite targets, through spriteTarget. clone builds a fresh action
 * with the same parameters, and reverse returns the action that undoes or matches it, such as Hide
 * for Show. CallFunc and CallFuncN run stored callbacks, and CallFunc retains an optional Ref
 * until it is replaced or the action is destroyed.
 */
#include "actions/ActionInstant.h"

#include "foundation/Log.h"
#include "foundation/Macros.h"
#include "nodes/Node.h"
#include "nodes/Sprite.h"

namespace kite {

namespace {
// Returns null quietly for a null target and logs under the action's name when the target is not a
// Sprite, so FlipX and FlipY skip both cases the same way.
Sprite* spriteTarget(Node* target, const char* action) {
  if (!target) return nullptr;
  auto* sprite = dynamic_cast<Sprite*>(target);
  if (!sprite) log("%s: the target is not a sprite", action);
  return sprite;
}
}  // namespace

bool ActionInstant::isDone() const { return true; }

// Ignores dt and jumps straight to the end, so one step finishes any instant action; isDone above
// reports true even before that step.
void ActionInstant::step(float /*dt*/) { update(1.0f); }

void ActionInstant::update(float /*t*/) {}

Show* Show::create() { return finishCreate(new Show()); }
Show* Show::clone() const { return Show::create(); }
ActionInstant* Show::reverse() const { return Hide::create(); }
void Show::update(float /*t*/) {
  if (_target) _target->setVisible(true);
}

Hide* Hide::create() { return finishCreate(new Hide()); }
Hide* Hide::clone() const { return Hide::create(); }
ActionInstant* Hide::reverse() const { return Show::create(); }
void Hide::update(float /*t*/) {
  if (_target) _target->setVisible(false);
}

ToggleVisibility* ToggleVisibility::create() { return finishCreate(new ToggleVisibility()); }
ToggleVisibility* ToggleVisibility::clone() const { return ToggleVisibility::create(); }
// Toggling twice restores the original visibility, so the reverse is simply another toggle.
ToggleVisibility* ToggleVisibility::reverse() const { return ToggleVisibility::create(); }
void ToggleVisibility::update(float /*t*/) {
  if (_target) _target->setVisible(!_target->isVisible());
}

RemoveSelf* RemoveSelf::create(bool isNeedCleanUp) {
  auto* ret = new RemoveSelf();
  ret->init(isNeedCleanUp);
  return finishCreate(ret);
}
bool RemoveSelf::init(bool isNeedCleanUp) {
  _isNeedCleanUp = isNeedCleanUp;
  return true;
}
RemoveSelf* RemoveSelf::clone() const { return RemoveSelf::create(_isNeedCleanUp); }
RemoveSelf* RemoveSelf::reverse() const { return RemoveSelf::create(_isNeedCleanUp); }
void RemoveSelf::update(float /*t*/) {
  if (_target) _target->removeFromParentAndCleanup(_isNeedCleanUp);
}

FlipX* FlipX::create(bool x) {
  auto* ret = new FlipX();
  ret->initWithFlipX(x);
  return finishCreate(ret);
}
bool FlipX::initWithFlipX(bool x) {
  _flipX = x;
  return true;
}
FlipX* FlipX::clone() const { return FlipX::create(_flipX); }
// The reverse sets the opposite flag, e.g. FlipX(true) reverses to FlipX(false); it does not
// restore whatever flag the sprite had before.
FlipX* FlipX::reverse() const { return FlipX::create(!_flipX); }
void FlipX::update(float /*t*/) {
  if (auto* sprite = spriteTarget(_target, "FlipX")) sprite->setFlippedX(_flipX);
}

FlipY* FlipY::create(bool y) {
  auto* ret = new FlipY();
  ret->initWithFlipY(y);
  return finishCreate(ret);
}
bool FlipY::initWithFlipY(bool y) {
  _flipY = y;
  return true;
}
FlipY* FlipY::clone() const { return FlipY::create(_flipY); }
FlipY* FlipY::reverse() const { return FlipY::create(!_flipY); }
void FlipY::update(float /*t*/) {
  if (auto* sprite = spriteTarget(_target, "FlipY")) sprite->setFlippedY(_flipY);
}

Place* Place::create(const Vec2& pos) {
  auto* ret = new Place();
  ret->initWithPosition(pos);
  return finishCreate(ret);
}
bool Place::initWithPosition(const Vec2& pos) {
  _position = pos;
  return true;
}
Place* Place::clone() const { return Place::create(_position); }
Place* Place::reverse() const { return clone(); }
void Place::update(float /*t*/) {
  if (_target) _target->setPosition(_position);
}

CallFunc* CallFunc::create(const std::function<void()>& func) {
  auto* ret = new CallFunc();
  ret->_function = func;
  return finishCreate(ret);
}
CallFunc::~CallFunc() { KT_SAFE_RELEASE(_selectorTarget); }
bool CallFunc::initWithTarget(Ref* target) {
  setTargetCallback(target);
  return true;
}
// Retains the new object before releasing the old one, so a Ref kept alive only through the old
// target survives the swap; the early return leaves the count untouched when the same object is
// set again.
void CallFunc::setTargetCallback(Ref* sel) {
  if (sel == _selectorTarget) return;
  KT_SAFE_RETAIN(sel);
  KT_SAFE_RELEASE(_selectorTarget);
  _selectorTarget = sel;
}
// With a selector target set, the copy receives only that target and not _function; otherwise it
// copies _function.
CallFunc* CallFunc::clone() const {
  auto* ret = new CallFunc();
  if (_selectorTarget) {
    ret->initWithTarget(_selectorTarget);
  } else {
    ret->_function = _function;
  }
  return finishCreate(ret);
}
CallFunc* CallFunc::reverse() const { return clone(); }
void CallFunc::update(float /*t*/) { execute(); }
void CallFunc::execute() {
  if (_function) _function();
}

CallFuncN* CallFuncN::create(const std::function<void(Node*)>& func) {
  auto* ret = new CallFuncN();
  ret->_functionN = func;
  return finishCreate(ret);
}
CallFuncN* CallFuncN::clone() const {
  auto* ret = new CallFuncN();
  if (_selectorTarget) {
    ret->initWithTarget(_selectorTarget);
  } else {
    ret->_functionN = _functionN;
  }
  return finishCreate(ret);
}
// Passes the node this action runs on, which may be null, to the callback.
void CallFuncN::execute() {
  if (_functionN) _functionN(_target);
}

}  // namespace kite
