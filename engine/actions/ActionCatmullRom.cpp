/*
 * Moves a node along a cardinal spline. startWithTarget splits time 0..1 into equal segments, one
 * per pair of neighbouring control points. update picks the segment and the local time in it,
 * interpolates through four neighbouring points with the tension, and adds any movement other code
 * gave the node since the last update. The By forms add the start position to each point, and
 * their reverse rebuilds the offsets so the path runs back from its end. Clones and reverses are
 * new actions on cloned or reversed point arrays.
 */
#include "actions/ActionCatmullRom.h"

#include "foundation/Log.h"
#include "foundation/Macros.h"
#include "nodes/Node.h"

namespace kite {

namespace {
// One segment needs two points, so a null array or a single point is refused before any state is
// set.
bool validPath(PointArray* points, const char* who) {
  if (!points || points->count() < 2) {
    log("%s: a path needs at least two control points", who);
    return false;
  }
  return true;
}

}  // namespace

// CardinalSplineTo

CardinalSplineTo* CardinalSplineTo::create(float duration, PointArray* points, float tension) {
  auto* ret = new CardinalSplineTo();
  return finishCreate(ret, ret->initWithDuration(duration, points, tension));
}

CardinalSplineTo::~CardinalSplineTo() { KT_SAFE_RELEASE(_points); }

bool CardinalSplineTo::initWithDuration(float duration, PointArray* points, float tension) {
  if (!validPath(points, "CardinalSplineTo")) return false;
  ActionInterval::initWithDuration(duration);
  setPoints(points);
  _tension = tension;
  return true;
}

// The new array is retained and the old one released, so the action shares ownership of whatever
// array it holds.
void CardinalSplineTo::setPoints(PointArray* points) {
  if (points == _points) return;
  KT_SAFE_RETAIN(points);
  KT_SAFE_RELEASE(_points);
  _points = points;
}

// An action with no point array (made bare, never initialised) has no copy.
CardinalSplineTo* CardinalSplineTo::clone() const {
  return _points ? CardinalSplineTo::create(_duration, _points->clone(), _tension) : nullptr;
}

CardinalSplineTo* CardinalSplineTo::reverse() const {
  return _points ? CardinalSplineTo::create(_duration, _points->reverse(), _tension) : nullptr;
}

void CardinalSplineTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  long n = _points ? _points->count() : 0;
  // With n = 5 points there are 4 segments of 0.25 each.
  _deltaT = n > 1 ? 1.0f / static_cast<float>(n - 1) : 1.0f;
  if (target) _previousPosition = target->getPosition();
  _accumulatedDiff = Vec2(0, 0);
}

void CardinalSplineTo::update(float time) {
  if (!_target || !_points || _points->count() == 0) return;
  long p;
  float lt;
  // Time exactly 1 is pinned to the last point. Otherwise n = 5 and time 0.6 give p = 2 and lt =
  // (0.6 - 0.5) / 0.25 = 0.4. At the ends p - 1 and p + 2 fall outside the array and are passed to
  // getControlPointAtIndex as they are.
  if (time == 1.0f) {
    p = _points->count() - 1;
    lt = 1;
  } else {
    p = static_cast<long>(time / _deltaT);
    lt = (time - _deltaT * static_cast<float>(p)) / _deltaT;
  }
  Vec2 pp0 = _points->getControlPointAtIndex(p - 1);
  Vec2 pp1 = _points->getControlPointAtIndex(p + 0);
  Vec2 pp2 = _points->getControlPointAtIndex(p + 1);
  Vec2 pp3 = _points->getControlPointAtIndex(p + 2);
  Vec2 newPos = ktCardinalSplineAt(pp0, pp1, pp2, pp3, _tension, lt);

  // A position that differs from the one written last means other code moved the node; the total
  // of such moves is kept and added, so the path shifts along with the node.
  Vec2 diff = _target->getPosition() - _previousPosition;
  if (diff.x != 0 || diff.y != 0) {
    _accumulatedDiff = _accumulatedDiff + diff;
    newPos = newPos + _accumulatedDiff;
  }
  updatePosition(newPos);
}

void CardinalSplineTo::updatePosition(Vec2& newPos) {
  if (!_target) return;
  _target->setPosition(newPos);
  _previousPosition = newPos;
}

// CardinalSplineBy

CardinalSplineBy* CardinalSplineBy::create(float duration, PointArray* points, float tension) {
  auto* ret = new CardinalSplineBy();
  return finishCreate(ret, ret->initWithDuration(duration, points, tension));
}

CardinalSplineBy* CardinalSplineBy::clone() const {
  return _points ? CardinalSplineBy::create(_duration, _points->clone(), _tension) : nullptr;
}

// _points must be non-null; both callers check it. The points become steps from the previous
// point, are reversed, and are summed back from the end. For 0, 10, 30 on x: the steps are 0, 10,
// 20; reversed they are 20, 10, 0; the last is dropped and 0 put first; the sums give 0, -20, -30,
// which lead from the end back to the start.
PointArray* CardinalSplineBy::reversedOffsets() const {
  PointArray* copy = _points->clone();
  Vec2 p = copy->getControlPointAtIndex(0);
  for (long i = 1; i < copy->count(); ++i) {
    Vec2 current = copy->getControlPointAtIndex(i);
    Vec2 diff = current - p;
    copy->replaceControlPoint(diff, i);
    p = current;
  }
  PointArray* rev = copy->reverse();
  p = rev->getControlPointAtIndex(rev->count() - 1);
  rev->removeControlPointAtIndex(rev->count() - 1);
  p = -p;
  rev->insertControlPoint(p, 0);
  for (long i = 1; i < rev->count(); ++i) {
    Vec2 current = rev->getControlPointAtIndex(i);
    Vec2 abs = p - current;
    rev->replaceControlPoint(abs, i);
    p = abs;
  }
  return rev;
}

CardinalSplineBy* CardinalSplineBy::reverse() const {
  return _points ? CardinalSplineBy::create(_duration, reversedOffsets(), _tension) : nullptr;
}

void CardinalSplineBy::startWithTarget(Node* target) {
  CardinalSplineTo::startWithTarget(target);
  if (target) _startPosition = target->getPosition();
}

// The spline point is relative to the start, and the written position is kept so update can spot
// moves made by other code.
void CardinalSplineBy::updatePosition(Vec2& newPos) {
  if (!_target) return;
  Vec2 p = newPos + _startPosition;
  _target->setPosition(p);
  _previousPosition = p;
}

// CatmullRomTo

CatmullRomTo* CatmullRomTo::create(float dt, PointArray* points) {
  auto* ret = new CatmullRomTo();
  return finishCreate(ret, ret->initWithDuration(dt, points));
}

bool CatmullRomTo::initWithDuration(float dt, PointArray* points) {
  // Catmull-Rom is the cardinal spline with tension 0.5.
  return CardinalSplineTo::initWithDuration(dt, points, 0.5f);
}

CatmullRomTo* CatmullRomTo::clone() const {
  return _points ? CatmullRomTo::create(_duration, _points->clone()) : nullptr;
}

CatmullRomTo* CatmullRomTo::reverse() const {
  return _points ? CatmullRomTo::create(_duration, _points->reverse()) : nullptr;
}

// CatmullRomBy

CatmullRomBy* CatmullRomBy::create(float dt, PointArray* points) {
  auto* ret = new CatmullRomBy();
  return finishCreate(ret, ret->initWithDuration(dt, points));
}

bool CatmullRomBy::initWithDuration(float dt, PointArray* points) {
  return CardinalSplineTo::initWithDuration(dt, points, 0.5f);
}

CatmullRomBy* CatmullRomBy::clone() const {
  return _points ? CatmullRomBy::create(_duration, _points->clone()) : nullptr;
}

CatmullRomBy* CatmullRomBy::reverse() const {
  // A By path holds offsets, so its reverse needs reversed offsets, not just the points in reverse
  // order.
  return _points ? CatmullRomBy::create(_duration, reversedOffsets()) : nullptr;
}

}  // namespace kite
