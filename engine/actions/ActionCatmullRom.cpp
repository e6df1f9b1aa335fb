#include "actions/ActionCatmullRom.h"

#include "foundation/Log.h"
#include "foundation/Macros.h"
#include "nodes/Node.h"

namespace kite {

// PointArray

PointArray* PointArray::create(long capacity) {
  auto* ret = new PointArray();
  ret->initWithCapacity(capacity);
  ret->autorelease();
  return ret;
}

PointArray::PointArray() = default;

PointArray::~PointArray() { setControlPoints(nullptr); }

bool PointArray::initWithCapacity(long /*capacity*/) {
  if (!_controlPoints) _controlPoints = new std::vector<Vec2*>();
  return true;
}

void PointArray::setControlPoints(std::vector<Vec2*>* controlPoints) {
  if (controlPoints == _controlPoints) return;
  if (_controlPoints) {
    for (Vec2* p : *_controlPoints) delete p;
    delete _controlPoints;
  }
  _controlPoints = controlPoints;
}

void PointArray::addControlPoint(Vec2 controlPoint) {
  initWithCapacity(0);
  _controlPoints->push_back(new Vec2(controlPoint));
}

void PointArray::insertControlPoint(Vec2& controlPoint, long index) {
  initWithCapacity(0);
  if (index < 0 || index > count()) {
    log("PointArray::insertControlPoint: index %ld outside 0..%ld", index, count());
    return;
  }
  _controlPoints->insert(_controlPoints->begin() + index, new Vec2(controlPoint));
}

void PointArray::replaceControlPoint(Vec2& controlPoint, long index) {
  if (index < 0 || index >= count()) {
    log("PointArray::replaceControlPoint: index %ld outside the list", index);
    return;
  }
  *(*_controlPoints)[static_cast<size_t>(index)] = controlPoint;
}

void PointArray::removeControlPointAtIndex(long index) {
  if (index < 0 || index >= count()) {
    log("PointArray::removeControlPointAtIndex: index %ld outside the list", index);
    return;
  }
  auto it = _controlPoints->begin() + index;
  delete *it;
  _controlPoints->erase(it);
}

Vec2 PointArray::getControlPointAtIndex(long index) {
  long n = count();
  if (n == 0) {
    log("PointArray::getControlPointAtIndex: the list is empty");
    return Vec2(0, 0);
  }
  if (index < 0) index = 0;
  if (index > n - 1) index = n - 1;
  return *(*_controlPoints)[static_cast<size_t>(index)];
}

long PointArray::count() const {
  return _controlPoints ? static_cast<long>(_controlPoints->size()) : 0;
}

PointArray* PointArray::reverse() const {
  auto* ret = PointArray::create(count());
  if (_controlPoints) {
    for (auto it = _controlPoints->rbegin(); it != _controlPoints->rend(); ++it) {
      ret->addControlPoint(**it);
    }
  }
  return ret;
}

void PointArray::reverseInline() {
  if (!_controlPoints) return;
  long n = count();
  for (long i = 0; i < n / 2; ++i) {
    std::swap((*_controlPoints)[static_cast<size_t>(i)],
              (*_controlPoints)[static_cast<size_t>(n - i - 1)]);
  }
}

PointArray* PointArray::clone() const {
  auto* ret = PointArray::create(count());
  if (_controlPoints) {
    for (Vec2* p : *_controlPoints) ret->addControlPoint(*p);
  }
  return ret;
}

// The spline

Vec2 ktCardinalSplineAt(Vec2& p0, Vec2& p1, Vec2& p2, Vec2& p3, float tension, float t) {
  float t2 = t * t;
  float t3 = t2 * t;
  float s = (1 - tension) / 2;
  float b1 = s * ((-t3 + (2 * t2)) - t);
  float b2 = s * (-t3 + t2) + (2 * t3 - 3 * t2 + 1);
  float b3 = s * (t3 - 2 * t2 + t) + (-2 * t3 + 3 * t2);
  float b4 = s * (t3 - t2);
  float x = (p0.x * b1 + p1.x * b2 + p2.x * b3 + p3.x * b4);
  float y = (p0.y * b1 + p1.y * b2 + p2.y * b3 + p3.y * b4);
  return Vec2(x, y);
}

namespace {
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

void CardinalSplineTo::setPoints(PointArray* points) {
  if (points == _points) return;
  KT_SAFE_RETAIN(points);
  KT_SAFE_RELEASE(_points);
  _points = points;
}

CardinalSplineTo* CardinalSplineTo::clone() const {
  return CardinalSplineTo::create(_duration, _points->clone(), _tension);
}

CardinalSplineTo* CardinalSplineTo::reverse() const {
  return CardinalSplineTo::create(_duration, _points->reverse(), _tension);
}

void CardinalSplineTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  long n = _points ? _points->count() : 0;
  _deltaT = n > 1 ? 1.0f / static_cast<float>(n - 1) : 1.0f;
  if (target) _previousPosition = target->getPosition();
  _accumulatedDiff = Vec2(0, 0);
}

void CardinalSplineTo::update(float time) {
  if (!_target || !_points || _points->count() == 0) return;
  long p;
  float lt;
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

  Vec2 diff = _target->getPosition() - _previousPosition;
  if (diff.x != 0 || diff.y != 0) {
    _accumulatedDiff = _accumulatedDiff + diff;
    newPos = newPos + _accumulatedDiff;
  }
  updatePosition(newPos);
}

void CardinalSplineTo::updatePosition(Vec2& newPos) {
  _target->setPosition(newPos);
  _previousPosition = newPos;
}

// CardinalSplineBy

CardinalSplineBy* CardinalSplineBy::create(float duration, PointArray* points, float tension) {
  auto* ret = new CardinalSplineBy();
  return finishCreate(ret, ret->initWithDuration(duration, points, tension));
}

CardinalSplineBy* CardinalSplineBy::clone() const {
  return CardinalSplineBy::create(_duration, _points->clone(), _tension);
}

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
  return CardinalSplineBy::create(_duration, reversedOffsets(), _tension);
}

void CardinalSplineBy::startWithTarget(Node* target) {
  CardinalSplineTo::startWithTarget(target);
  if (target) _startPosition = target->getPosition();
}

void CardinalSplineBy::updatePosition(Vec2& newPos) {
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
  return CardinalSplineTo::initWithDuration(dt, points, 0.5f);
}

CatmullRomTo* CatmullRomTo::clone() const { return CatmullRomTo::create(_duration, _points->clone()); }

CatmullRomTo* CatmullRomTo::reverse() const {
  return CatmullRomTo::create(_duration, _points->reverse());
}

// CatmullRomBy

CatmullRomBy* CatmullRomBy::create(float dt, PointArray* points) {
  auto* ret = new CatmullRomBy();
  return finishCreate(ret, ret->initWithDuration(dt, points));
}

bool CatmullRomBy::initWithDuration(float dt, PointArray* points) {
  return CardinalSplineTo::initWithDuration(dt, points, 0.5f);
}

CatmullRomBy* CatmullRomBy::clone() const { return CatmullRomBy::create(_duration, _points->clone()); }

CatmullRomBy* CatmullRomBy::reverse() const {
  return CatmullRomBy::create(_duration, reversedOffsets());
}

}  // namespace kite
