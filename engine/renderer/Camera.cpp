/*
 * Camera nodes: each one builds an orthographic or perspective projection, derives its view lazily
 * from its node-to-world transform, and keeps a view-projection product that is recomputed only
 * when the projection or the pose changes. Cameras also keep their own place in their scene's
 * camera list, and a change of membership or depth marks the scene's camera order dirty. Entering
 * the node tree joins the scene and exiting leaves it. The view must be refreshed before the dirty
 * flag is read, which is why getViewProjectionMatrix calls getViewMatrix first.
 */
#include "renderer/Camera.h"

#include <algorithm>
#include <cstring>

#include "foundation/Director.h"
#include "foundation/Vec4.h"
#include "nodes/Scene.h"

namespace kite {

// Only stored here; callers set and clear it around the visit of each camera.
Camera* Camera::_visitingCamera = nullptr;

Camera::Camera() = default;

Camera* Camera::create() {
  auto* camera = new (std::nothrow) Camera();
  if (!camera) return nullptr;
  camera->initDefault();
  camera->autorelease();
  // The default depth is -1, so this is a real change; _scene is still null, so no scene order is
  // touched.
  camera->setDepth(0);
  return camera;
}

Camera* Camera::createOrthographic(float zoomX, float zoomY, float nearPlane, float farPlane) {
  auto* camera = new (std::nothrow) Camera();
  if (!camera) return nullptr;
  // Unlike create, the depth stays at its default of -1.
  camera->initOrthographic(zoomX, zoomY, nearPlane, farPlane);
  camera->autorelease();
  return camera;
}

Camera* Camera::getDefaultCamera() {
  Scene* scene = Director::getInstance()->getRunningScene();
  // Null when no scene is running.
  return scene ? scene->getDefaultCamera() : nullptr;
}

bool Camera::initDefault() {
  Director* director = Director::getInstance();
  Size size = director->getWinSize();
  switch (director->getProjection()) {
    case Director::Projection::_2D:
      // With a 960 x 640 window, x runs 0..960, y 0..640 and z -1024..1024; the node sits
      // unrotated at the origin, so world units equal window pixels.
      initOrthographic(size.width, size.height, -1024, 1024);
      setPosition3D(Vec3(0.0f, 0.0f, 0.0f));
      setRotation3D(Vec3(0.f, 0.f, 0.f));
      break;
    case Director::Projection::_3D: {
      float zeye = director->getZEye();
      // The eye sits zeye above the window centre and looks at the z = 0 plane; the far plane at
      // zeye + height/2 reaches past that plane.
      initPerspective(60, size.width / size.height, 10, zeye + size.height / 2.0f);
      Vec3 eye(size.width / 2, size.height / 2.0f, zeye), center(size.width / 2, size.height / 2, 0.0f),
          up(0.0f, 1.0f, 0.0f);
      // lookAt reads the current position, so the eye must be placed before it is called.
      setPosition3D(eye);
      lookAt(center, up);
      break;
    }
    // Any other projection leaves the projection and the pose as they were.
    default:
      break;
  }
  return true;
}

bool Camera::initOrthographic(float zoomX, float zoomY, float nearPlane, float farPlane) {
  Mat4::createOrthographicOffCenter(0, zoomX, 0, zoomY, nearPlane, farPlane, &_projection);
  _viewProjectionDirty = true;
  _type = Type::ORTHOGRAPHIC;
  return true;
}

bool Camera::initPerspective(float fieldOfView, float aspectRatio, float nearPlane, float farPlane) {
  Mat4::createPerspective(fieldOfView, aspectRatio, nearPlane, farPlane, &_projection);
  _viewProjectionDirty = true;
  _type = Type::PERSPECTIVE;
  return true;
}

const Mat4& Camera::getViewMatrix() const {
  Mat4 viewInv(getNodeToWorldTransform());
  // The whole matrix is compared byte for byte, so the inversion reruns only when the transform
  // really changed; such a change also marks the view-projection stale.
  if (memcmp(viewInv.m, _viewInv.m, sizeof(viewInv.m)) != 0) {
    _viewProjectionDirty = true;
    _viewInv = viewInv;
    _view = viewInv.getInversed();
  }
  return _view;
}

const Mat4& Camera::getViewProjectionMatrix() const {
  // Called for its side effect: a moved camera must set _viewProjectionDirty before the flag is
  // checked below.
  getViewMatrix();
  if (_viewProjectionDirty) {
    _viewProjectionDirty = false;
    Mat4::multiply(_projection, _view, &_viewProjection);
  }
  return _viewProjection;
}

void Camera::lookAt(const Vec3& lookAtPos, const Vec3& up) {
  Vec3 upv = up;
  upv.normalize();
  // The z axis points from the target back to the eye, so the camera looks down its own -z.
  Vec3 zaxis = getPosition3D() - lookAtPos;
  zaxis.normalize();
  Vec3 xaxis;
  // x = up × z and y = z × x give a right-handed basis; y is rebuilt so that it is orthogonal even
  // when up was not.
  Vec3::cross(upv, zaxis, &xaxis);
  xaxis.normalize();
  Vec3 yaxis;
  Vec3::cross(zaxis, xaxis, &yaxis);
  yaxis.normalize();
  Mat4 rotation;
  // Only the upper 3 x 3 rotation block is filled; the quaternion is taken from it.
  rotation.m[0] = xaxis.x;
  rotation.m[1] = xaxis.y;
  rotation.m[2] = xaxis.z;
  rotation.m[3] = 0;
  rotation.m[4] = yaxis.x;
  rotation.m[5] = yaxis.y;
  rotation.m[6] = yaxis.z;
  rotation.m[7] = 0;
  rotation.m[8] = zaxis.x;
  rotation.m[9] = zaxis.y;
  rotation.m[10] = zaxis.z;
  rotation.m[11] = 0;
  Quaternion quaternion(rotation);
  quaternion.normalize();
  setRotationQuat(quaternion);
}

Vec3 Camera::unprojectGL(const Vec3& src) const {
  const Size& size = Director::getInstance()->getWinSize();
  // With a 960 x 640 window, (480, 320, 0) becomes (0.5, 0.5, 0) and then (0, 0, -1) after the
  // mapping below, which is the window centre on the near plane.
  Vec4 screen(src.x / size.width, src.y / size.height, src.z, 1.0f);
  screen.x = screen.x * 2.0f - 1.0f;
  screen.y = screen.y * 2.0f - 1.0f;
  screen.z = screen.z * 2.0f - 1.0f;
  getViewProjectionMatrix().getInversed().transformVector(&screen);
  // A zero w skips the perspective divide; orthographic projections keep w at 1.
  if (screen.w != 0.0f) {
    screen.x /= screen.w;
    screen.y /= screen.w;
    screen.z /= screen.w;
  }
  return Vec3(screen.x, screen.y, screen.z);
}

void Camera::setDepth(int8_t depth) {
  if (_depth == depth) return;
  _depth = depth;
  // A scene orders its cameras by render order, so a new depth has to mark that order dirty.
  if (_scene) _scene->setCameraOrderDirty();
}

// 127 * 256 = 32512, so the int8 depth range -128..127 maps to 32384..32639.
int Camera::getRenderOrder() const { return 127 * 256 + _depth; }

// The scene is not retained. The camera edits the scene's list directly, and it marks the order
// dirty only when it was really added.
void Camera::setScene(Scene* scene) {
  if (_scene == scene) return;
  if (_scene) {
    auto& cameras = _scene->_cameras;
    auto it = std::find(cameras.begin(), cameras.end(), this);
    if (it != cameras.end()) cameras.erase(it);
    _scene = nullptr;
  }
  if (scene) {
    _scene = scene;
    auto& cameras = _scene->_cameras;
    if (std::find(cameras.begin(), cameras.end(), this) == cameras.end()) {
      cameras.push_back(this);
      _scene->setCameraOrderDirty();
    }
  }
}

void Camera::onEnter() {
  // Joins the enclosing scene only when no scene was set explicitly; a null result leaves the
  // camera without a scene.
  if (!_scene) setScene(getScene());
  Node::onEnter();
}

void Camera::onExit() {
  // Leaves the scene's camera list so that the scene never keeps a pointer to a camera that has
  // left the tree.
  setScene(nullptr);
  Node::onExit();
}

}  // namespace kite
