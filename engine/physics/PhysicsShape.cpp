/*
 * Builds and keeps the Chipmunk shapes behind each PhysicsShape kind. Each create allocates, runs
 * the kind's init, and returns an autoreleased shape, or deletes it on failure. Each init checks
 * its input, makes library shapes on the shared static body, registers them through addShape,
 * works out area, mass and moment, then applies the material. A static map from library shape to
 * owner lets code holding a cpShape find its PhysicsShape. Scale changes rebuild the library
 * geometry from kept unscaled data. setBody moves the library shapes between bodies and spaces,
 * waiting for a post-step callback while a space is locked.
 */
#include "physics/PhysicsShape.h"

#include <chipmunk/chipmunk_unsafe.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <new>

#include "foundation/KeepAlive.h"
#include "foundation/Log.h"
#include "physics/PhysicsAdapter.h"
#include "physics/PhysicsBody.h"

namespace kite {

// Compared by equality: a density equal to it gives infinite mass, and an infinite mass gives an
// infinite moment.
const float PHYSICS_INFINITY = std::numeric_limits<float>::infinity();
// All zeros, so a shape made with it gets mass 0 (area times density 0) and no restitution or
// friction.
const PhysicsMaterial PHYSICSSHAPE_MATERIAL_DEFAULT(0.0f, 0.0f, 0.0f);

// Filled by addShape and cleared per library shape in the destructor. It lets code holding only a
// cpShape find its owner through getShape.
std::unordered_map<const cpShape*, PhysicsShape*> PhysicsShape::s_physicsShapeMap;

// ---------------------------------------------------------------- base

PhysicsShape::PhysicsShape() { PhysicsAdapter::sharedStaticBody(); }

// Each library shape first leaves the lookup map, then leaves its space if that space is unlocked,
// then is freed. The library does not allow removing a shape from a locked space.
PhysicsShape::~PhysicsShape() {
  for (cpShape* shape : _cpShapes) {
    s_physicsShapeMap.erase(shape);
    if (cpSpace* space = cpShapeGetSpace(shape))
      if (!cpSpaceIsLocked(space)) cpSpaceRemoveShape(space, shape);
    cpShapeFree(shape);
  }
}

// Null for a library shape that was never registered or whose owner is destroyed.
PhysicsShape* PhysicsShape::getShape(const cpShape* shape) {
  auto it = s_physicsShapeMap.find(shape);
  return it == s_physicsShapeMap.end() ? nullptr : it->second;
}

// Null is ignored. The filter group is copied from _group, so shapes added after setGroup share
// it. The bounds are cached at once so they are valid before the shape is first stepped.
void PhysicsShape::addShape(cpShape* shape) {
  if (!shape) return;
  cpShapeFilter filter = cpShapeGetFilter(shape);
  filter.group = cpGroup(intptr_t(_group));
  cpShapeSetFilter(shape, filter);
  cpShapeCacheBB(shape);
  _cpShapes.push_back(shape);
  s_physicsShapeMap[shape] = this;
}

// Runs the material through the checking setters. During init _body is still null, so only fields
// and library shapes change. Always returns true, so a refused coefficient is logged but does not
// fail init.
bool PhysicsShape::finishInit(const PhysicsMaterial& material) {
  setMaterial(material);
  return true;
}

// Example: mass 2 already counted on the body, then setMass(5). The body gets addMass(-2), then
// addMass(5), and the field becomes 5. Without a body only the field changes; a negative value
// changes nothing.
void PhysicsShape::replaceOnBody(float* field, float value, void (PhysicsBody::*add)(float)) {
  if (value < 0) return;
  if (_body) {
    (_body->*add)(-*field);
    (_body->*add)(value);
  }
  *field = value;
}

void PhysicsShape::setMass(float mass) { replaceOnBody(&_mass, mass, &PhysicsBody::addMass); }

void PhysicsShape::setMoment(float moment) { replaceOnBody(&_moment, moment, &PhysicsBody::addMoment); }

// A negative density is ignored. Otherwise mass follows area: a circle of area 3.14 at density 2
// gets mass 6.28. Edges keep area 0, so a finite density leaves their infinite mass alone.
void PhysicsShape::setDensity(float density) {
  if (density < 0) return;
  _material.density = density;
  if (density == PHYSICS_INFINITY)
    setMass(PHYSICS_INFINITY);
  else if (_area > 0)
    setMass(_area * density);
}

namespace {

// The physics library ends the process on a negative friction or elasticity.
bool refusedCoefficient(const char* what, float value) {
  // NaN also fails this comparison, so it is logged and refused like a negative.
  if (value >= 0) return false;
  log("PhysicsShape: a %s of %g is refused (it must be 0 or more)", what, double(value));
  return true;
}

}  // namespace

// Stored in the material and written as the library's elasticity on every library shape.
void PhysicsShape::setRestitution(float restitution) {
  if (refusedCoefficient("restitution", restitution)) return;
  _material.restitution = restitution;
  for (cpShape* shape : _cpShapes) cpShapeSetElasticity(shape, restitution);
}

void PhysicsShape::setFriction(float friction) {
  if (refusedCoefficient("friction", friction)) return;
  _material.friction = friction;
  for (cpShape* shape : _cpShapes) cpShapeSetFriction(shape, friction);  // wakes the body
}

// Each value is checked on its own, so one refused value leaves the others applied.
void PhysicsShape::setMaterial(const PhysicsMaterial& material) {
  setDensity(material.density);
  setRestitution(material.restitution);
  setFriction(material.friction);
}

void PhysicsShape::setSensor(bool sensor) {
  if (sensor == _sensor) return;
  for (cpShape* shape : _cpShapes) cpShapeSetSensor(shape, sensor);
  _sensor = sensor;
}

// Only a negative group is written to the existing library shapes now. Zero or a positive group is
// only stored, and reaches library shapes through addShape when they are added later.
void PhysicsShape::setGroup(int group) {
  if (group < 0) {
    for (cpShape* shape : _cpShapes) {
      cpShapeFilter filter = cpShapeGetFilter(shape);
      filter.group = cpGroup(intptr_t(group));
      cpShapeSetFilter(shape, filter);
    }
  }
  _group = group;
}

bool PhysicsShape::containsPoint(const Vec2& point) const {
  // A non-finite point, or a shape with no library shapes, gives false.
  if (!PhysicsAdapter::isFinite(point)) return false;
  for (cpShape* shape : _cpShapes) {
    cpShapeCacheBB(shape);  // the world geometry as the body stands now
    // The query returns a signed distance, negative inside and 0 on the edge, so boundary points
    // count as contained. One matching library shape is enough.
    if (cpShapePointQuery(shape, PhysicsAdapter::toCp(point), nullptr) <= 0) return true;
  }
  return false;
}

void PhysicsShape::setScale(float scaleX, float scaleY) {
  // Non-finite factors are logged and ignored, and an unchanged scale does nothing. A circle
  // ignores unequal factors without a log, since it can only scale uniformly.
  if (!PhysicsAdapter::isFinite(scaleX) || !PhysicsAdapter::isFinite(scaleY)) {
    log("PhysicsShape: a scale of (%g, %g) is not finite", double(scaleX), double(scaleY));
    return;
  }
  if (scaleX == _scaleX && scaleY == _scaleY) return;
  if (_type == Type::CIRCLE && scaleX != scaleY) return;
  _newScaleX = scaleX;
  _newScaleY = scaleY;
  updateScale();
}

// Kinds rewrite their library geometry first, then call this to commit the scale and recache the
// bounds.
void PhysicsShape::updateScale() {
  _scaleX = _newScaleX;
  _scaleY = _newScaleY;
  for (cpShape* shape : _cpShapes) cpShapeCacheBB(shape);
}

// Both factors are written even when false is returned; the kinds use them only on true.
bool PhysicsShape::scaleFactors(double* fx, double* fy) const {
  *fx = _newScaleX;
  *fy = _newScaleY;
  return _newScaleX != 0 && _newScaleY != 0;
}

// The same non-null body does nothing. Null is still settled, so the shapes go back to the shared
// static body and out of any space.
void PhysicsShape::setBody(PhysicsBody* body) {
  if (body && body == _body) return;
  if (_body && _body != body) {
    KeepAlive hold(this);  // the old body's release must not drop the last reference
    _body->removeShape(this, true);
    _body = body;
    settleLibraryShapes();
    return;
  }
  _body = body;
  settleLibraryShapes();
}

// Works in two passes. The first only checks: if any library shape would leave or enter a locked
// space, the shape retains itself, asks for settleAfterLock after the step, and returns with no
// library shape moved. The second pass removes, rebinds and adds.
void PhysicsShape::settleLibraryShapes() {
  // No body means the shared static body and no space.
  cpBody* wantBody = _body ? _body->getCPBody() : PhysicsAdapter::sharedStaticBody();
  cpSpace* wantSpace = _body ? _body->getLibrarySpace() : nullptr;
  // Nothing moves while a space it touches is locked: the whole shape waits.
  for (cpShape* shape : _cpShapes) {
    cpSpace* current = cpShapeGetSpace(shape);
    bool rebind = cpShapeGetBody(shape) != wantBody;
    bool remove = current && (current != wantSpace || rebind);
    bool add = wantSpace && (current != wantSpace || rebind);
    cpSpace* locked = nullptr;
    if (remove && cpSpaceIsLocked(current)) locked = current;
    if (!locked && add && cpSpaceIsLocked(wantSpace)) locked = wantSpace;
    if (locked) {
      retain();
      // Keyed by this shape. The library refuses a second callback with the same key and returns
      // false, so the extra retain is dropped and at most one settle stays pending per locked
      // space.
      if (!cpSpaceAddPostStepCallback(locked, &PhysicsShape::settleAfterLock, this, this)) release();
      return;
    }
  }
  for (cpShape* shape : _cpShapes) {
    cpSpace* current = cpShapeGetSpace(shape);
    bool rebind = cpShapeGetBody(shape) != wantBody;
    // A shape must leave its space before its body changes, so a rebind removes it even from the
    // right space. Example: moving from body B1 to B2 in the same space removes the shape, rebinds
    // it and adds it back.
    if (current && (current != wantSpace || rebind)) {
      cpSpaceRemoveShape(current, shape);
      current = nullptr;
    }
    if (rebind) {
      cpShapeSetBody(shape, wantBody);
      cpShapeCacheBB(shape);
    }
    if (wantSpace && !current) cpSpaceAddShape(wantSpace, shape);
  }
}

// Runs after the step with whatever body the shape has by then, and drops the retain taken when
// the callback was registered.
void PhysicsShape::settleAfterLock(cpSpace* /*space*/, void* /*key*/, void* data) {
  auto* shape = static_cast<PhysicsShape*>(data);
  shape->settleLibraryShapes();
  shape->release();
}

// Example: (0,0),(2,0),(2,2),(0,2) have centroid (1,1) and become (-1,-1),(1,-1),(1,1),(-1,1),
// then are shifted by center. Null points, or a count of zero or less, leave everything as is.
void PhysicsShape::recenterPoints(Vec2* points, int count, const Vec2& center) {
  if (!points || count <= 0) return;
  Vec2 centroid = PhysicsAdapter::centroid(points, count);
  for (int i = 0; i < count; ++i) points[i] = points[i] - centroid;
  if (center != Vec2::ZERO)
    for (int i = 0; i < count; ++i) points[i] = points[i] + center;
}

// The same centroid recenterPoints uses, without moving the points.
Vec2 PhysicsShape::getPolyonCenter(const Vec2* points, int count) { return PhysicsAdapter::centroid(points, count); }

// -------------------------------------------------------------- circle

PhysicsShapeCircle* PhysicsShapeCircle::create(float radius, const PhysicsMaterial& material, const Vec2& offset) {
  // Every create follows this pattern. A failed allocation or init gives null and deletes the
  // half-made shape, whose destructor frees any library shapes already added. Success returns an
  // autoreleased shape.
  auto* shape = new (std::nothrow) PhysicsShapeCircle();
  if (shape && shape->init(radius, material, offset)) {
    shape->autorelease();
    return shape;
  }
  delete shape;
  return nullptr;
}

bool PhysicsShapeCircle::init(float radius, const PhysicsMaterial& material, const Vec2& offset) {
  // A radius of 0 is allowed. A negative or NaN radius, or a non-finite offset, is logged and
  // refused.
  if (!PhysicsAdapter::isFinite(radius) || radius < 0 || !PhysicsAdapter::isFinite(offset)) {
    log("PhysicsShapeCircle: radius %g at (%g, %g) is refused", double(radius), double(offset.x), double(offset.y));
    return false;
  }
  _type = Type::CIRCLE;
  _unscaledRadius = radius;
  _unscaledOffset = offset;
  cpShape* shape = cpCircleShapeNew(PhysicsAdapter::sharedStaticBody(), radius, PhysicsAdapter::toCp(offset));
  if (!shape) return false;
  // The library shape must exist before calculateArea, since getRadius reads it. _mass must be set
  // before calculateDefaultMoment, which uses it.
  addShape(shape);
  _area = calculateArea();
  _mass = material.density == PHYSICS_INFINITY ? PHYSICS_INFINITY : _area * material.density;
  _moment = calculateDefaultMoment();
  return finishInit(material);
}

// Example: radius 2 gives about 12.566.
float PhysicsShapeCircle::calculateArea(float radius) { return float(M_PI * double(radius) * double(radius)); }

// Treated as a solid disc (inner radius 0) moved by offset. Example: mass 1, radius 2 and no
// offset give 1 × 4 / 2 = 2.
float PhysicsShapeCircle::calculateMoment(float mass, float radius, const Vec2& offset) {
  if (mass == PHYSICS_INFINITY) return PHYSICS_INFINITY;
  return float(cpMomentForCircle(mass, 0, radius, PhysicsAdapter::toCp(offset)));
}

float PhysicsShapeCircle::calculateArea() { return calculateArea(getRadius()); }

float PhysicsShapeCircle::calculateDefaultMoment() { return calculateMoment(_mass, getRadius(), getOffset()); }

// Reads the library shape, so the value includes the current scale.
Vec2 PhysicsShapeCircle::getOffset() { return PhysicsAdapter::toVec2(cpCircleShapeGetOffset(_cpShapes.front())); }

float PhysicsShapeCircle::getRadius() const { return float(cpCircleShapeGetRadius(_cpShapes.front())); }

// setScale only lets equal factors through, so one factor serves. Its absolute value keeps the
// radius positive under a mirror. Example: radius 3, offset (1,0) and scale -2 give radius 6 and
// offset (2,0).
void PhysicsShapeCircle::updateScale() {
  double fx, fy;
  if (scaleFactors(&fx, &fy)) {
    double f = std::fabs(fx);
    cpShape* shape = _cpShapes.front();
    cpCircleShapeSetRadius(shape, _unscaledRadius * f);
    cpCircleShapeSetOffset(shape, cpvmult(PhysicsAdapter::toCp(_unscaledOffset), f));
  }
  PhysicsShape::updateScale();
}

// ------------------------------------------------------------- polygon

PhysicsShapePolygon* PhysicsShapePolygon::create(const Vec2* points, int count, const PhysicsMaterial& material,
                                                 const Vec2& offset) {
  auto* shape = new (std::nothrow) PhysicsShapePolygon();
  if (shape && shape->init(points, count, material, offset)) {
    shape->autorelease();
    return shape;
  }
  delete shape;
  return nullptr;
}

bool PhysicsShapePolygon::init(const Vec2* points, int count, const PhysicsMaterial& material, const Vec2& offset) {
  if (!PhysicsAdapter::isConvexPolygon(points, count) || !PhysicsAdapter::isFinite(offset)) {
    log("PhysicsShapePolygon: %d points are not a finite convex polygon", count);
    return false;
  }
  // The type is set only while still UNKNOWN, so a box keeps BOX. The offset is built into the
  // unscaled points.
  if (_type == Type::UNKNOWN) _type = Type::POLYGON;
  _unscaledPoints.clear();
  for (int i = 0; i < count; ++i) _unscaledPoints.push_back(points[i] + offset);
  _points = _unscaledPoints;
  std::vector<cpVect> verts = PhysicsAdapter::counterClockwise(_points);
  // The raw constructor with radius 0 takes the vertices as given, so they are wound
  // counterclockwise first.
  cpShape* shape = cpPolyShapeNewRaw(PhysicsAdapter::sharedStaticBody(), count, verts.data(), 0.0);
  if (!shape) return false;
  addShape(shape);
  _area = calculateArea();
  _mass = material.density == PHYSICS_INFINITY ? PHYSICS_INFINITY : _area * material.density;
  _moment = calculateDefaultMoment();
  return finishInit(material);
}

// Example: the square (0,0),(2,0),(2,2),(0,2) has a doubled signed area of ±8, so its area is 4.
// Null points or fewer than three points give 0.
float PhysicsShapePolygon::calculateArea(const Vec2* points, int count) {
  if (!points || count < 3) return 0.0f;
  return float(std::fabs(PhysicsAdapter::signedArea2(points, count)) * 0.5);
}

float PhysicsShapePolygon::calculateMoment(float mass, const Vec2* points, int count, const Vec2& offset) {
  if (mass == PHYSICS_INFINITY) return PHYSICS_INFINITY;
  if (!points || count < 3) return 0.0f;
  std::vector<Vec2> pts(points, points + count);
  // Rewound because the library's moment formula assumes counterclockwise vertices.
  std::vector<cpVect> verts = PhysicsAdapter::counterClockwise(pts);
  return float(cpMomentForPoly(mass, count, verts.data(), PhysicsAdapter::toCp(offset), 0.0));
}

float PhysicsShapePolygon::calculateArea() { return calculateArea(_points.data(), int(_points.size())); }

float PhysicsShapePolygon::calculateDefaultMoment() {
  // The points already include the offset, so none is added here.
  return calculateMoment(_mass, _points.data(), int(_points.size()), Vec2::ZERO);
}

Vec2 PhysicsShapePolygon::getCenter() { return PhysicsAdapter::centroid(_points.data(), int(_points.size())); }

Vec2 PhysicsShapePolygon::getPoint(int i) const {
  // An out-of-range index gives the zero vector instead of failing.
  if (i < 0 || i >= int(_points.size())) return Vec2::ZERO;
  return _points[size_t(i)];
}

void PhysicsShapePolygon::getPoints(Vec2* outPoints) const {
  // The caller must provide getPointsCount() slots.
  if (outPoints) std::copy(_points.begin(), _points.end(), outPoints);
}

void PhysicsShapePolygon::writeLibraryVertices() {
  std::vector<cpVect> verts = PhysicsAdapter::counterClockwise(_points);
  // Uses the unsafe API, which changes the geometry in place without touching mass or moment.
  cpPolyShapeSetVertsRaw(_cpShapes.front(), int(verts.size()), verts.data());
}

void PhysicsShapePolygon::updateScale() {
  double fx, fy;
  if (scaleFactors(&fx, &fy)) {
    const size_t n = _unscaledPoints.size();
    for (size_t i = 0; i < n; ++i)
      _points[i] = Vec2(float(_unscaledPoints[i].x * fx), float(_unscaledPoints[i].y * fy));
    // A single negative factor mirrors the polygon and flips its winding, and reversing the points
    // undoes that flip. Example: scale (-1,1) reverses the points; scale (-1,-1) does not.
    if (fx * fy < 0) std::reverse(_points.begin(), _points.end());
    writeLibraryVertices();
  }
  PhysicsShape::updateScale();
}

PhysicsShapeBox* PhysicsShapeBox::create(const Size& size, const PhysicsMaterial& material, const Vec2& offset) {
  auto* shape = new (std::nothrow) PhysicsShapeBox();
  if (shape && shape->init(size, material, offset)) {
    shape->autorelease();
    return shape;
  }
  delete shape;
  return nullptr;
}

bool PhysicsShapeBox::init(const Size& size, const PhysicsMaterial& material, const Vec2& offset) {
  _type = Type::BOX;
  const float w = size.width / 2, h = size.height / 2;
  // The corners run clockwise from the bottom left; polygon init rewinds them for the library.
  // Example: size 4×2 gives w 2 and h 1.
  const Vec2 corners[4] = {Vec2(-w, -h), Vec2(-w, h), Vec2(w, h), Vec2(w, -h)};
  return PhysicsShapePolygon::init(corners, 4, material, offset);
}

Size PhysicsShapeBox::getSize() const {
  // Relies on the corner order: points 1 and 2 span the top edge, points 0 and 1 the left edge.
  // Example: a 4×2 box gives distances 4 and 2. After a mirror reverses the points, these two
  // pairs still measure a width and a height.
  return Size(_points[1].distance(_points[2]), _points[0].distance(_points[1]));
}

// --------------------------------------------------------------- edges

bool PhysicsShapeEdges::initSegments(Type type, const std::vector<Vec2>& points, bool closed, bool unitMaterial,
                                     const PhysicsMaterial& material, float border) {
  _type = type;
  // A negative or non-finite border, or any non-finite point, is refused. If a failure comes after
  // some segments were made, they stay in _cpShapes and create's delete frees them.
  if (!PhysicsAdapter::isFinite(border) || border < 0) {
    log("PhysicsShape: an edge border of %g is refused", double(border));
    return false;
  }
  for (const Vec2& p : points)
    if (!PhysicsAdapter::isFinite(p)) {
      log("PhysicsShape: an edge point is not finite");
      return false;
    }
  const size_t n = points.size();
  // Closed: one segment per point, the last one wrapping to the first, so 4 points give 4
  // segments. Open: one fewer, so 4 points give 3. Fewer than two points give no segments and
  // still succeed.
  const size_t segments = closed ? (n >= 2 ? n : 0) : (n >= 2 ? n - 1 : 0);
  for (size_t i = 0; i < segments; ++i) {
    const Vec2& a = points[i];
    const Vec2& b = points[(i + 1) % n];
    cpShape* shape =
        cpSegmentShapeNew(PhysicsAdapter::sharedStaticBody(), PhysicsAdapter::toCp(a), PhysicsAdapter::toCp(b), border);
    if (!shape) return false;
    if (unitMaterial) {
      cpShapeSetElasticity(shape, 1.0);
      cpShapeSetFriction(shape, 1.0);
    }
    addShape(shape);
    _unscaledEnds.push_back(a);
    _unscaledEnds.push_back(b);
  }
  // Edges start with infinite mass and moment. Their area stays 0, so setDensity leaves this
  // unchanged unless it is given infinity.
  _mass = PHYSICS_INFINITY;
  _moment = PHYSICS_INFINITY;
  return finishInit(material);
}

// In the library body's local coordinates, including the current scale.
Vec2 PhysicsShapeEdges::segmentA(size_t i) const { return PhysicsAdapter::toVec2(cpSegmentShapeGetA(_cpShapes[i])); }

Vec2 PhysicsShapeEdges::segmentB(size_t i) const { return PhysicsAdapter::toVec2(cpSegmentShapeGetB(_cpShapes[i])); }

Vec2 PhysicsShapeEdges::centroidOf(const std::vector<Vec2>& points) const {
  return PhysicsAdapter::centroid(points.data(), int(points.size()));
}

void PhysicsShapeEdges::updateScale() {
  double fx, fy;
  if (scaleFactors(&fx, &fy)) {
    // Only the endpoints are scaled, each from its kept unscaled pair at 2i and 2i+1; the border
    // stays as it is.
    for (size_t i = 0; i < _cpShapes.size(); ++i) {
      const Vec2& a = _unscaledEnds[2 * i];
      const Vec2& b = _unscaledEnds[2 * i + 1];
      cpSegmentShapeSetEndpoints(_cpShapes[i], cpv(a.x * fx, a.y * fy), cpv(b.x * fx, b.y * fy));
    }
  }
  PhysicsShape::updateScale();
}

PhysicsShapeEdgeSegment* PhysicsShapeEdgeSegment::create(const Vec2& a, const Vec2& b,
                                                         const PhysicsMaterial& material, float border) {
  auto* shape = new (std::nothrow) PhysicsShapeEdgeSegment();
  if (shape && shape->initSegments(Type::EDGESEGMENT, {a, b}, false, false, material, border)) {
    shape->autorelease();
    return shape;
  }
  delete shape;
  return nullptr;
}

Vec2 PhysicsShapeEdgeSegment::getPointA() const {
  cpShape* shape = _cpShapes.front();
  // Converted through the library body the shape is on, so the result is in world coordinates.
  return PhysicsAdapter::toVec2(cpBodyLocalToWorld(cpShapeGetBody(shape), cpSegmentShapeGetA(shape)));
}

Vec2 PhysicsShapeEdgeSegment::getPointB() const {
  cpShape* shape = _cpShapes.front();
  return PhysicsAdapter::toVec2(cpBodyLocalToWorld(cpShapeGetBody(shape), cpSegmentShapeGetB(shape)));
}

// The midpoint in local coordinates. Example: ends (0,0) and (4,2) give (2,1).
Vec2 PhysicsShapeEdgeSegment::getCenter() { return (segmentA(0) + segmentB(0)) * 0.5f; }

PhysicsShapeEdgePolygon* PhysicsShapeEdgePolygon::create(const Vec2* points, int count,
                                                         const PhysicsMaterial& material, float border) {
  auto* shape = new (std::nothrow) PhysicsShapeEdgePolygon();
  if (shape && shape->init(points, count, material, border)) {
    shape->autorelease();
    return shape;
  }
  delete shape;
  return nullptr;
}

bool PhysicsShapeEdgePolygon::init(const Vec2* points, int count, const PhysicsMaterial& material, float border) {
  // A null array or a negative count becomes zero points, which makes no segments.
  if (!points || count < 0) count = 0;
  std::vector<Vec2> pts(points, points + count);
  // A kind that has already set its type, such as the edge box, keeps it.
  return initSegments(_type == Type::UNKNOWN ? Type::EDGEPOLYGON : _type, pts, true, true, material, border);
}

Vec2 PhysicsShapeEdgePolygon::getCenter() {
  // A closed polygon has one corner per segment: each segment's start.
  std::vector<Vec2> points(_cpShapes.size());
  getPoints(points.data());
  return centroidOf(points);
}

void PhysicsShapeEdgePolygon::getPoints(Vec2* outPoints) const {
  if (!outPoints) return;
  for (size_t i = 0; i < _cpShapes.size(); ++i) outPoints[i] = segmentA(i);
}

PhysicsShapeEdgeBox* PhysicsShapeEdgeBox::create(const Size& size, const PhysicsMaterial& material, float border,
                                                 const Vec2& offset) {
  auto* shape = new (std::nothrow) PhysicsShapeEdgeBox();
  if (!shape) return nullptr;
  shape->_type = Type::EDGEBOX;
  const float w = size.width / 2, h = size.height / 2;
  // Counterclockwise around the offset, which is built into the corners. Example: size 4×2 at
  // offset (1,1) gives (-1,0),(3,0),(3,2),(-1,2).
  const Vec2 corners[4] = {offset + Vec2(-w, -h), offset + Vec2(w, -h), offset + Vec2(w, h), offset + Vec2(-w, h)};
  if (shape->init(corners, 4, material, border)) {
    shape->autorelease();
    return shape;
  }
  delete shape;
  return nullptr;
}

PhysicsShapeEdgeChain* PhysicsShapeEdgeChain::create(const Vec2* points, int count,
                                                     const PhysicsMaterial& material, float border) {
  auto* shape = new (std::nothrow) PhysicsShapeEdgeChain();
  if (!points || count < 0) count = 0;
  std::vector<Vec2> pts(points, points + count);
  if (shape && shape->initSegments(Type::EDGECHAIN, pts, false, true, material, border)) {
    shape->autorelease();
    return shape;
  }
  delete shape;
  return nullptr;
}

Vec2 PhysicsShapeEdgeChain::getCenter() {
  // An open chain of n segments has n+1 points.
  std::vector<Vec2> points(_cpShapes.empty() ? 0 : _cpShapes.size() + 1);
  getPoints(points.data());
  return centroidOf(points);
}

void PhysicsShapeEdgeChain::getPoints(Vec2* outPoints) const {
  if (!outPoints || _cpShapes.empty()) return;
  for (size_t i = 0; i < _cpShapes.size(); ++i) outPoints[i] = segmentA(i);
  // The last point is the end of the last segment, the only end that is not also a start.
  outPoints[_cpShapes.size()] = segmentB(_cpShapes.size() - 1);
}

}  // namespace kite
