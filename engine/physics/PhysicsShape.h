// The collision geometry of a body: circles, boxes, convex polygons and the
// static edge kinds, with their material, scale, sensor flag, masks and group.
#pragma once

#include <unordered_map>
#include <vector>

#include "foundation/Geometry.h"
#include "foundation/Ref.h"
#include "foundation/Vec2.h"

struct cpShape;
struct cpSpace;

namespace kite {

class PhysicsBody;

// Marks infinite mass and moment.
extern const float PHYSICS_INFINITY;

struct PhysicsMaterial {
  float density = 0.0f;
  float restitution = 0.0f;
  float friction = 0.0f;

  PhysicsMaterial() = default;
  PhysicsMaterial(float aDensity, float aRestitution, float aFriction)
      : density(aDensity), restitution(aRestitution), friction(aFriction) {}
};

extern const PhysicsMaterial PHYSICSSHAPE_MATERIAL_DEFAULT;

class PhysicsShape : public Ref {
 public:
  enum class Type { UNKNOWN, CIRCLE, BOX, POLYGON, EDGESEGMENT, EDGEBOX, EDGEPOLYGON, EDGECHAIN };

  ~PhysicsShape() override;

  virtual float calculateDefaultMoment() { return 0.0f; }
  virtual Vec2 getOffset() { return Vec2::ZERO; }
  virtual Vec2 getCenter() { return getOffset(); }
  virtual float calculateArea() { return 0.0f; }
  virtual void setScale(float scaleX, float scaleY);
  virtual void updateScale();

  PhysicsBody* getBody() const { return _body; }
  Type getType() const { return _type; }
  float getArea() const { return _area; }
  float getMass() const { return _mass; }
  float getMoment() const { return _moment; }
  const PhysicsMaterial& getMaterial() const { return _material; }
  float getDensity() const { return _material.density; }
  float getRestitution() const { return _material.restitution; }
  float getFriction() const { return _material.friction; }
  bool isSensor() const { return _sensor; }
  int getTag() const { return _tag; }
  void setTag(int tag) { _tag = tag; }
  int getCategoryBitmask() const { return _categoryBitmask; }
  void setCategoryBitmask(int bitmask) { _categoryBitmask = bitmask; }
  int getCollisionBitmask() const { return _collisionBitmask; }
  void setCollisionBitmask(int bitmask) { _collisionBitmask = bitmask; }
  int getContactTestBitmask() const { return _contactTestBitmask; }
  void setContactTestBitmask(int bitmask) { _contactTestBitmask = bitmask; }
  int getGroup() const { return _group; }

  void setMass(float mass);
  void setMoment(float moment);
  void setDensity(float density);
  void setRestitution(float restitution);
  void setFriction(float friction);
  void setMaterial(const PhysicsMaterial& material);
  void setSensor(bool sensor);
  void setGroup(int group);
  bool containsPoint(const Vec2& point) const;

  // Attaches to the body (detaching from the previous one) or, for null,
  // leaves the shape on the shared static body.
  void setBody(PhysicsBody* body);

  static void recenterPoints(Vec2* points, int count, const Vec2& center = Vec2::ZERO);
  static Vec2 getPolyonCenter(const Vec2* points, int count);

  // The library shapes, and the shape a library shape belongs to.
  const std::vector<cpShape*>& getShapes() const { return _cpShapes; }
  static PhysicsShape* getShape(const cpShape* shape);
  // Puts the library shapes on the library body and into the space the
  // shape's body asks for; waits until the space unlocks when it is locked.
  void settleLibraryShapes();

 protected:
  friend class PhysicsBody;
  PhysicsShape();
  void addShape(cpShape* shape);
  // Swaps the field's old share on the body for the new value (negatives ignored).
  void replaceOnBody(float* field, float value, void (PhysicsBody::*add)(float));
  // The common last step of every kind's init.
  bool finishInit(const PhysicsMaterial& material);
  // The scale factors a kind multiplies its unscaled geometry by; false when
  // a factor is zero or not finite (the library geometry then stays).
  bool scaleFactors(double* fx, double* fy) const;

  PhysicsBody* _body = nullptr;  // not retained
  std::vector<cpShape*> _cpShapes;
  Type _type = Type::UNKNOWN;
  float _area = 0.0f;
  float _mass = 0.0f;
  float _moment = 0.0f;
  bool _sensor = false;
  float _scaleX = 1.0f;
  float _scaleY = 1.0f;
  float _newScaleX = 1.0f;
  float _newScaleY = 1.0f;
  PhysicsMaterial _material;
  int _tag = 0;
  int _categoryBitmask = -1;
  int _collisionBitmask = -1;
  int _contactTestBitmask = 0;
  int _group = 0;

 private:
  static void settleAfterLock(cpSpace* space, void* key, void* data);
  static std::unordered_map<const cpShape*, PhysicsShape*> s_physicsShapeMap;
};

class PhysicsShapeCircle : public PhysicsShape {
 public:
  static PhysicsShapeCircle* create(float radius, const PhysicsMaterial& material = PHYSICSSHAPE_MATERIAL_DEFAULT,
                                    const Vec2& offset = Vec2::ZERO);
  static float calculateArea(float radius);
  static float calculateMoment(float mass, float radius, const Vec2& offset = Vec2::ZERO);

  float calculateDefaultMoment() override;
  float calculateArea() override;
  Vec2 getOffset() override;
  void updateScale() override;
  float getRadius() const;

 protected:
  bool init(float radius, const PhysicsMaterial& material, const Vec2& offset);
  float _unscaledRadius = 0.0f;
  Vec2 _unscaledOffset;
};

class PhysicsShapePolygon : public PhysicsShape {
 public:
  static PhysicsShapePolygon* create(const Vec2* points, int count,
                                     const PhysicsMaterial& material = PHYSICSSHAPE_MATERIAL_DEFAULT,
                                     const Vec2& offset = Vec2::ZERO);
  // Positive for either winding.
  static float calculateArea(const Vec2* points, int count);
  static float calculateMoment(float mass, const Vec2* points, int count, const Vec2& offset = Vec2::ZERO);

  float calculateDefaultMoment() override;
  float calculateArea() override;
  Vec2 getCenter() override;
  void updateScale() override;
  Vec2 getPoint(int i) const;
  void getPoints(Vec2* outPoints) const;
  int getPointsCount() const { return int(_points.size()); }

 protected:
  bool init(const Vec2* points, int count, const PhysicsMaterial& material, const Vec2& offset);
  // Writes the points to the library shape, wound as it needs them.
  void writeLibraryVertices();
  std::vector<Vec2> _unscaledPoints;  // in the given order, offset included
  std::vector<Vec2> _points;          // as scaled; a mirror reverses the order
};

class PhysicsShapeBox : public PhysicsShapePolygon {
 public:
  static PhysicsShapeBox* create(const Size& size, const PhysicsMaterial& material = PHYSICSSHAPE_MATERIAL_DEFAULT,
                                 const Vec2& offset = Vec2::ZERO);
  Vec2 getOffset() override { return getCenter(); }
  Size getSize() const;

 protected:
  bool init(const Size& size, const PhysicsMaterial& material, const Vec2& offset);
};

// The edge kinds: static segments of half-thickness border, infinite mass.
class PhysicsShapeEdges : public PhysicsShape {
 public:
  void updateScale() override;

 protected:
  bool initSegments(Type type, const std::vector<Vec2>& ends, bool closed, bool unitMaterial,
                    const PhysicsMaterial& material, float border);
  Vec2 centroidOf(const std::vector<Vec2>& points) const;
  Vec2 segmentA(size_t i) const;
  Vec2 segmentB(size_t i) const;
  std::vector<Vec2> _unscaledEnds;  // two per segment
};

class PhysicsShapeEdgeSegment : public PhysicsShapeEdges {
 public:
  static PhysicsShapeEdgeSegment* create(const Vec2& a, const Vec2& b,
                                         const PhysicsMaterial& material = PHYSICSSHAPE_MATERIAL_DEFAULT,
                                         float border = 1.0f);
  Vec2 getPointA() const;
  Vec2 getPointB() const;
  Vec2 getCenter() override;
};

class PhysicsShapeEdgePolygon : public PhysicsShapeEdges {
 public:
  static PhysicsShapeEdgePolygon* create(const Vec2* points, int count,
                                         const PhysicsMaterial& material = PHYSICSSHAPE_MATERIAL_DEFAULT,
                                         float border = 1.0f);
  Vec2 getCenter() override;
  void getPoints(Vec2* outPoints) const;
  int getPointsCount() const { return int(_cpShapes.size()); }

 protected:
  bool init(const Vec2* points, int count, const PhysicsMaterial& material, float border);
};

class PhysicsShapeEdgeBox : public PhysicsShapeEdgePolygon {
 public:
  static PhysicsShapeEdgeBox* create(const Size& size, const PhysicsMaterial& material = PHYSICSSHAPE_MATERIAL_DEFAULT,
                                     float border = 1.0f, const Vec2& offset = Vec2::ZERO);
  Vec2 getOffset() override { return getCenter(); }
};

class PhysicsShapeEdgeChain : public PhysicsShapeEdges {
 public:
  static PhysicsShapeEdgeChain* create(const Vec2* points, int count,
                                       const PhysicsMaterial& material = PHYSICSSHAPE_MATERIAL_DEFAULT,
                                       float border = 1.0f);
  Vec2 getCenter() override;
  void getPoints(Vec2* outPoints) const;
  int getPointsCount() const { return int(_cpShapes.size()) + 1; }
};

}  // namespace kite
