/*
 * Keeps a projection, orthographic or perspective, and derives view, view-projection and frustum
 * from the node's world transform on demand: getViewMatrix compares the transform with a cached
 * copy and marks the others dirty only when it changed. A camera registers itself in its Scene's
 * _cameras list on enter and leaves it on exit or destruction, and marks the scene's camera order
 * dirty when its depth, frame buffer or scene changes; getRenderOrder packs frame buffer id and
 * depth into one sortable number. apply binds the frame buffer, then sets the GL viewport. project
 * and unproject convert between world and window coordinates through the view-projection, the
 * non-GL forms with y counted from the top.
 */
#include "nodes/Camera.h"

#include <algorithm>
#include <cstring>

#include "app/Director.h"
#include "foundation/Log.h"
#include "foundation/Macros.h"
#include "foundation/Vec4.h"
#include "nodes/AABB.h"
#include "nodes/CameraBackgroundBrush.h"
#include "nodes/Scene.h"
#include "platform/GL.h"

namespace kite {

// Cleared by the destructor when it points at the dying camera.
Camera* Camera::_visitingCamera = nullptr;
// Stays zero until set elsewhere; applyViewport leaves the GL viewport alone while it is.
experimental::Viewport Camera::_defaultViewport(0, 0, 0, 0);

Camera::Camera() {
  // Clears depth to 1.0 by default; retained here and released on replacement or destruction.
  _clearBrush = CameraBackgroundBrush::createDepthBrush(1.0f);
  KT_SAFE_RETAIN(_clearBrush);
}

Camera::~Camera() {
  setScene(nullptr);  // a camera that never got its exit leaves the scene's list
  if (_visitingCamera == this) setVisitingCamera(nullptr);
  KT_SAFE_RELEASE(_fbo);
  KT_SAFE_RELEASE(_clearBrush);
}

void Camera::clearBackground() {
  if (_clearBrush) _clearBrush->drawBackground(this);
}

void Camera::setBackgroundBrush(CameraBackgroundBrush* brush) {
  // Retaining before releasing keeps a brush alive when it is set again on the same camera.
  KT_SAFE_RETAIN(brush);
  KT_SAFE_RELEASE(_clearBrush);
  _clearBrush = brush;
}

Camera* Camera::createPerspective(float fieldOfView, float aspectRatio, float nearPlane,
                                  float farPlane) {
  auto* camera = new (std::nothrow) Camera();
  if (!camera) return nullptr;
  camera->initPerspective(fieldOfView, aspectRatio, nearPlane, farPlane);
  // Factories return autoreleased cameras; a caller keeping one must retain it.
  camera->autorelease();
  return camera;
}

Camera* Camera::create() {
  auto* camera = new (std::nothrow) Camera();
  if (!camera) return nullptr;
  camera->initDefault();
  camera->autorelease();
  camera->setDepth(0);
  return camera;
}

Camera* Camera::createOrthographic(float zoomX, float zoomY, float nearPlane, float farPlane) {
  auto* camera = new (std::nothrow) Camera();
  if (!camera) return nullptr;
  camera->initOrthographic(zoomX, zoomY, nearPlane, farPlane);
  camera->autorelease();
  return camera;
}

Camera* Camera::getDefaultCamera() {
  Scene* scene = Director::getInstance()->getRunningScene();
  return scene ? scene->getDefaultCamera() : nullptr;
}

bool Camera::initDefault() {
  Director* director = Director::getInstance();
  Size size = director->getWinSize();
  switch (director->getProjection()) {
    // 2D: orthographic over the whole window, z from -1024 to 1024, at the origin with no
    // rotation.
    case Director::Projection::_2D:
      initOrthographic(size.width, size.height, -1024, 1024);
      setPosition3D(Vec3(0.0f, 0.0f, 0.0f));
      setRotation3D(Vec3(0.f, 0.f, 0.f));
      break;
    case Director::Projection::_3D: {
      float zeye = director->getZEye();
      // 3D: 60-degree perspective looking from (width/2, height/2, zeye) at the window's centre on
      // z = 0; e.g. 960 x 640 gives aspect 1.5 and a far plane at zeye + 320.
      initPerspective(60, size.width / size.height, 10, zeye + size.height / 2.0f);
      Vec3 eye(size.width / 2, size.height / 2.0f, zeye), center(size.width / 2, size.height / 2, 0.0f),
          up(0.0f, 1.0f, 0.0f);
      setPosition3D(eye);
      lookAt(center, up);
      break;
    }
    default:
      break;
  }
  return true;
}

bool Camera::initOrthographic(float zoomX, float zoomY, float nearPlane, float farPlane) {
  _zoom[0] = zoomX;
  _zoom[1] = zoomY;
  _nearPlane = nearPlane;
  _farPlane = farPlane;
  // Off-center from 0 to zoomX and 0 to zoomY, so the camera's position maps to the bottom-left
  // corner, not the centre.
  Mat4::createOrthographicOffCenter(0, zoomX, 0, zoomY, nearPlane, farPlane, &_projection);
  // Marks both caches dirty so the next getViewProjectionMatrix or isVisibleInFrustum rebuilds
  // from the new projection.
  _viewProjectionDirty = true;
  _frustumDirty = true;
  _type = Type::ORTHOGRAPHIC;
  return true;
}

bool Camera::initPerspective(float fieldOfView, float aspectRatio, float nearPlane, float farPlane) {
  _fieldOfView = fieldOfView;
  _aspectRatio = aspectRatio;
  _nearPlane = nearPlane;
  _farPlane = farPlane;
  Mat4::createPerspective(fieldOfView, aspectRatio, nearPlane, farPlane, &_projection);
  _viewProjectionDirty = true;
  _frustumDirty = true;
  _type = Type::PERSPECTIVE;
  return true;
}

const Mat4& Camera::getViewMatrix() const {
  Mat4 viewInv(getNodeToWorldTransform());
  // Byte comparison with the cached transform; only a changed transform pays for the inverse and
  // marks the view-projection and frustum dirty.
  if (memcmp(viewInv.m, _viewInv.m, sizeof(viewInv.m)) != 0) {
    _viewProjectionDirty = true;
    _frustumDirty = true;
    _viewInv = viewInv;
    _view = viewInv.getInversed();
  }
  return _view;
}

const Mat4& Camera::getViewProjectionMatrix() const {
  // Must run first so a moved camera sets _viewProjectionDirty before it is tested.
  getViewMatrix();
  if (_viewProjectionDirty) {
    _viewProjectionDirty = false;
    Mat4::multiply(_projection, _view, &_viewProjection);
  }
  return _viewProjection;
}

void Camera::setAdditionalProjection(const Mat4& m) {
  // Applied on top of the current projection and cumulative: each call multiplies again, until an
  // init call rebuilds the projection.
  _projection = m * _projection;
  _viewProjectionDirty = true;
  _frustumDirty = true;
  getViewProjectionMatrix();
}

void Camera::lookAt(const Vec3& lookAtPos, const Vec3& up) {
  Vec3 upv = up;
  upv.normalize();
  // The z axis points from the target to the camera, so the camera looks down its negative z; x =
  // up x z and y = z x x complete the basis.
  Vec3 zaxis = getPosition3D() - lookAtPos;
  zaxis.normalize();
  Vec3 xaxis;
  Vec3::cross(upv, zaxis, &xaxis);
  xaxis.normalize();
  Vec3 yaxis;
  Vec3::cross(zaxis, xaxis, &yaxis);
  yaxis.normalize();
  Mat4 rotation;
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
  // Only rotation is set; the position stays where it was.
  Quaternion quaternion(rotation);
  quaternion.normalize();
  setRotationQuat(quaternion);
}

namespace {

// World point to normalised device x, y.
Vec2 toDeviceXY(const Mat4& viewProjection, const Vec3& src) {
  Vec4 clip;
  viewProjection.transformVector(Vec4(src.x, src.y, src.z, 1.0f), &clip);
  // Points on the camera plane (w zero) map to the centre.
  if (clip.w == 0.0f) return Vec2(0.0f, 0.0f);
  return Vec2(clip.x / clip.w, clip.y / clip.w);
}

}  // namespace

Vec2 Camera::project(const Vec3& src) const {
  const Size& size = Director::getInstance()->getWinSize();
  const Vec2 ndc = toDeviceXY(getViewProjectionMatrix(), src);
  // Device x, y in -1..1 to window pixels with y flipped so 0 is the top; e.g. width 960 and
  // device x 0 give 480, device y 1 gives 0.
  return Vec2((ndc.x + 1.0f) * 0.5f * size.width, (1.0f - (ndc.y + 1.0f) * 0.5f) * size.height);
}

Vec2 Camera::projectGL(const Vec3& src) const {
  const Size& size = Director::getInstance()->getWinSize();
  const Vec2 ndc = toDeviceXY(getViewProjectionMatrix(), src);
  return Vec2((ndc.x + 1.0f) * 0.5f * size.width, (ndc.y + 1.0f) * 0.5f * size.height);
}

Vec3 Camera::unproject(const Vec3& src) const {
  Vec3 dst;
  unproject(Director::getInstance()->getWinSize(), &src, &dst);
  return dst;
}

Vec3 Camera::unprojectGL(const Vec3& src) const {
  Vec3 dst;
  unprojectGL(Director::getInstance()->getWinSize(), &src, &dst);
  return dst;
}

void Camera::unproject(const Size& viewport, const Vec3* src, Vec3* dst) const {
  if (!src || !dst) return;
  // Flips y to bottom-up and reuses the GL path.
  const Vec3 flipped(src->x, viewport.height - src->y, src->z);
  unprojectGL(viewport, &flipped, dst);
}

void Camera::unprojectGL(const Size& viewport, const Vec3* src, Vec3* dst) const {
  if (!src || !dst) return;
  if (viewport.width == 0.0f || viewport.height == 0.0f) {
    log("Camera: cannot unproject over an empty viewport");
    *dst = Vec3(0.0f, 0.0f, 0.0f);
    return;
  }
  // Window to device range -1..1 for x and y and depth 0..1 to -1..1; e.g. x 480 over width 960
  // gives 0.5, then 0.
  Vec4 screen(src->x / viewport.width, src->y / viewport.height, src->z, 1.0f);
  screen.x = screen.x * 2.0f - 1.0f;
  screen.y = screen.y * 2.0f - 1.0f;
  screen.z = screen.z * 2.0f - 1.0f;
  // The inverse is computed anew on each call.
  getViewProjectionMatrix().getInversed().transformVector(&screen);
  // Perspective divide; with w zero the undivided values are returned.
  if (screen.w != 0.0f) {
    screen.x /= screen.w;
    screen.y /= screen.w;
    screen.z /= screen.w;
  }
  *dst = Vec3(screen.x, screen.y, screen.z);
}

float Camera::getDepthInView(const Mat4& transform) const {
  const Mat4 view = getNodeToWorldTransform().getInversed();
  const float* t = &transform.m[12];
  // z of the transform's translation in this camera's view space, negated so points in front of
  // the camera give positive depth; the view is computed fresh from the node transform, not from
  // the cache.
  return -(view.m[2] * t[0] + view.m[6] * t[1] + view.m[10] * t[2] + view.m[14]);
}

void Camera::setFrameBufferObject(experimental::FrameBuffer* frameBuffer) {
  // Retaining the new buffer before releasing the old keeps it alive when the same buffer is set
  // again.
  if (frameBuffer) frameBuffer->retain();
  KT_SAFE_RELEASE(_fbo);
  _fbo = frameBuffer;
  // Render order depends on the buffer's id, so the scene must re-sort its cameras.
  if (_scene) _scene->setCameraOrderDirty();
}

void Camera::applyFrameBufferObject() {
  if (_fbo) {
    _fbo->applyFBO();
  } else {
    experimental::FrameBuffer::applyDefaultFBO();
  }
}

void Camera::applyViewport() {
  if (!_fbo) {
    // Until the GL view reports its viewport the current one stands.
    if (_defaultViewport._width <= 0 || _defaultViewport._height <= 0) return;
    glViewport(static_cast<GLint>(_defaultViewport._left),
               static_cast<GLint>(_defaultViewport._bottom),
               static_cast<GLsizei>(_defaultViewport._width),
               static_cast<GLsizei>(_defaultViewport._height));
    return;
  }
  const float w = static_cast<float>(_fbo->getWidth());
  const float h = static_cast<float>(_fbo->getHeight());
  // The camera's viewport is a fraction of the buffer's size; e.g. a 512 x 256 buffer and viewport
  // (0, 0, 0.5, 1) give a 256 x 256 region.
  glViewport(static_cast<GLint>(_viewport._left * w), static_cast<GLint>(_viewport._bottom * h),
             static_cast<GLsizei>(w * _viewport._width),
             static_cast<GLsizei>(h * _viewport._height));
}

void Camera::apply() {
  applyFrameBufferObject();
  applyViewport();
}

void Camera::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
  // Captured before Node::visit runs.
  _viewProjectionUpdated = _transformUpdated;
  Node::visit(renderer, parentTransform, parentFlags);
}

void Camera::setDepth(int8_t depth) {
  // An unchanged depth does not make the scene re-sort its cameras.
  if (_depth == depth) return;
  _depth = depth;
  if (_scene) _scene->setCameraOrderDirty();
}

int Camera::getRenderOrder() const {
  const int target = _fbo ? static_cast<int>(_fbo->getFID()) : 127;
  // Target in the high part, depth in the low; e.g. buffer id 3, depth 2 gives 770, while the
  // default target with depth 0 gives 32512, so it sorts after buffers with ids below 127.
  return target * 256 + _depth;
}

// Leaves the old scene's list, then joins the new one without duplicates; only joining marks the
// order dirty.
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
  // Finds its scene through the node tree unless one is already set.
  if (!_scene) setScene(getScene());
  Node::onEnter();
}

void Camera::onExit() {
  setScene(nullptr);
  Node::onExit();
}

bool Camera::isVisibleInFrustum(const AABB* aabb) const {
  // A null bounding box counts as visible.
  if (!aabb) return true;
  // Calling this may set _frustumDirty when the camera moved.
  getViewMatrix();  // a moved camera marks the frustum dirty here
  if (_frustumDirty) {
    _frustum.initFrustum(this);
    _frustumDirty = false;
  }
  return !_frustum.isOutOfFrustum(*aabb);
}

bool Camera::isCullingCamera() const {
  Scene* scene = Director::getInstance()->getRunningScene();
  // Only the running scene's default camera is the culling camera.
  return scene && scene->getDefaultCamera() == this;
}

}  // namespace kite
