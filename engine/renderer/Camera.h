// A node whose world transform is the eye: its projection, the view derived
// from its place, and its order among the cameras that render a scene.
#pragma once

#include <cstdint>

#include "foundation/Mat4.h"
#include "foundation/Vec3.h"
#include "nodes/Node.h"

namespace kite {

class Scene;

enum class CameraFlag : unsigned short {
  DEFAULT = 1,
  USER1 = 1 << 1,
  USER2 = 1 << 2,
  USER3 = 1 << 3,
  USER4 = 1 << 4,
  USER5 = 1 << 5,
  USER6 = 1 << 6,
  USER7 = 1 << 7,
  USER8 = 1 << 8,
};

class Camera : public Node {
 public:
  enum class Type { PERSPECTIVE = 1, ORTHOGRAPHIC = 2 };

  // Set up for the window with the director's projection; depth 0.
  static Camera* create();
  static Camera* createOrthographic(float zoomX, float zoomY, float nearPlane, float farPlane);

  static Camera* getVisitingCamera() { return _visitingCamera; }
  static void setVisitingCamera(Camera* camera) { _visitingCamera = camera; }
  // The running scene's default camera.
  static Camera* getDefaultCamera();

  bool initDefault();
  bool initOrthographic(float zoomX, float zoomY, float nearPlane, float farPlane);
  bool initPerspective(float fieldOfView, float aspectRatio, float nearPlane, float farPlane);

  const Mat4& getProjectionMatrix() const { return _projection; }
  const Mat4& getViewMatrix() const;
  const Mat4& getViewProjectionMatrix() const;
  virtual void lookAt(const Vec3& target, const Vec3& up = Vec3(0, 1, 0));

  // A window point in GL coordinates (origin bottom left; depth -1 near to 1
  // far) to world space, over the director's window size.
  Vec3 unprojectGL(const Vec3& src) const;

  void setDepth(int8_t depth);
  int8_t getDepth() const { return _depth; }
  int getRenderOrder() const;
  CameraFlag getCameraFlag() const { return _cameraFlag; }
  void setCameraFlag(CameraFlag flag) { _cameraFlag = flag; }
  Type getType() const { return _type; }

  // Binds the frame buffer and viewport: the screen's are already bound.
  void apply() {}
  // The background brush arrives with the brushes; nothing to clear yet.
  void clearBackground() {}

  void setScene(Scene* scene);
  void onEnter() override;
  void onExit() override;

 protected:
  Camera();

  static Camera* _visitingCamera;

  Scene* _scene = nullptr;  // not retained
  Mat4 _projection;
  mutable Mat4 _view;
  mutable Mat4 _viewInv;
  mutable Mat4 _viewProjection;
  mutable bool _viewProjectionDirty = true;
  Type _type = Type::ORTHOGRAPHIC;
  CameraFlag _cameraFlag = CameraFlag::DEFAULT;
  int8_t _depth = -1;
};

}  // namespace kite
