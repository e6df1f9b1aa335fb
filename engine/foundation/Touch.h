// One finger on the screen, created by the view when it goes down and
// released when it lifts; events only point at touches.
#pragma once

#include "foundation/Ref.h"
#include "foundation/Vec2.h"

namespace kite {

// View-to-GL conversion used by the location getters of touches and mouse
// events. The director installs its convertToGL; until then points pass
// through unchanged.
using ViewToGLConverter = Vec2 (*)(const Vec2& viewPoint);
void setViewToGLConverter(ViewToGLConverter converter);
Vec2 convertViewToGL(const Vec2& viewPoint);

class Touch : public Ref {
 public:
  // How a layer takes touches: every changed touch at once, or one by one.
  enum class DispatchMode { ALL_AT_ONCE = 0, ONE_BY_ONE = 1 };

  Touch() = default;

  int getID() const { return _id; }

  // Moves the touch; the first call also captures the start point, so after
  // it start, point and previous point are equal.
  void setTouchInfo(int id, float x, float y);

  // View coordinates, as stored.
  Vec2 getLocationInView() const { return _point; }
  Vec2 getPreviousLocationInView() const { return _prevPoint; }
  Vec2 getStartLocationInView() const { return _startPoint; }

  // GL coordinates, converted at the time of the call.
  Vec2 getLocation() const;
  Vec2 getPreviousLocation() const;
  Vec2 getStartLocation() const;
  Vec2 getDelta() const;

 private:
  int _id = 0;
  bool _startPointCaptured = false;
  Vec2 _startPoint;
  Vec2 _point;
  Vec2 _prevPoint;
};

}  // namespace kite
