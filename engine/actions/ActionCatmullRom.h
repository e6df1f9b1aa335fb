// Moves a node along a cardinal spline through control points; Catmull-Rom
// is the tension 0.5 case. "To" forms take positions, "By" forms offsets.
#pragma once

#include "actions/ActionInterval.h"
#include "nodes/PointArray.h"

namespace kite {

class CardinalSplineTo : public ActionInterval {
 public:
  // Null, or fewer than two points, is refused with a log line.
  static CardinalSplineTo* create(float duration, PointArray* points, float tension);

  ~CardinalSplineTo() override;

  CardinalSplineTo* clone() const override;
  CardinalSplineTo* reverse() const override;
  void startWithTarget(Node* target) override;
  void update(float time) override;
  virtual void updatePosition(Vec2& newPos);

  bool initWithDuration(float duration, PointArray* points, float tension);
  PointArray* getPoints() { return _points; }
  void setPoints(PointArray* points);

 protected:
  CardinalSplineTo() = default;

  PointArray* _points = nullptr;
  float _deltaT = 0.0f;
  float _tension = 0.0f;
  Vec2 _previousPosition;
  Vec2 _accumulatedDiff;
};

class CardinalSplineBy : public CardinalSplineTo {
 public:
  static CardinalSplineBy* create(float duration, PointArray* points, float tension);

  CardinalSplineBy* clone() const override;
  CardinalSplineBy* reverse() const override;
  void startWithTarget(Node* target) override;
  void updatePosition(Vec2& newPos) override;

 protected:
  CardinalSplineBy() = default;
  // The offsets of a path running back from the end.
  PointArray* reversedOffsets() const;

  Vec2 _startPosition;
};

class CatmullRomTo : public CardinalSplineTo {
 public:
  static CatmullRomTo* create(float dt, PointArray* points);

  CatmullRomTo* clone() const override;
  CatmullRomTo* reverse() const override;

  bool initWithDuration(float dt, PointArray* points);

 protected:
  CatmullRomTo() = default;
};

class CatmullRomBy : public CardinalSplineBy {
 public:
  static CatmullRomBy* create(float dt, PointArray* points);

  CatmullRomBy* clone() const override;
  CatmullRomBy* reverse() const override;

  bool initWithDuration(float dt, PointArray* points);

 protected:
  CatmullRomBy() = default;
};

}  // namespace kite
