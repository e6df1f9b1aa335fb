// An ordered list of points and the cardinal spline through them: the path
// data of the spline actions, also drawn by the draw nodes.
#pragma once

#include <vector>

#include "foundation/Clonable.h"
#include "foundation/Ref.h"
#include "foundation/Vec2.h"

namespace kite {

// An ordered list of points, each owned as its own heap copy.
class PointArray : public Ref, public Clonable {
 public:
  static PointArray* create(long capacity);

  PointArray();
  ~PointArray() override;

  bool initWithCapacity(long capacity);
  void addControlPoint(Vec2 controlPoint);
  // Misuse (an index outside the list) is logged and ignored.
  void insertControlPoint(Vec2& controlPoint, long index);
  void replaceControlPoint(Vec2& controlPoint, long index);
  void removeControlPointAtIndex(long index);
  // The index is clamped into the list; an empty list gives (0, 0).
  Vec2 getControlPointAtIndex(long index);
  long count() const;
  PointArray* reverse() const;
  void reverseInline();
  PointArray* clone() const override;
  const std::vector<Vec2*>* getControlPoints() const { return _controlPoints; }
  // Takes ownership of the list.
  void setControlPoints(std::vector<Vec2*>* controlPoints);

 private:
  std::vector<Vec2*>* _controlPoints = nullptr;
};

// The point between p1 and p2 at local time t.
Vec2 ktCardinalSplineAt(Vec2& p0, Vec2& p1, Vec2& p2, Vec2& p3, float tension, float t);

}  // namespace kite
