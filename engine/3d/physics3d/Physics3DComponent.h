// Ties a node to a physics object of the 3D world: the node's transform is
// pushed into the object before each step, the object's pulled back after.
#pragma once

#include <string>

#include "foundation/Mat4.h"
#include "foundation/Quaternion.h"
#include "foundation/Vec3.h"
#include "nodes/Component.h"

namespace kite {

class Physics3DObject;
class Physics3DWorld;

class Physics3DComponent : public Component {
 public:
  enum class PhysicsSyncFlag { NONE = 0, NODE_TO_PHYSICS = 1, PHYSICS_TO_NODE = 2, NODE_AND_NODE = 3 };

  // The component of the object, named getPhysics3DComponentName(); the node
  // sits at the given offset from the object.
  static Physics3DComponent* create(Physics3DObject* object, const Vec3& translateInPhysics = Vec3::ZERO,
                                    const Quaternion& rotInPhysics = Quaternion::identity());
  static const std::string& getPhysics3DComponentName();

  ~Physics3DComponent() override;
  bool init() override;

  void setPhysics3DObject(Physics3DObject* object);
  Physics3DObject* getPhysics3DObject() const { return _physicsObject; }
  void setSyncFlag(PhysicsSyncFlag flag) { _syncFlags = flag; }
  PhysicsSyncFlag getSyncFlag() const { return _syncFlags; }
  // The node's place relative to the object.
  void setTransformInPhysics(const Vec3& translateInPhysics, const Quaternion& rotInPhysics);
  const Mat4& getOffset() const { return _offset; }
  const Mat4& getInverseOffset() const { return _inverseOffset; }

  void syncNodeToPhysics();
  void syncPhysicsToNode();
  void preSimulate();
  void postSimulate();

  // The component joins its scene's world with its node, and leaves with it.
  void onEnter() override;
  void onExit() override;

 private:
  Physics3DComponent() = default;

  Mat4 _inverseOffset;
  Mat4 _offset;
  Physics3DObject* _physicsObject = nullptr;  // retained
  PhysicsSyncFlag _syncFlags = PhysicsSyncFlag::NODE_AND_NODE;
  Physics3DWorld* _world = nullptr;  // the world listing this component, retained
};

}  // namespace kite
