#include "3d/AttachNode.h"

#include <new>

#include "3d/Skeleton3D.h"

namespace kite {

AttachNode* AttachNode::create(Bone3D* attachBone) {
  auto* node = new (std::nothrow) AttachNode();
  if (!node) return nullptr;
  node->_attachBone = attachBone;
  node->autorelease();
  return node;
}

void AttachNode::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t /*parentFlags*/) {
  // The bone may move every frame: the subtree's transforms are always redone.
  Node::visit(renderer, parentTransform, FLAGS_TRANSFORM_DIRTY | FLAGS_CONTENT_SIZE_DIRTY);
}

const Mat4& AttachNode::getNodeToParentTransform() const {
  const Mat4& own = Node::getNodeToParentTransform();
  _transformToParent = _attachBone ? _attachBone->getWorldMat() * own : own;
  return _transformToParent;
}

}  // namespace kite
