// Lights: nodes that light a scene's 3D content. A light's colour is its node
// colour, its place and orientation its node transform; it lists itself in
// its scene while it is in the running tree. Lights draw nothing.
#pragma once

#include <cstdint>

#include "foundation/Types.h"
#include "foundation/Vec3.h"
#include "nodes/Node.h"

namespace kite {

enum class LightType : int32_t {
  DIRECTIONAL = 0,
  POINT = 1,
  SPOT = 2,
  AMBIENT = 3,
};

class BaseLight : public Node {
 public:
  virtual LightType getLightType() const = 0;

  float getIntensity() const { return _intensity; }
  void setIntensity(float intensity) { _intensity = intensity; }
  // The channel bits a mesh's light mask must share for the light to count.
  uint32_t getLightFlag() const { return _lightFlag; }
  void setLightFlag(uint32_t flag) { _lightFlag = flag; }
  bool isEnabled() const { return _enabled; }
  void setEnabled(bool enabled) { _enabled = enabled; }

  void onEnter() override;
  void onExit() override;

 protected:
  BaseLight() = default;

  // Turns the node so that its local -Z axis points along direction.
  void setRotationFromDirection(const Vec3& direction);

  float _intensity = 1.0f;
  uint32_t _lightFlag = 1;
  bool _enabled = true;
};

class DirectionLight : public BaseLight {
 public:
  static DirectionLight* create(const Vec3& direction, const Color3B& color);

  LightType getLightType() const override { return LightType::DIRECTIONAL; }

  void setDirection(const Vec3& direction);
  // Along the node's -Z axis, in the parent's space / in world space.
  Vec3 getDirection() const;
  Vec3 getDirectionInWorld() const;

 protected:
  DirectionLight() = default;
};

class PointLight : public BaseLight {
 public:
  static PointLight* create(const Vec3& position, const Color3B& color, float range);

  LightType getLightType() const override { return LightType::POINT; }

  float getRange() const { return _range; }
  void setRange(float range) { _range = range; }

 protected:
  PointLight() = default;

  float _range = 0.0f;
};

class SpotLight : public BaseLight {
 public:
  // Angles in radians.
  static SpotLight* create(const Vec3& direction, const Vec3& position, const Color3B& color,
                           float innerAngle, float outerAngle, float range);

  LightType getLightType() const override { return LightType::SPOT; }

  void setDirection(const Vec3& direction);
  Vec3 getDirection() const;
  Vec3 getDirectionInWorld() const;

  float getRange() const { return _range; }
  void setRange(float range) { _range = range; }
  void setInnerAngle(float angle);
  float getInnerAngle() const { return _innerAngle; }
  float getCosInnerAngle() const { return _cosInnerAngle; }
  void setOuterAngle(float angle);
  float getOuterAngle() const { return _outerAngle; }
  float getCosOuterAngle() const { return _cosOuterAngle; }

 protected:
  SpotLight() = default;

  float _range = 0.0f;
  float _innerAngle = 0.0f;
  float _cosInnerAngle = 1.0f;
  float _outerAngle = 0.0f;
  float _cosOuterAngle = 1.0f;
};

class AmbientLight : public BaseLight {
 public:
  static AmbientLight* create(const Color3B& color);

  LightType getLightType() const override { return LightType::AMBIENT; }

 protected:
  AmbientLight() = default;
};

}  // namespace kite
