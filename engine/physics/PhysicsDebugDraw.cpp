/*
 * Draws a world's shapes and joints into one draw node, which construct retains and adds to the
 * world's scene and the destructor takes out and releases. begin clears the node, so each round of
 * drawShape and drawJoint calls builds the picture anew. Circles become twelve-sided polygons,
 * segments become thick lines, and polygons use their world vertices. Joints become lines and dots
 * at their anchors.
 */
#include "physics/PhysicsDebugDraw.h"

#include <chipmunk/chipmunk.h>

#include <cmath>
#include <new>
#include <vector>

#include "foundation/Log.h"
#include "foundation/Types.h"
#include "nodes/DrawNode.h"
#include "nodes/Scene.h"
#include "physics/PhysicsAdapter.h"
#include "physics/PhysicsJoint.h"
#include "physics/PhysicsShape.h"
#include "physics/PhysicsWorld.h"

namespace kite {

namespace {

// Shapes get a translucent red fill with an opaque red outline; joints get blue lines and green
// anchor dots.
constexpr Color4F kDebugShapeFill(1.0f, 0.0f, 0.0f, 0.3f);
constexpr Color4F kDebugShapeOutline(1.0f, 0.0f, 0.0f, 1.0f);
constexpr Color4F kDebugJointLine(0.0f, 0.0f, 1.0f, 1.0f);
constexpr Color4F kDebugJointPoint(0.0f, 1.0f, 0.0f, 1.0f);
constexpr int kDebugCircleSegments = 12;
constexpr float kDebugDotRadius = 2.0f;

// Turns a point in the body's own frame into world coordinates, as an engine vector.
Vec2 debugWorldPoint(cpBody* body, cpVect local) { return PhysicsAdapter::toVec2(cpBodyLocalToWorld(body, local)); }

// A line between two anchors with a dot at each.
void debugDrawAnchors(DrawNode& node, const Vec2& a, const Vec2& b, bool line) {
  if (line) node.drawSegment(a, b, 1.0f, kDebugJointLine);
  node.drawDot(a, kDebugDotRadius, kDebugJointPoint);
  node.drawDot(b, kDebugDotRadius, kDebugJointPoint);
}

}  // namespace

PhysicsDebugDraw* PhysicsDebugDraw::construct(PhysicsWorld& world) {
  DrawNode* node = DrawNode::create();
  // The drawer is allocated only when the node was made, and either failure gives null after one
  // log line.
  auto* drawer = node ? new (std::nothrow) PhysicsDebugDraw(world) : nullptr;
  if (!drawer) {
    log("PhysicsDebugDraw: the draw node cannot be made; nothing is outlined");
    return nullptr;
  }
  node->retain();
  drawer->_drawNode = node;
  world.getScene().addChild(node);
  return drawer;
}

PhysicsDebugDraw::~PhysicsDebugDraw() {
  // A drawer whose node was never set has nothing to detach or release.
  if (!_drawNode) return;
  _drawNode->removeFromParent();
  _drawNode->release();
  _drawNode = nullptr;
}

bool PhysicsDebugDraw::begin() {
  _drawNode->clear();
  return true;
}

void PhysicsDebugDraw::drawShape(PhysicsShape& shape) {
  for (cpShape* s : shape.getShapes()) {
    switch (PhysicsAdapter::shapeKind(s)) {
      case PhysicsAdapter::ShapeKind::CIRCLE: {
        cpBody* body = cpShapeGetBody(s);
        const Vec2 centre = debugWorldPoint(body, cpCircleShapeGetOffset(s));
        const float radius = float(cpCircleShapeGetRadius(s));
        Vec2 points[kDebugCircleSegments];
        for (int i = 0; i < kDebugCircleSegments; ++i) {
          // The points are even steps of 2π/12, so they sit 30 degrees apart: point 3 lies at 90
          // degrees, straight above the centre at distance radius.
          const float angle = float(i) * 2.0f * float(M_PI) / kDebugCircleSegments;
          points[i] = Vec2(centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle));
        }
        _drawNode->drawPolygon(points, kDebugCircleSegments, kDebugShapeFill, 1.0f, kDebugShapeOutline);
        break;
      }
      case PhysicsAdapter::ShapeKind::SEGMENT: {
        Vec2 a, b;
        PhysicsAdapter::segmentWorldEnds(s, &a, &b);
        const float radius = float(cpSegmentShapeGetRadius(s));
        // A zero-radius segment would be drawn with no width, so it gets a one-unit line instead.
        _drawNode->drawSegment(a, b, radius == 0.0f ? 1.0f : radius, kDebugShapeOutline);
        break;
      }
      case PhysicsAdapter::ShapeKind::POLYGON: {
        const std::vector<Vec2> vertices = PhysicsAdapter::polygonWorldVertices(s);
        _drawNode->drawPolygon(vertices.data(), int(vertices.size()), kDebugShapeFill, 1.0f, kDebugShapeOutline);
        break;
      }
    }
  }
}

void PhysicsDebugDraw::drawJoint(PhysicsJoint& joint) {
  // The kinds drawn at their two anchors, with a line between them or not.
  struct AnchoredKind {
    cpBool (*is)(const cpConstraint*);
    cpVect (*anchorA)(const cpConstraint*);
    cpVect (*anchorB)(const cpConstraint*);
    bool line;
  };
  // The kinds are checked in order, and the first kind whose test matches the constraint draws it.
  // A constraint that is neither a groove nor a listed kind draws nothing.
  static const AnchoredKind kAnchored[] = {
      {cpConstraintIsPinJoint, cpPinJointGetAnchorA, cpPinJointGetAnchorB, true},
      {cpConstraintIsSlideJoint, cpSlideJointGetAnchorA, cpSlideJointGetAnchorB, true},
      {cpConstraintIsDampedSpring, cpDampedSpringGetAnchorA, cpDampedSpringGetAnchorB, true},
      {cpConstraintIsPivotJoint, cpPivotJointGetAnchorA, cpPivotJointGetAnchorB, false},
  };
  for (cpConstraint* c : joint.getConstraints()) {
    cpBody* a = cpConstraintGetBodyA(c);
    cpBody* b = cpConstraintGetBodyB(c);
    // A groove's slot lies on body A, so both of its ends are converted through A, while its
    // anchor sits on body B and is converted through B.
    if (cpConstraintIsGrooveJoint(c)) {
      _drawNode->drawSegment(debugWorldPoint(a, cpGrooveJointGetGrooveA(c)),
                             debugWorldPoint(a, cpGrooveJointGetGrooveB(c)), 1.0f, kDebugJointLine);
      _drawNode->drawDot(debugWorldPoint(b, cpGrooveJointGetAnchorB(c)), kDebugDotRadius, kDebugJointPoint);
      continue;
    }
    for (const AnchoredKind& kind : kAnchored) {
      if (!kind.is(c)) continue;
      debugDrawAnchors(*_drawNode, debugWorldPoint(a, kind.anchorA(c)), debugWorldPoint(b, kind.anchorB(c)),
                       kind.line);
      break;
    }
  }
}

}  // namespace kite
