// A node whose world transform is the eye: its projection, the view derived
// from its place, and its order among the cameras that render a scene.
#pragma once

#include <cstdint>

#include "foundation/Mat4.h"
#include "foundation/Vec3.h"
#include "nodes/Frustum.h"
#include "nodes/Node.h"
#include "renderer/FrameBuffer.h"
#include "renderer/RenderCamera.h"

namespace kite {

class AABB;

class CameraBackgroundBrush;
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

class Camera : public Node, public RenderCamera {
 public:
  enum class Type { PERSPECTIVE = 1, ORTHOGRAPHIC = 2 };

  // Set up for the window with the director's projection; depth 0.
  static Camera* create();
  static Camera* createPerspective(float fieldOfView, float aspectRatio, float nearPlane,
                                   float farPlane);
  static Camera* createOrthographic(float zoomX, float zoomY, float nearPlane, float farPlane);

  static Camera* getVisitingCamera() { return _visitingCamera; }
  static void setVisitingCamera(Camera* camera) {
    _visitingCamera = camera;
    RenderCamera::setVisiting(camera);
  }
  // The running scene's default camera.
  static Camera* getDefaultCamera();
  // The screen's viewport in pixels; the GL view keeps it current.
  static const experimental::Viewport& getDefaultViewport() { return _defaultViewport; }
  static void setDefaultViewport(const experimental::Viewport& viewport) {
    _defaultViewport = viewport;
  }

  bool initDefault();
  bool initOrthographic(float zoomX, float zoomY, float nearPlane, float farPlane);
  bool initPerspective(float fieldOfView, float aspectRatio, float nearPlane, float farPlane);

  const Mat4& getProjectionMatrix() const { return _projection; }
  const Mat4& getViewMatrix() const;
  const Mat4& getViewProjectionMatrix() const override;
  // Projection becomes m x projection.
  void setAdditionalProjection(const Mat4& m);
  virtual void lookAt(const Vec3& target, const Vec3& up = Vec3(0, 1, 0));

  // World to window: origin top left (project) or bottom left (projectGL),
  // over the director's window size.
  Vec2 project(const Vec3& src) const;
  Vec2 projectGL(const Vec3& src) const override;
  // Window point (z from 0 near to 1 far) to world space.
  Vec3 unproject(const Vec3& src) const;
  Vec3 unprojectGL(const Vec3& src) const;
  void unproject(const Size& viewport, const Vec3* src, Vec3* dst) const;
  void unprojectGL(const Size& viewport, const Vec3* src, Vec3* dst) const;

  // False when the box lies wholly outside the view volume (null: visible).
  bool isVisibleInFrustum(const AABB* aabb) const;

  // How far in front of the camera the transform's origin lies.
  float getDepthInView(const Mat4& transform) const override;
  bool isCullingCamera() const override;

  void setDepth(int8_t depth);
  int8_t getDepth() const { return _depth; }
  int getRenderOrder() const;
  CameraFlag getCameraFlag() const { return _cameraFlag; }
  void setCameraFlag(CameraFlag flag) { _cameraFlag = flag; }
  Type getType() const { return _type; }
  float getNearPlane() const { return _nearPlane; }
  float getFarPlane() const { return _farPlane; }
  bool isViewProjectionUpdated() const { return _viewProjectionUpdated; }

  void setFrameBufferObject(experimental::FrameBuffer* frameBuffer);
  experimental::FrameBuffer* getFrameBufferObject() const { return _fbo; }
  void setViewport(const experimental::Viewport& viewport) { _viewport = viewport; }
  void applyFrameBufferObject();
  void applyViewport();
  void apply();
  // Paints the background brush, when there is one, over the viewport.
  void clearBackground();
  // Retains the new brush (null: none) and releases the old one.
  void setBackgroundBrush(CameraBackgroundBrush* brush);
  CameraBackgroundBrush* getBackgroundBrush() const { return _clearBrush; }

  void setScene(Scene* scene);
  void onEnter() override;
  void onExit() override;
  void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
  using Node::visit;

 protected:
  Camera();
  ~Camera() override;

  static Camera* _visitingCamera;
  static experimental::Viewport _defaultViewport;

  WeakRef<Scene> _scene;  // the scene whose list holds this camera, not retained
  Mat4 _projection;
  mutable Mat4 _view;
  mutable Mat4 _viewInv;
  mutable Mat4 _viewProjection;
  mutable bool _viewProjectionDirty = true;
  mutable Frustum _frustum;
  mutable bool _frustumDirty = true;
  Type _type = Type::ORTHOGRAPHIC;
  float _fieldOfView = 0.0f;
  float _zoom[2] = {0.0f, 0.0f};
  float _aspectRatio = 0.0f;
  float _nearPlane = 0.0f;
  float _farPlane = 0.0f;
  bool _viewProjectionUpdated = false;
  experimental::Viewport _viewport;
  experimental::FrameBuffer* _fbo = nullptr;  // retained
  CameraBackgroundBrush* _clearBrush = nullptr;  // retained
  CameraFlag _cameraFlag = CameraFlag::DEFAULT;
  int8_t _depth = -1;
};

}  // namespace kite
