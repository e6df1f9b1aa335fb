// Tilts and turns a node in 3D through an additional look-at transform about
// its anchor point; OrbitCamera moves the eye over a sphere.
#pragma once

#include "actions/ActionInterval.h"
#include "foundation/Vec3.h"

namespace kite {

class ActionCamera : public ActionInterval {
 public:
  // Duration 0; there is no create.
  ActionCamera();

  ActionCamera* clone() const override;
  // Plays a copy backwards.
  ActionInterval* reverse() const override;
  void startWithTarget(Node* target) override;

  void setEye(const Vec3& eye);
  void setEye(float x, float y, float z);
  const Vec3& getEye() const { return _eye; }
  void setCenter(const Vec3& center);
  const Vec3& getCenter() const { return _center; }
  void setUp(const Vec3& up);
  const Vec3& getUp() const { return _up; }

 protected:
  // Without a target nothing is changed.
  void updateTransform();

  Vec3 _center;
  Vec3 _eye;
  Vec3 _up;
};

class OrbitCamera : public ActionCamera {
 public:
  static OrbitCamera* create(float t, float radius, float deltaRadius, float angleZ,
                             float deltaAngleZ, float angleX, float deltaAngleX);

  OrbitCamera* clone() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;

  bool initWithDuration(float t, float radius, float deltaRadius, float angleZ, float deltaAngleZ,
                        float angleX, float deltaAngleX);
  // The eye around the centre: radius in FLT_EPSILON units, angles in radians.
  void sphericalRadius(float* newRadius, float* zenith, float* azimuth);

 protected:
  OrbitCamera() = default;

  float _radius = 0.0f;
  float _deltaRadius = 0.0f;
  float _angleZ = 0.0f;
  float _deltaAngleZ = 0.0f;
  float _angleX = 0.0f;
  float _deltaAngleX = 0.0f;
  float _radZ = 0.0f;
  float _radDeltaZ = 0.0f;
  float _radX = 0.0f;
  float _radDeltaX = 0.0f;
};

}  // namespace kite
