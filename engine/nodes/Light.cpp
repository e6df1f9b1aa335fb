/*
 * Builds the four light kinds and keeps a scene's light list in step with which lights are in the
 * running tree. Each factory allocates without throwing, runs init through finish, then applies
 * its own arguments. Directional and spot lights hold their direction as node rotation: the setter
 * turns the node so its -Z axis points that way, and the getters read it back from the -Z column
 * of a transform.
 */
#include "nodes/Light.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "nodes/Scene.h"

namespace kite {

namespace {

// 180 divided by pi, turning the radians that atan2 returns into degrees.
constexpr float kDegreesPerRadian = 57.29578f;

// The negated third column of a transform: where its local -Z points.
Vec3 minusZAxis(const Mat4& transform) {
  return Vec3(-transform.m[8], -transform.m[9], -transform.m[10]);
}

// Finishes a light made with new: null stays null, else init and autorelease.
template <typename T>
T* finish(T* light) {
  // A failed allocation passes straight through as null; a failed init deletes the object, so
  // callers only ever get back an initialised, autoreleased light or null.
  if (!light) return nullptr;
  if (!light->init()) {
    delete light;
    return nullptr;
  }
  light->autorelease();
  return light;
}

}  // namespace

void BaseLight::setRotationFromDirection(const Vec3& direction) {
  const float x = direction.x, y = direction.y, z = direction.z;
  // Yaw comes from the horizontal components, pitch from the height against the horizontal length,
  // and roll is always zero. For (0, 0, -1) both angles are 0, the unrotated -Z; for (1, 0, 0) yaw
  // is atan2(-1, -0) = -90 degrees and pitch is 0.
  const float rotY = std::atan2(-x, -z) * kDegreesPerRadian;
  const float rotX = -std::atan2(-y, std::sqrt(x * x + z * z)) * kDegreesPerRadian;
  setRotation3D(Vec3(rotX, rotY, 0.0f));
}

void BaseLight::onEnter() {
  // The light is added only if it is absent, so entering twice never lists it twice; a light with
  // no scene is not listed at all.
  if (Scene* scene = getScene()) {
    auto& lights = scene->_lights;
    if (std::find(lights.begin(), lights.end(), this) == lights.end()) lights.push_back(this);
  }
  Node::onEnter();
}

void BaseLight::onExit() {
  // Removes the single entry that onEnter added, and does so before the base exit runs.
  if (Scene* scene = getScene()) {
    auto& lights = scene->_lights;
    auto it = std::find(lights.begin(), lights.end(), this);
    if (it != lights.end()) lights.erase(it);
  }
  Node::onExit();
}

DirectionLight* DirectionLight::create(const Vec3& direction, const Color3B& color) {
  // Direction and colour are applied after finish succeeds, so they overwrite whatever init left
  // in place.
  auto* light = finish(new (std::nothrow) DirectionLight());
  if (!light) return nullptr;
  light->setDirection(direction);
  light->setColor(color);
  return light;
}

void DirectionLight::setDirection(const Vec3& direction) { setRotationFromDirection(direction); }

// The node-to-parent transform gives the direction in the parent's space; the world variant below
// uses the node-to-world transform instead.
Vec3 DirectionLight::getDirection() const { return minusZAxis(getNodeToParentTransform()); }

Vec3 DirectionLight::getDirectionInWorld() const { return minusZAxis(getNodeToWorldTransform()); }

PointLight* PointLight::create(const Vec3& position, const Color3B& color, float range) {
  auto* light = finish(new (std::nothrow) PointLight());
  if (!light) return nullptr;
  light->setPosition3D(position);
  light->setColor(color);
  // Writes _range directly, which has the same effect as setRange.
  light->_range = range;
  return light;
}

SpotLight* SpotLight::create(const Vec3& direction, const Vec3& position, const Color3B& color,
                             float innerAngle, float outerAngle, float range) {
  auto* light = finish(new (std::nothrow) SpotLight());
  if (!light) return nullptr;
  light->setDirection(direction);
  light->setPosition3D(position);
  light->setColor(color);
  light->setInnerAngle(innerAngle);
  light->setOuterAngle(outerAngle);
  light->_range = range;
  return light;
}

void SpotLight::setDirection(const Vec3& direction) { setRotationFromDirection(direction); }

Vec3 SpotLight::getDirection() const { return minusZAxis(getNodeToParentTransform()); }

Vec3 SpotLight::getDirectionInWorld() const { return minusZAxis(getNodeToWorldTransform()); }

void SpotLight::setInnerAngle(float angle) {
  // The cosine is cached beside the angle, and std::cos takes radians. An angle of 0 gives a
  // cosine of 1, which matches the field defaults. Both setters keep each pair together, so write
  // angles only through them.
  _innerAngle = angle;
  _cosInnerAngle = std::cos(angle);
}

void SpotLight::setOuterAngle(float angle) {
  _outerAngle = angle;
  _cosOuterAngle = std::cos(angle);
}

AmbientLight* AmbientLight::create(const Color3B& color) {
  auto* light = finish(new (std::nothrow) AmbientLight());
  if (!light) return nullptr;
  light->setColor(color);
  return light;
}

}  // namespace kite
