/*
 * Sets a look-at matrix built from eye, centre and up as the target node's additional transform,
 * wrapped in translations so it turns the node about its anchor point. Each setter rebuilds the
 * matrix at once. OrbitCamera reads the eye's spherical position around the centre at start and
 * fills any NaN radius or angle from it. On each update it interpolates the radius and both angles
 * linearly with t, places the eye on that sphere and rebuilds the transform.
 */
#include "actions/ActionCamera.h"

#include <cfloat>
#include <cmath>

#include "foundation/Mat4.h"
#include "nodes/Node.h"

namespace kite {

namespace {
constexpr float kDegToRad = 0.017453292f;
constexpr float kRadToDeg = 57.29578f;
constexpr float kPi = 3.1415927f;
}  // namespace

// The eye sits FLT_EPSILON above the centre on z, so the look direction is not zero;
// sphericalRadius reads this as radius 1 (in FLT_EPSILON units), zenith 0 and azimuth 0.
ActionCamera::ActionCamera() : _center(0, 0, 0), _eye(0, 0, FLT_EPSILON), _up(0, 1, 0) {}

ActionCamera* ActionCamera::clone() const { return finishCreate(new ActionCamera()); }

ActionInterval* ActionCamera::reverse() const {
  return ReverseTime::create(const_cast<ActionCamera*>(this));
}

void ActionCamera::startWithTarget(Node* target) { ActionInterval::startWithTarget(target); }

void ActionCamera::setEye(const Vec3& eye) {
  _eye = eye;
  updateTransform();
}

void ActionCamera::setEye(float x, float y, float z) { setEye(Vec3(x, y, z)); }

void ActionCamera::setCenter(const Vec3& center) {
  _center = center;
  updateTransform();
}

void ActionCamera::setUp(const Vec3& up) {
  _up = up;
  updateTransform();
}

// The result is translate(anchor) * look * translate(-anchor), so the look-at acts about the
// anchor rather than the node's origin; with anchor (0,0) both translations are skipped and m is
// just the look-at matrix.
void ActionCamera::updateTransform() {
  if (!_target) return;
  Mat4 look;
  Mat4::createLookAt(_eye, _center, _up, &look);
  Vec2 anchor = _target->getAnchorPointInPoints();
  bool moved = anchor.x != 0 || anchor.y != 0;
  Mat4 m = Mat4::IDENTITY;
  Mat4 shift;
  if (moved) {
    Mat4::createTranslation(anchor.x, anchor.y, 0, &shift);
    m = m * shift;
  }
  m = m * look;
  if (moved) {
    Mat4::createTranslation(-anchor.x, -anchor.y, 0, &shift);
    m = m * shift;
  }
  _target->setAdditionalTransform(&m);
}

OrbitCamera* OrbitCamera::create(float t, float radius, float deltaRadius, float angleZ,
                                 float deltaAngleZ, float angleX, float deltaAngleX) {
  auto* ret = new OrbitCamera();
  return finishCreate(
      ret, ret->initWithDuration(t, radius, deltaRadius, angleZ, deltaAngleZ, angleX, deltaAngleX));
}

bool OrbitCamera::initWithDuration(float t, float radius, float deltaRadius, float angleZ,
                                   float deltaAngleZ, float angleX, float deltaAngleX) {
  ActionInterval::initWithDuration(t);
  _radius = radius;
  _deltaRadius = deltaRadius;
  _angleZ = angleZ;
  _deltaAngleZ = deltaAngleZ;
  _angleX = angleX;
  _deltaAngleX = deltaAngleX;
  _radDeltaZ = deltaAngleZ * kDegToRad;
  _radDeltaX = deltaAngleX * kDegToRad;
  return true;
}

OrbitCamera* OrbitCamera::clone() const {
  return OrbitCamera::create(_duration, _radius, _deltaRadius, _angleZ, _deltaAngleZ, _angleX,
                             _deltaAngleX);
}

// Zero lengths become FLT_EPSILON so the divisions below stay finite. asinf only spans
// -pi/2..pi/2, so a negative x takes pi minus it: d = (-1,0,0) gives r = 1, s = 1, zenith acos(0)
// = pi/2 and azimuth pi.
void OrbitCamera::sphericalRadius(float* newRadius, float* zenith, float* azimuth) {
  Vec3 d = _eye - _center;
  float r = sqrtf(d.x * d.x + d.y * d.y + d.z * d.z);
  float s = sqrtf(d.x * d.x + d.y * d.y);
  if (s == 0.0f) s = FLT_EPSILON;
  if (r == 0.0f) r = FLT_EPSILON;
  *zenith = acosf(d.z / r);
  *azimuth = d.x < 0 ? kPi - asinf(d.y / s) : asinf(d.y / s);
  *newRadius = r / FLT_EPSILON;
}

// A NaN radius or angle given to create means the eye's current position at start; the angles are
// then cached in radians for update.
void OrbitCamera::startWithTarget(Node* target) {
  ActionCamera::startWithTarget(target);
  float r, zenith, azimuth;
  sphericalRadius(&r, &zenith, &azimuth);
  if (std::isnan(_radius)) _radius = r;
  if (std::isnan(_angleZ)) _angleZ = zenith * kRadToDeg;
  if (std::isnan(_angleX)) _angleX = azimuth * kRadToDeg;
  _radZ = _angleZ * kDegToRad;
  _radX = _angleX * kDegToRad;
}

// The radius goes back from FLT_EPSILON units to world units: radius 100 and deltaRadius -50 at t
// = 0.5 give 75 units before scaling.
void OrbitCamera::update(float t) {
  float r = (_radius + _deltaRadius * t) * FLT_EPSILON;
  float za = _radZ + _radDeltaZ * t;
  float xa = _radX + _radDeltaX * t;
  _eye = Vec3(_center.x + r * sinf(za) * cosf(xa), _center.y + r * sinf(za) * sinf(xa),
              _center.z + r * cosf(za));
  updateTransform();
}

}  // namespace kite
