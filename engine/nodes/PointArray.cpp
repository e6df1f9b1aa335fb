/*
 * Keeps an ordered list of heap-allocated Vec2 copies in a heap vector that initWithCapacity
 * creates on demand, and evaluates one segment of a cardinal spline from four points. Mutators
 * first make sure the list exists, and out-of-range indices are logged and ignored. reverse and
 * clone build new autoreleased arrays, while reverseInline swaps pointers in place.
 */
#include "nodes/PointArray.h"

#include "foundation/Log.h"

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
  // The capacity is unused. The call only creates the list when it is absent, which is why
  // addControlPoint and insertControlPoint call it first.
  if (!_controlPoints) _controlPoints = new std::vector<Vec2*>();
  return true;
}

void PointArray::setControlPoints(std::vector<Vec2*>* controlPoints) {
  // Without this guard, passing the current list would free its points and then keep the freed
  // list.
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
  // An index equal to count is allowed and appends.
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
  // Clamping example: with 3 points, index 5 reads point 2 and index -1 reads point 0.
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
  // Swaps pointers only. With 5 points it swaps 0 with 4 and 1 with 3, leaving 2 in place.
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
  // At t = 0 the weights are b2 = 1 and the rest 0, giving p1. At t = 1 only b3 = 1, giving p2, so
  // tension shapes only the curve between them.
  float s = (1 - tension) / 2;
  float b1 = s * ((-t3 + (2 * t2)) - t);
  float b2 = s * (-t3 + t2) + (2 * t3 - 3 * t2 + 1);
  float b3 = s * (t3 - 2 * t2 + t) + (-2 * t3 + 3 * t2);
  float b4 = s * (t3 - t2);
  float x = (p0.x * b1 + p1.x * b2 + p2.x * b3 + p3.x * b4);
  float y = (p0.y * b1 + p1.y * b2 + p2.y * b3 + p3.y * b4);
  return Vec2(x, y);
}

}  // namespace kite
