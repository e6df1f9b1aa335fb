// The outlines of a world's shapes and joints, drawn into a draw node that
// the drawer adds to the world's scene.
#pragma once

namespace kite {

class DrawNode;
class PhysicsJoint;
class PhysicsShape;
class PhysicsWorld;

class PhysicsDebugDraw {
 public:
  // Null (logged) when the draw node cannot be made.
  static PhysicsDebugDraw* construct(PhysicsWorld& world);

  // Clears the draw node.
  virtual bool begin();
  virtual void end() {}
  virtual void drawShape(PhysicsShape& shape);
  virtual void drawJoint(PhysicsJoint& joint);
  virtual void drawContact() {}
  // Takes the draw node out of the scene.
  virtual ~PhysicsDebugDraw();

  DrawNode* getDrawNode() const { return _drawNode; }

 protected:
  explicit PhysicsDebugDraw(PhysicsWorld& world) : _world(world) {}

  DrawNode* _drawNode = nullptr;  // retained, so a scene emptied by hand leaves it valid
  PhysicsWorld& _world;
};

}  // namespace kite
