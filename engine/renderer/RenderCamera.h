// The camera a scene is being drawn through, as the renderer sees it: depth
// of a command in view and on-screen culling. The nodes' Camera implements it
// and sets itself visiting while it draws.
#pragma once

#include <cstdint>

#include "foundation/Mat4.h"
#include "foundation/Vec2.h"
#include "foundation/Vec3.h"

namespace kite {

class RenderCamera {
 public:
  // Null when no camera is drawing.
  static RenderCamera* getVisiting() { return s_visiting; }
  static void setVisiting(RenderCamera* camera) {
    s_visiting = camera;
    ++s_visits;
  }
  // Counts setVisiting calls: what was read from the visiting camera since
  // the count last changed still holds.
  static uint64_t getVisitCount() { return s_visits; }

  // Depth of a model-view transform's origin in this camera's view.
  virtual float getDepthInView(const Mat4& transform) const = 0;
  // World to window, origin bottom left.
  virtual Vec2 projectGL(const Vec3& src) const = 0;
  // World to clip space: what projectGL applies before the divide.
  virtual const Mat4& getViewProjectionMatrix() const = 0;
  // True for the running scene's default camera, the only one culling goes
  // through.
  virtual bool isCullingCamera() const = 0;

 protected:
  ~RenderCamera() = default;

 private:
  static RenderCamera* s_visiting;
  static uint64_t s_visits;
};

}  // namespace kite
