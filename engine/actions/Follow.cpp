/*
 * Moves the action's target each step so the followed node stays at the screen centre.
 * initWithTarget retains the followed node and turns a non-zero world rectangle into limits on the
 * target's position, which step then clamps to. The action counts as done once the followed node
 * is null or no longer running.
 */
#include "actions/Follow.h"

#include "app/Director.h"
#include "foundation/Log.h"
#include "foundation/Macros.h"
#include "nodes/Node.h"

namespace kite {

Follow* Follow::create(Node* followedNode, const Rect& rect) {
  if (!followedNode) {
    log("Follow::create: the followed node is null");
    return nullptr;
  }
  auto* ret = new Follow();
  ret->initWithTarget(followedNode, rect);
  ret->autorelease();
  return ret;
}

Follow::~Follow() { KT_SAFE_RELEASE(_followedNode); }

bool Follow::initWithTarget(Node* followedNode, const Rect& rect) {
  if (!followedNode) {
    log("Follow::initWithTarget: the followed node is null");
    return false;
  }
  followedNode->retain();
  KT_SAFE_RELEASE(_followedNode);
  _followedNode = followedNode;
  _worldRect = rect;
  // A Rect::ZERO rectangle means following without limits.
  _boundarySet = !rect.equals(Rect::ZERO);
  _boundaryFullyCovered = false;

  const Size& winSize = Director::getInstance()->getWinSize();
  _fullScreenSize = Vec2(winSize.width, winSize.height);
  _halfScreenSize = _fullScreenSize * 0.5f;

  if (_boundarySet) {
    // Limits keep the screen inside the world. On a 480-wide screen with a world from x=0 to 1000,
    // the left limit is -520 and the right limit is 0.
    _leftBoundary = -((rect.origin.x + rect.size.width) - _fullScreenSize.x);
    _rightBoundary = -rect.origin.x;
    _topBoundary = -rect.origin.y;
    _bottomBoundary = -((rect.origin.y + rect.size.height) - _fullScreenSize.y);

    // A world narrower than the screen gives left > right, so both collapse to their midpoint. A
    // 300-wide world then sits at 90, centred on a 480-wide screen.
    if (_rightBoundary < _leftBoundary) {
      _rightBoundary = _leftBoundary = (_leftBoundary + _rightBoundary) / 2;
    }
    if (_topBoundary < _bottomBoundary) {
      _topBoundary = _bottomBoundary = (_topBoundary + _bottomBoundary) / 2;
    }
    // With both axes collapsed the position never changes, so step leaves the target alone.
    if (_topBoundary == _bottomBoundary && _leftBoundary == _rightBoundary) {
      _boundaryFullyCovered = true;
    }
  }
  return true;
}

Follow* Follow::clone() const { return Follow::create(_followedNode, _worldRect); }

Follow* Follow::reverse() const { return clone(); }

namespace {
float clampf(float value, float low, float high) {
  if (low > high) {
    float tmp = low;
    low = high;
    high = tmp;
  }
  // Swapped bounds are reordered first, so the result always lies between them.
  return value < low ? low : value < high ? value : high;
}
}  // namespace

void Follow::step(float /*dt*/) {
  if (!_target || !_followedNode) return;
  if (_boundarySet) {
    if (_boundaryFullyCovered) return;
    // The offset that centres the node. A node at (600,200) on a 480x320 screen gives (-360,-40).
    Vec2 p = _halfScreenSize - _followedNode->getPosition();
    _target->setPosition(clampf(p.x, _leftBoundary, _rightBoundary),
                         clampf(p.y, _bottomBoundary, _topBoundary));
  } else {
    _target->setPosition(_halfScreenSize - _followedNode->getPosition());
  }
}

bool Follow::isDone() const { return !_followedNode || !_followedNode->isRunning(); }

void Follow::stop() {
  _target = nullptr;
  Action::stop();
}

}  // namespace kite
