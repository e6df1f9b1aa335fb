// The camera a scene is being drawn through, as the renderer sees it: depth
// of a command in view and on-screen culling. The nodes' Camera implements it
// and sets itself visiting while it draws.
#pragma once

#include "foundation/Mat4.h"
#include "foundation/Vec2.h"
#include "foundation/Vec3.h"

namespace kite {

class RenderCamera {
 public:
  // Null when no camera is drawing.
  static RenderCamera* getVisiting() { return s_visiting; }
  static void setVisiting(RenderCamera* camera) { s_visiting = camera; }

  // Depth of a model-view transform's origin in this camera's view.
  virtual float getDepthInView(const Mat4& transform) const = 0;
  // World to window, origin bottom left.
  virtual Vec2 projectGL(const Vec3& src) const = 0;
  // True for the running scene's default camera, the only one culling goes
  // through.
  virtual bool isCullingCamera() const = 0;

 protected:
  ~RenderCamera() = default;

 private:
  static RenderCamera* s_visiting;
};

}  // namespace kite
