/*
 * Keeps parallax children in step with the node's position. addChild pairs each child with a
 * PointObject that holds its ratio and offset. visit repositions every paired child whenever the
 * summed position of the node and its ancestors differs from the one seen at the last
 * repositioning. _parallaxArray tracks only the children added through the ratio overload, and
 * both removal methods drop the matching entries before the base removal runs.
 */
#include "particles-tilemaps/ParallaxNode.h"

#include <new>

#include "foundation/Log.h"
#include "foundation/Macros.h"

namespace kite {

PointObject* PointObject::create(const Vec2& ratio, const Vec2& offset) {
  auto* point = new (std::nothrow) PointObject();
  if (!point) return nullptr;
  point->_ratio = ratio;
  point->_offset = offset;
  point->autorelease();
  return point;
}

ParallaxNode* ParallaxNode::create() {
  auto* node = new (std::nothrow) ParallaxNode();
  if (node) node->autorelease();
  return node;
}

ParallaxNode::ParallaxNode() { _parallaxArray.reserve(5); }
ParallaxNode::~ParallaxNode() = default;

namespace {

// Child position for absolute position p is p times (ratio minus 1) plus offset, which cancels the
// node's own shift down to p times ratio. For example, p=(100,0) with ratio (0.5,1) and offset
// (10,0) gives (100*0.5-100+10, 0) = (-40, 0).
Vec2 placed(const Vec2& p, const PointObject* point) {
  return Vec2((p.x * point->getRatio().x - p.x) + point->getOffset().x,
              (p.y * point->getRatio().y - p.y) + point->getOffset().y);
}

}  // namespace

// The child is positioned from the current absolute position at once, so it is already correct
// before the first visit.
void ParallaxNode::addChild(Node* child, int localZOrder, const Vec2& ratio, const Vec2& offset) {
  if (!canAdopt(child)) return;
  PointObject* point = PointObject::create(ratio, offset);
  if (!point) return;
  point->setChild(child);
  _parallaxArray.pushBack(point);
  child->setPosition(placed(absolutePosition(), point));
  Node::addChild(child, localZOrder, child->getName());
}

void ParallaxNode::addChild(Node*, int, int) {
  log("ParallaxNode::addChild: a parallax child needs a ratio and an offset; not added");
}

void ParallaxNode::addChild(Node*, int, const std::string&) {
  log("ParallaxNode::addChild: a parallax child needs a ratio and an offset; not added");
}

// Only the first entry for the child is erased. The base removal runs even when no entry matched.
void ParallaxNode::removeChild(Node* child, bool cleanup) {
  for (ssize_t i = 0; i < _parallaxArray.size(); ++i) {
    if (_parallaxArray.at(i)->getChild() == child) {
      _parallaxArray.erase(i);
      break;
    }
  }
  Node::removeChild(child, cleanup);
}

void ParallaxNode::removeAllChildrenWithCleanup(bool cleanup) {
  _parallaxArray.clear();
  Node::removeAllChildrenWithCleanup(cleanup);
}

// A node with no parent returns its own position.
Vec2 ParallaxNode::absolutePosition() {
  Vec2 result = getPosition();
  for (Node* node = getParent(); node; node = node->getParent()) result += node->getPosition();
  return result;
}

// Positions are recomputed only when the absolute position changes, so a child moved by other code
// keeps that position until the node or an ancestor moves.
void ParallaxNode::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
  const Vec2 p = absolutePosition();
  if (!p.equals(_lastPosition)) {
    for (PointObject* point : _parallaxArray) {
      const Vec2 at = placed(p, point);
      point->getChild()->setPosition(at.x, at.y);
    }
    _lastPosition = p;
  }
  Node::visit(renderer, parentTransform, parentFlags);
}

}  // namespace kite
