// A child of a 3D sprite that follows one bone: its transform to the sprite
// is the bone's world matrix times its own, recomputed on every visit.
#pragma once

#include "foundation/Mat4.h"
#include "nodes/Node.h"

namespace kite {

class Bone3D;

class AttachNode : public Node {
 public:
  // A null bone follows nothing (the bone part is the identity).
  static AttachNode* create(Bone3D* attachBone);

  void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
  using Node::visit;
  const Mat4& getNodeToParentTransform() const override;
  using Node::getNodeToParentTransform;
  // Node-to-world and world-to-node are the node's own: the chain of the
  // transforms above, and its inverse.

  Bone3D* getBone() const { return _attachBone; }

 protected:
  AttachNode() = default;
  ~AttachNode() override = default;

  Bone3D* _attachBone = nullptr;  // not retained: the sprite's skeleton keeps it
  mutable Mat4 _transformToParent;
};

}  // namespace kite
