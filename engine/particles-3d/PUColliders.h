// Affectors that keep particles out of, or inside, a plane, a box or a
// sphere, and the settings of particle-against-particle collision.
#pragma once

#include "nodes/AABB.h"
#include "particles-3d/PUAffector.h"
#include "particles-3d/PUScriptTranslator.h"

namespace kite {

// The points p with normal·p + offset = 0.
struct PUPlane {
  // offset is chosen so getDistance(point) is 0; e.g. normal (0, 1, 0) and point (0, 5, 0) give
  // offset -5, and (0, 7, 0) is then at distance 2.
  void redefine(const Vec3& planeNormal, const Vec3& point) {
    normal = planeNormal;
    offset = -planeNormal.dot(point);
  }
  // Signed: positive on the side the normal points to, and scaled by the normal's length.
  float getDistance(const Vec3& point) const { return normal.dot(point) + offset; }

  Vec3 normal;
  float offset = 0.0f;
};

// The sphere collider sets center each preUpdateAffector and keeps radius equal to its unscaled
// _radius.
struct PUSphere {
  float radius = 1.0f;
  Vec3 center;
};

class PUBaseCollider : public PUAffector {
 public:
  // IT_BOX is tested only by the box collider; the plane and sphere colliders skip particles
  // marked IT_BOX.
  enum IntersectionType {
    IT_POINT,
    IT_BOX,
  };
  // CT_NONE is reachable only through setCollisionType, as the translator takes no word for it.
  enum CollisionType {
    CT_NONE,
    CT_BOUNCE,
    CT_FLOW,
  };

  void preUpdateAffector(float deltaTime) override;
  void copyAttributesTo(PUAffector* affector) override;

  // The box from center - (width, height, depth) / 2 to center + (width, height, depth) / 2.
  static void populateAlignedBox(AABB& box, const Vec3& center, float width, float height, float depth);
  // Visual particles only: both rotation speeds times friction - 1, the sign drawn from rand().
  void calculateRotationSpeedAfterCollision(PUParticle3D* particle) const;

  float getFriction() const { return _friction; }
  void setFriction(float friction) { _friction = friction; }
  float getBouncyness() const { return _bouncyness; }
  void setBouncyness(float bouncyness) { _bouncyness = bouncyness; }
  IntersectionType getIntersectionType() const { return _intersectionType; }
  void setIntersectionType(const IntersectionType& type) { _intersectionType = type; }
  CollisionType getCollisionType() const { return _collisionType; }
  void setCollisionType(const CollisionType& type) { _collisionType = type; }
  // Valid only after this frame's preUpdateAffector; 1 before the first.
  float getVelocityScale() const { return _velocityScale; }

 protected:
  // What follows a shape's new direction: the rotation speeds and the COLLIDED flag.
  void finishCollision(PUParticle3D* particle) const;
  // Back by one predicted step.
  void moveBack(PUParticle3D* particle) const;

  // Gives the rotation factor friction - 1 after any hit, and the box's flow multiplier -friction.
  float _friction = 0.0f;
  // Multiplies the speed kept after a bounce; 1 keeps it.
  float _bouncyness = 1.0f;
  IntersectionType _intersectionType = IT_POINT;
  CollisionType _collisionType = CT_BOUNCE;
  // The system's scale velocity times the frame's deltaTime, written by preUpdateAffector and read
  // for prediction and moveBack.
  float _velocityScale = 1.0f;
};

class PUPlaneCollider : public PUBaseCollider {
 public:
  static const Vec3 DEFAULT_NORMAL;

  static PUPlaneCollider* create();

  void notifyRescaled(const Vec3& scale) override;
  void updatePUAffector(PUParticle3D* particle, float deltaTime) override;
  void copyAttributesTo(PUAffector* affector) override;

  const Vec3& getNormal() const { return _normal; }
  void setNormal(const Vec3& normal);
  const PUPlane& getPlane() const { return _plane; }
  void calculateDirectionAfterCollision(PUParticle3D* particle, float timeElapsed) const;

 private:
  Vec3 _normal = DEFAULT_NORMAL;
  // Scratch for the particle being updated; overwritten per particle, including particles tested
  // as a box that then leave the collider.
  Vec3 _predictedPosition;
  // Redefined only by setNormal, notifyRescaled and copyAttributesTo, not each frame.
  PUPlane _plane;
};

class PUBoxCollider : public PUBaseCollider {
 public:
  static PUBoxCollider* create();

  void preUpdateAffector(float deltaTime) override;
  void updatePUAffector(PUParticle3D* particle, float deltaTime) override;
  void copyAttributesTo(PUAffector* affector) override;

  float getWidth() const { return _width; }
  void setWidth(float width) { _width = width; }
  float getHeight() const { return _height; }
  void setHeight(float height) { _height = height; }
  float getDepth() const { return _depth; }
  void setDepth(float depth) { _depth = depth; }
  bool isInnerCollision() const { return _innerCollision; }
  void setInnerCollision(bool inner) { _innerCollision = inner; }
  const AABB& getBox() const { return _box; }
  // True when value is not above any distance from position to a face.
  bool isSmallestValue(float value, const Vec3& position) const;
  // Needs this frame's derived position and _affectorScale; preUpdateAffector calls it after
  // building _box.
  void calculateBounds();
  void calculateDirectionAfterCollision(PUParticle3D* particle) const;

 private:
  bool collidesAt(const PUParticle3D* particle, const Vec3& position) const;

  // Unscaled sizes; _affectorScale scales them each preUpdateAffector.
  float _width = 100.0f;
  float _height = 100.0f;
  float _depth = 100.0f;
  // Face coordinates from calculateBounds, matching _box's extents.
  float _xMin = 0.0f;
  float _xMax = 0.0f;
  float _yMin = 0.0f;
  float _yMax = 0.0f;
  float _zMin = 0.0f;
  float _zMax = 0.0f;
  // Rebuilt each preUpdateAffector from the derived position and scaled sizes.
  AABB _box;
  Vec3 _predictedPosition;
  // True keeps particles inside the box instead of out of it.
  bool _innerCollision = false;
};

class PUSphereCollider : public PUBaseCollider {
 public:
  static PUSphereCollider* create();

  void preUpdateAffector(float deltaTime) override;
  void updatePUAffector(PUParticle3D* particle, float deltaTime) override;
  void copyAttributesTo(PUAffector* affector) override;

  float getRadius() const { return _radius; }
  void setRadius(float radius);
  bool isInnerCollision() const { return _innerCollision; }
  void setInnerCollision(bool inner) { _innerCollision = inner; }
  const PUSphere& getSphere() const { return _sphere; }
  // The radius under the affector scale (the mean of its components, as 0.3333 × sum).
  float getScaledRadius() const;
  void calculateDirectionAfterCollision(PUParticle3D* particle, Vec3 distance, float distanceLength) const;

 private:
  // Unscaled; getScaledRadius applies the affector scale when testing.
  float _radius = 100.0f;
  PUSphere _sphere;
  Vec3 _predictedPosition;
  bool _innerCollision = false;
};

// Holds the settings of particle-against-particle collision; changes no particle.
class PUParticle3DInterParticleCollider : public PUBaseCollider {
 public:
  enum InterParticleCollisionResponse {
    IPCR_AVERAGE_VELOCITY,
    IPCR_ANGLE_BASED_VELOCITY,
  };

  static PUParticle3DInterParticleCollider* create();

  void prepare() override {}
  void unPrepare() override {}
  void updatePUAffector(PUParticle3D* /*particle*/, float /*deltaTime*/) override {}
  void copyAttributesTo(PUAffector* affector) override;

  float getAdjustment() const { return _adjustment; }
  void setAdjustment(float adjustment) { _adjustment = adjustment; }
  InterParticleCollisionResponse getInterParticleCollisionResponse() const { return _collisionResponse; }
  void setInterParticleCollisionResponse(InterParticleCollisionResponse response) { _collisionResponse = response; }

 private:
  // Stored and copied only; nothing here reads it.
  float _adjustment = 1.0f;
  InterParticleCollisionResponse _collisionResponse = IPCR_AVERAGE_VELOCITY;
};

class PUBaseColliderTranslator : public PUScriptTranslator {
 public:
  bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

// Derives from PUScriptTranslator, not the base collider translator, which its method calls for
// shared settings.
class PUPlaneColliderTranslator : public PUScriptTranslator {
 public:
  bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

class PUBoxColliderTranslator : public PUScriptTranslator {
 public:
  bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

class PUSphereColliderTranslator : public PUScriptTranslator {
 public:
  bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

class PUInterParticleColliderTranslator : public PUScriptTranslator {
 public:
  bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

}  // namespace kite
