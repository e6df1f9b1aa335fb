// Parallax scrolling: each child is placed at the node's absolute position
// times its ratio plus its offset whenever that position changes.
#pragma once

#include <string>

#include "foundation/Vec2.h"
#include "foundation/Vector.h"
#include "nodes/Node.h"

namespace kite {

class PointObject : public Ref {
 public:
  static PointObject* create(const Vec2& ratio, const Vec2& offset);

  const Vec2& getRatio() const { return _ratio; }
  void setRatio(const Vec2& ratio) { _ratio = ratio; }
  const Vec2& getOffset() const { return _offset; }
  void setOffset(const Vec2& offset) { _offset = offset; }
  Node* getChild() const { return _child; }
  void setChild(Node* child) { _child = child; }

 private:
  Vec2 _ratio;
  Vec2 _offset;
  Node* _child = nullptr;  // not retained
};

class ParallaxNode : public Node {
 public:
  static ParallaxNode* create();

  ParallaxNode();
  ~ParallaxNode() override;

  using Node::addChild;
  void addChild(Node* child, int localZOrder, const Vec2& ratio, const Vec2& offset);
  // Do nothing (logged): a parallax child needs its ratio and offset.
  void addChild(Node* child, int localZOrder, int tag) override;
  void addChild(Node* child, int localZOrder, const std::string& name) override;
  void removeChild(Node* child, bool cleanup = true) override;
  void removeAllChildrenWithCleanup(bool cleanup) override;
  void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

  // The node's position plus its ancestors' (rotation and scale ignored).
  Vec2 absolutePosition();
  const Vector<PointObject*>& getParallaxArray() const { return _parallaxArray; }

 protected:
  Vector<PointObject*> _parallaxArray;
  Vec2 _lastPosition{-100, -100};
};

}  // namespace kite
