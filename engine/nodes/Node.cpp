/*
 * Implements the scene-graph node: local geometry, an ordered list of children, lifecycle events
 * that cascade down the tree, the per-frame visit and draw, and forwarding of actions, schedules
 * and event listeners to managers taken from the director at construction. Geometry setters only
 * store values and raise transform flags. getNodeToParentTransform rebuilds the local matrix
 * lazily, and processParentFlags multiplies it by the parent's during the visit. Children are
 * sorted by local z, with ties broken by a global arrival stamp, and only before a visit that
 * finds the list marked dirty. Removal and lifecycle walks iterate over copies and hold nodes with
 * KeepAlive, because the handlers they call may change the tree or let go of the last reference.
 */
#include "nodes/Node.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "app/Director.h"
#include "foundation/EventDispatcher.h"
#include "foundation/FloatLanes.h"
#include "foundation/KeepAlive.h"
#include "foundation/Log.h"
#include "foundation/Scheduler.h"
#include "foundation/ScriptSupport.h"
#include "foundation/Touch.h"
#include "nodes/ActionManager.h"
#include "nodes/Camera.h"
#include "nodes/Component.h"
#include "nodes/NamePattern.h"
#include "nodes/NodeEventTree.h"
#include "nodes/NodeUtils.h"
#include "nodes/PhysicsHooks.h"
#include "nodes/ProtectedNode.h"
#include "nodes/Scene.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/Material.h"
#include "renderer/Renderer.h"

namespace kite {

namespace {
constexpr float kDegToRad = 0.01745329238f;
constexpr float kRadToDeg = 57.29578f;
// Passed as the repeat count by the schedule overloads that take none.
constexpr unsigned int kRepeatForever = 4294967294u;

// The hash is cached in _hashOfName, so getChildByName compares full strings only when the hashes
// agree.
size_t hashName(const std::string& name) { return std::hash<std::string>()(name); }
}  // namespace

// Increases on every add and every reorder, so among children with equal z the one stamped later
// sorts later.
int Node::s_globalOrderOfArrival = 1;

// Orders by local z first, then by arrival. For two children at z 0 with arrivals 5 and 3, the one
// with 3 comes first.
bool nodeComparisonLess(Node* n1, Node* n2) {
  return n1->getLocalZOrder() < n2->getLocalZOrder() ||
         (n1->getLocalZOrder() == n2->getLocalZOrder() && n1->getOrderOfArrival() < n2->getOrderOfArrival());
}

Node::Node() {
  // A function-local static, so the comma expression installs both hooks once, on the first Node
  // constructed.
  static const bool hooksInstalled = (EventDispatcher::setNodeTree(nodeEventTree()),
                                      Material::setTargetProgramStateReader(
                                          [](const Node* node) { return node->getGLProgramState(); }),
                                      true);
  (void)hooksInstalled;
  // The three managers are retained here and released in the destructor, after the node's entries
  // in them have been removed.
  _director = Director::getInstance();
  _actionManager = _director->getActionManager();
  KT_SAFE_RETAIN(_actionManager);
  _scheduler = _director->getScheduler();
  KT_SAFE_RETAIN(_scheduler);
  _eventDispatcher = _director->getEventDispatcher();
  KT_SAFE_RETAIN(_eventDispatcher);
  // The script type is read once, at construction; onEnter, onExit and cleanup consult it later.
  if (auto* engine = ScriptEngineManager::getInstance()->getScriptEngine()) _scriptType = engine->getScriptType();
}

Node* Node::create() {
  // A node whose init fails is deleted at once; a successful one is handed to autorelease.
  auto* node = new (std::nothrow) Node();
  if (node && node->init()) {
    node->autorelease();
    return node;
  }
  delete node;
  return nullptr;
}

Node::~Node() {
  // The weak handle is expired first, so nothing reaches this node through it while the teardown
  // below runs.
  expireWeakHandle();
  if (_physicsBody) {
    PhysicsHooks* hooks = PhysicsHooks::get();
    hooks->removeBodyFromWorld(_physicsBody);
    hooks->setBodyNode(_physicsBody, nullptr);
    hooks->releaseBody(_physicsBody);
    _physicsBody = nullptr;
  }
  if (_updateScriptHandler) {
    if (auto* engine = ScriptEngineManager::getInstance()->getScriptEngine())
      engine->removeScriptHandler(_updateScriptHandler);
  }
  KT_SAFE_RELEASE_NULL(_userObject);
  setGLProgramState(nullptr);
  // Children only lose their back-pointer here; they stay in _children until the member is
  // destroyed.
  for (auto* child : _children) child->_parent = nullptr;
  removeAllComponents();
  delete _componentContainer;
  _componentContainer = nullptr;
  // Actions, schedules and listeners for this target are removed before each manager is released,
  // so none of them keeps a pointer to the dead node.
  if (_actionManager) {
    _actionManager->removeAllActionsFromTarget(this);
    _actionManager->release();
  }
  if (_scheduler) {
    _scheduler->unscheduleAllForTarget(this);
    _scheduler->release();
  }
  if (_eventDispatcher) {
    _eventDispatcher->removeEventListenersForTarget(this);
    _eventDispatcher->release();
  }
}

bool Node::init() { return true; }

std::string Node::getDescription() const {
  char text[64];
  snprintf(text, sizeof(text), "<Node | Tag = %d", _tag);
  return text;
}

// ----------------------------------------------------------------- z order

void Node::setLocalZOrder(int localZOrder) {
  // An equal z returns early, so the parent is not marked for re-sorting and the dispatcher is not
  // told.
  if (_localZOrder == localZOrder) return;
  _setLocalZOrder(localZOrder);
  // reorderChild also stamps a new arrival, so the node moves to the end among siblings with the
  // same z.
  if (_parent) _parent->reorderChild(this, localZOrder);
  if (_eventDispatcher) _eventDispatcher->setDirtyForNode(this);
}

void Node::setGlobalZOrder(float globalZOrder) {
  if (_globalZOrder == globalZOrder) return;
  _globalZOrder = globalZOrder;
  if (_eventDispatcher) _eventDispatcher->setDirtyForNode(this);
}

// ---------------------------------------------------------------- geometry

void Node::raisePhysicsRefresh() {
  // _physicsBodyAssociatedWith counts the bodies on this node and below it; a subtree with none
  // leaves the physics world alone.
  if (_physicsWorld && _physicsBodyAssociatedWith > 0) PhysicsHooks::get()->setWorldTransformDirty(_physicsWorld, true);
}

void Node::addPhysicsBodyCount(int delta) {
  // Adding a body to a node three levels deep adds 1 to that node and to each of its ancestors.
  for (Node* node = this; node; node = node->_parent) node->_physicsBodyAssociatedWith += delta;
}

void Node::setScaleX(float scaleX) {
  if (_scaleX == scaleX) return;
  _scaleX = scaleX;
  raiseTransformFlags();
  raisePhysicsRefresh();
}

void Node::setScaleY(float scaleY) {
  if (_scaleY == scaleY) return;
  _scaleY = scaleY;
  raiseTransformFlags();
  raisePhysicsRefresh();
}

void Node::setScaleZ(float scaleZ) {
  if (_scaleZ == scaleZ) return;
  _scaleZ = scaleZ;
  // Unlike the x and y setters, a z scale change does not mark the physics world.
  raiseTransformFlags();
}

void Node::setScale(float scale) {
  if (_scaleX == scale && _scaleY == scale && _scaleZ == scale) return;
  _scaleX = _scaleY = _scaleZ = scale;
  raiseTransformFlags();
  raisePhysicsRefresh();
}

void Node::setScale(float scaleX, float scaleY) {
  if (_scaleX == scaleX && _scaleY == scaleY) return;
  _scaleX = scaleX;
  _scaleY = scaleY;
  raiseTransformFlags();
  raisePhysicsRefresh();
}

void Node::setPosition(const Vec2& position) { setPosition(position.x, position.y); }

void Node::setPosition(float x, float y) {
  // Exact float comparison; a NaN never compares equal, so it always passes through.
  if (_position.x == x && _position.y == y) return;
  _position.x = x;
  _position.y = y;
  raiseTransformFlags();
  // A plain position turns normalized positioning off, so a later parent resize no longer moves
  // the node.
  _usingNormalizedPosition = false;
  raisePhysicsRefresh();
}

void Node::getPosition(float* x, float* y) const {
  if (x) *x = _position.x;
  if (y) *y = _position.y;
}

void Node::setPositionX(float x) { setPosition(x, _position.y); }

void Node::setPositionY(float y) { setPosition(_position.x, y); }

void Node::setPositionZ(float positionZ) {
  if (_positionZ == positionZ) return;
  // No physics refresh follows, since the z position does not touch the physics world.
  raiseTransformFlags();
  _positionZ = positionZ;
}

void Node::setPosition3D(const Vec3& position) {
  // A 2D move (a move action's every step) leaves z as it is: no call for it.
  if (position.z != _positionZ) setPositionZ(position.z);
  setPosition(position.x, position.y);
}

void Node::setNormalizedPosition(const Vec2& position) {
  if (_normalizedPosition.equals(position)) return;
  // The normalized value is only resolved to points in processParentFlags, against the parent's
  // content size at that time.
  _normalizedPosition = position;
  _usingNormalizedPosition = true;
  _normalizedPositionDirty = true;
  raiseTransformFlags();
  raisePhysicsRefresh();
}

void Node::setSkewX(float skewX) {
  if (_skewX == skewX) return;
  _skewX = skewX;
  raiseTransformFlags();
}

void Node::setSkewY(float skewY) {
  if (_skewY == skewY) return;
  _skewY = skewY;
  raiseTransformFlags();
}

void Node::setAnchorPoint(const Vec2& point) {
  if (point.equals(_anchorPoint)) return;
  _anchorPoint = point;
  // With a content size of 100×50 and an anchor of (0.5, 0.5), the anchor in points is (50, 25).
  _anchorPointInPoints.set(_contentSize.width * _anchorPoint.x, _contentSize.height * _anchorPoint.y);
  raiseTransformFlags();
}

void Node::setContentSize(const Size& size) {
  if (size.equals(_contentSize)) return;
  _contentSize = size;
  _anchorPointInPoints.set(_contentSize.width * _anchorPoint.x, _contentSize.height * _anchorPoint.y);
  raiseTransformFlags();
  _contentSizeDirty = true;
}

void Node::setVisible(bool visible) {
  if (visible == _visible) return;
  _visible = visible;
  // Hiding raises nothing because visit skips hidden nodes. Showing raises the flags so the
  // transform is rebuilt after changes made while hidden.
  if (_visible) raiseTransformFlags();
}

void Node::setRotation(float rotation) {
  // Only the x angle is compared, and both angles are set, which removes any rotational skew.
  if (_rotationZ_X == rotation) return;
  _rotationZ_X = _rotationZ_Y = rotation;
  raiseTransformFlags();
  raisePhysicsRefresh();
  updateRotationQuat();
}

void Node::setRotationSkewX(float rotationX) {
  if (_rotationZ_X == rotationX) return;
  _rotationZ_X = rotationX;
  raiseTransformFlags();
  updateRotationQuat();
}

void Node::setRotationSkewY(float rotationY) {
  if (_rotationZ_Y == rotationY) return;
  _rotationZ_Y = rotationY;
  raiseTransformFlags();
  updateRotationQuat();
}

void Node::setRotation3D(const Vec3& rotation) {
  if (_rotationX == rotation.x && _rotationY == rotation.y && _rotationZ_X == rotation.z) return;
  raiseTransformFlags();
  _rotationX = rotation.x;
  _rotationY = rotation.y;
  // The z component of the vector sets both skew angles, as setRotation does.
  _rotationZ_Y = _rotationZ_X = rotation.z;
  updateRotationQuat();
}

void Node::setRotationQuat(const Quaternion& quat) {
  // The quaternion is stored as given, and the Euler angles are derived from it, not the other way
  // round.
  _rotationQuat = quat;
  updateRotation3D();
  raiseTransformFlags();
}

void Node::updateRotationQuat() {
  float halfRadx = _rotationX * kDegToRad / 2.f;
  float halfRady = _rotationY * kDegToRad / 2.f;
  // The z turn enters the quaternion only when both skew angles agree, with its sign flipped.
  // Unequal angles leave z at 0 here; getNodeToParentTransform applies them.
  float halfRadz = _rotationZ_X == _rotationZ_Y ? -_rotationZ_X * kDegToRad / 2.f : 0.f;
  // A zero angle (the x and y of every 2D node) needs no sine: cos(±0) is 1, sin(±0) is ±0.
  auto halfTurn = [](float half, float* c, float* sn) {
    // For a zero half angle, c becomes 1 and sn keeps half's own sign of zero.
    if (half == 0.0f) {
      *c = 1.0f;
      *sn = half;
    } else {
      *c = std::cos(half);
      *sn = std::sin(half);
    }
  };
  float coshalfRadx, sinhalfRadx, coshalfRady, sinhalfRady, coshalfRadz, sinhalfRadz;
  if (halfRadx == 0.0f && halfRady == 0.0f) {
    // A turn about z alone, as the products below give it.
    halfTurn(halfRadz, &coshalfRadz, &sinhalfRadz);
    // setRotation(90) gives a half angle of -45°, so z is about -0.7071 and w about 0.7071.
    _rotationQuat.x = 0.0f;
    _rotationQuat.y = 0.0f;
    _rotationQuat.z = sinhalfRadz;
    _rotationQuat.w = coshalfRadz;
    return;
  }
  halfTurn(halfRadx, &coshalfRadx, &sinhalfRadx);
  halfTurn(halfRady, &coshalfRady, &sinhalfRady);
  halfTurn(halfRadz, &coshalfRadz, &sinhalfRadz);
  // Combines the half-angle rotations about x, y and z into one quaternion.
  _rotationQuat.x = sinhalfRadx * coshalfRady * coshalfRadz - coshalfRadx * sinhalfRady * sinhalfRadz;
  _rotationQuat.y = coshalfRadx * sinhalfRady * coshalfRadz + sinhalfRadx * coshalfRady * sinhalfRadz;
  _rotationQuat.z = coshalfRadx * coshalfRady * sinhalfRadz - sinhalfRadx * sinhalfRady * coshalfRadz;
  _rotationQuat.w = coshalfRadx * coshalfRady * coshalfRadz + sinhalfRadx * sinhalfRady * sinhalfRadz;
}

void Node::updateRotation3D() {
  float x = _rotationQuat.x, y = _rotationQuat.y, z = _rotationQuat.z, w = _rotationQuat.w;
  _rotationX = std::atan2(2.f * (w * x + y * z), 1.f - 2.f * (x * x + y * y));
  float sy = 2.f * (w * y - z * x);
  // Rounding can push the value slightly past ±1, where asin would return NaN; the clamp prevents
  // that.
  sy = std::max(-1.f, std::min(1.f, sy));
  _rotationY = std::asin(sy);
  _rotationZ_X = std::atan2(2.f * (w * z + x * y), 1.f - 2.f * (y * y + z * z));
  _rotationX *= kRadToDeg;
  _rotationY *= kRadToDeg;
  // z is negated back, so it round-trips with updateRotationQuat. Both skew angles are set equal,
  // which drops any rotational skew.
  _rotationZ_X = _rotationZ_Y = -_rotationZ_X * kRadToDeg;
}

void Node::ignoreAnchorPointForPosition(bool ignore) {
  if (ignore == _ignoreAnchorPointForPosition) return;
  _ignoreAnchorPointForPosition = ignore;
  raiseTransformFlags();
}

// ---------------------------------------------------------------- children

const int Node::MAX_TREE_DEPTH = 1000;

namespace {

// The levels of node's tree from node down (1 for a leaf), children and
// protected children alike, counted without recursion; stops once past limit.
int levelsBelow(const Node* node, int limit) {
  int most = 0;
  // Each entry pairs a node with its level, and the list is used as a stack, so deep trees need no
  // recursion.
  std::vector<std::pair<const Node*, int>> pending{{node, 1}};
  while (!pending.empty()) {
    const Node* current = pending.back().first;
    const int level = pending.back().second;
    pending.pop_back();
    if (level > most) most = level;
    // The walk stops as soon as the limit is passed, so the result can be limit + 1 at most once
    // stopped; callers only compare it with the limit.
    if (most > limit) break;
    for (const Node* child : current->getChildren())
      if (child) pending.emplace_back(child, level + 1);
    // Protected children count towards depth too, so they cannot be used to slip past the limit.
    if (auto* protectedNode = dynamic_cast<const ProtectedNode*>(current))
      for (const Node* child : protectedNode->getProtectedChildren())
        if (child) pending.emplace_back(child, level + 1);
  }
  return most;
}

}  // namespace

// Refuses null, a child that already has a parent, a scene, a cycle, or a tree that would be too
// deep. Each refusal is logged and returns false.
bool Node::canAdopt(const Node* child) const {
  if (!child) {
    log("Node::addChild: refused a null child");
    return false;
  }
  if (child->_parent) {
    log("Node::addChild: refused a child that already has a parent");
    return false;
  }
  if (dynamic_cast<const Scene*>(child)) {
    log("Node::addChild: refused a scene as a child (tag %d under tag %d)", child->_tag, _tag);
    return false;
  }
  // One walk up: the levels down to this node, and whether child is one of them.
  int levelsAbove = 0;
  // If child lies on the path from this node up to the root, adding it would make a cycle.
  for (const Node* node = this; node; node = node->_parent) {
    if (node == child) {
      log("Node::addChild: refused adding a node to itself or to one of its descendants");
      return false;
    }
    ++levelsAbove;
  }
  // If this node sits 3 levels deep, a child tree of 998 levels would make 1001, which is above
  // the 1000 limit, so it is refused.
  const int levels = levelsAbove + levelsBelow(child, MAX_TREE_DEPTH - levelsAbove);
  if (levels > MAX_TREE_DEPTH) {
    log("Node::addChild: refused a child whose tree would be deeper than %d levels (tag %d under tag %d)",
        MAX_TREE_DEPTH, child->_tag, _tag);
    return false;
  }
  return true;
}

void Node::addChild(Node* child) {
  if (!canAdopt(child)) return;
  // Goes through the name overload, so the child's own name is set again and its tag stays as it
  // was.
  addChild(child, child->_localZOrder, child->_name);
}

void Node::addChild(Node* child, int localZOrder) {
  if (!canAdopt(child)) return;
  addChild(child, localZOrder, child->_name);
}

void Node::addChild(Node* child, int localZOrder, int tag) {
  if (!canAdopt(child)) return;
  // The tag overload sets the tag and leaves the name unchanged.
  addChildHelper(child, localZOrder, tag, "", true);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
  if (!canAdopt(child)) return;
  addChildHelper(child, localZOrder, INVALID_TAG, name, false);
}

void Node::addChildHelper(Node* child, int localZOrder, int tag, const std::string& name, bool setTag) {
  if (_children.empty()) _children.reserve(4);
  _transformUpdated = true;
  // The list is sorted lazily, before the next visit that finds this flag set.
  _reorderChildDirty = true;
  _children.pushBack(child);
  child->_setLocalZOrder(localZOrder);
  if (setTag)
    child->setTag(tag);
  else
    child->setName(name);
  child->setParent(this);
  // The new arrival stamp keeps insertion order among children with the same z.
  child->setOrderOfArrival(s_globalOrderOfArrival++);

  // Physics bookkeeping: the counts climb to the top of the tree.
  if (child->_physicsBodyAssociatedWith) addPhysicsBodyCount(child->_physicsBodyAssociatedWith);
  // If the tree is rooted in a scene, the scene is asked to put the child's bodies into its
  // physics world.
  Node* top = this;
  while (top->_parent) top = top->_parent;
  if (auto* scene = dynamic_cast<Scene*>(top)) scene->addChildToPhysicsWorld(child);

  // A running parent enters the child at once. The child's transition-finished event is sent only
  // if the parent's own transition has finished.
  if (_running) {
    child->onEnter();
    if (_isTransitionFinished) child->onEnterTransitionDidFinish();
  }
  // These recompute this node's displayed colour and opacity and cascade them down, which reaches
  // the new child.
  if (_cascadeColorEnabled) updateCascadeColor();
  if (_cascadeOpacityEnabled) updateCascadeOpacity();
}

Node* Node::getChildByTag(int tag) const {
  // A linear scan that returns the first match in the current list order.
  for (auto* child : _children)
    if (child && child->_tag == tag) return child;
  return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
  size_t hash = hashName(name);
  // Only a matching hash leads to a full string comparison.
  for (auto* child : _children)
    if (child->_hashOfName == hash && child->_name == name) return child;
  return nullptr;
}

void Node::setName(const std::string& name) {
  _name = name;
  _hashOfName = hashName(name);
}

void Node::setUserObject(Ref* userObject) {
  // The new object is retained before the old one is released, so setting the same object again
  // does not free it.
  KT_SAFE_RETAIN(userObject);
  KT_SAFE_RELEASE(_userObject);
  _userObject = userObject;
}

void Node::setParent(Node* parent) {
  _parent = parent;
  // A new parent changes the world transform, so the flags are raised.
  raiseTransformFlags();
}

void Node::removeFromParent() { removeFromParentAndCleanup(true); }

void Node::removeFromParentAndCleanup(bool cleanup) {
  Node* parent = _parent;
  if (!parent) return;
  // The parent's own removeChild may go on after the handlers it ran let go
  // of the parent's last holder.
  KeepAlive hold(this, parent);
  // KeepAlive keeps this node and the parent alive until the removal returns.
  parent->removeChild(this, cleanup);
}

void Node::removeChild(Node* child, bool cleanup) {
  if (_children.empty()) return;
  // A node that is not in the list has an index below 0 and is ignored.
  ssize_t index = _children.getIndex(child);
  if (index >= 0) detachChild(child, index, cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup) {
  if (Node* child = getChildByTag(tag)) removeChild(child, cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
  if (Node* child = getChildByName(name)) removeChild(child, cleanup);
}

void Node::removeAllChildren() { removeAllChildrenWithCleanup(true); }

void Node::removeAllChildrenWithCleanup(bool cleanup) {
  // The children stay listed (and alive) until every one has left; a handler
  // may empty the list itself, so the walk holds a copy.
  const Vector<Node*> children(_children);
  // The parent is held as well, since a child's handler may let go of it.
  KeepAlive hold(this);
  for (Node* child : children) {
    // Skips children that a handler has already moved elsewhere, and those whose own removal is
    // still under way.
    if (child->_parent != this || child->_leaving) continue;
    LeavingScope leaving(child);
    if (child->_running) {
      child->onExitTransitionDidStart();
      child->onExit();
    }
    child->removeFromPhysicsWorld();
    // The counts are taken off only while the child is still attached here; a handler may have
    // given it a new parent.
    if (child->_physicsBodyAssociatedWith && child->_parent == this)
      addPhysicsBodyCount(-child->_physicsBodyAssociatedWith);
    if (cleanup) child->cleanup();
    // Only cleared if the child is still ours, so an adoption made inside a handler survives.
    if (child->_parent == this) child->setParent(nullptr);
    keepUntilDrawn(_director, child);
  }
  // Whatever a handler re-added during the walk stays in the list; everything else leaves.
  keepReadopted(_children);
}

void Node::keepReadopted(Vector<Node*>& list) const {
  Vector<Node*> kept;
  // Keeps each entry still parented here, once. A child that was removed and re-added could
  // otherwise be listed twice.
  for (Node* child : list)
    if (child->_parent == this && kept.getIndex(child) < 0) kept.pushBack(child);
  list = std::move(kept);
}

void Node::detachChild(Node* child, ssize_t index, bool doCleanup) {
  // A handler called below may ask for this removal again: the asks inside it
  // are the one under way.
  if (child->_leaving) return;
  KeepAlive hold(child, this);  // the exit calls may remove it from the list themselves
  // LeavingScope marks the child as leaving for this scope, which the check above relies on.
  LeavingScope leaving(child);
  if (child->_running) {
    child->onExitTransitionDidStart();
    child->onExit();
  }
  child->removeFromPhysicsWorld();
  if (child->_physicsBodyAssociatedWith && child->_parent == this) addPhysicsBodyCount(-child->_physicsBodyAssociatedWith);
  if (doCleanup) child->cleanup();
  child->setParent(nullptr);
  // Handlers may have reshuffled the list, so the stored index is checked and, if it no longer
  // fits, looked up again. It is -1 if the child is already gone.
  if (index >= _children.size() || _children.at(index) != child) index = _children.getIndex(child);
  if (index >= 0) _children.erase(index);
  keepUntilDrawn(_director, child);
}

void Node::reorderChild(Node* child, int localZOrder) {
  if (!child) return;
  _reorderChildDirty = true;
  // The new arrival stamp puts the child after any siblings that already have the same z.
  child->setOrderOfArrival(s_globalOrderOfArrival++);
  child->_setLocalZOrder(localZOrder);
}

void Node::sortAllChildren() {
  if (!_reorderChildDirty) return;
  std::sort(_children.begin(), _children.end(), nodeComparisonLess);
  _reorderChildDirty = false;
}

Scene* Node::getScene() const {
  if (!_parent) return nullptr;
  const Node* top = _parent;
  while (top->_parent) top = top->_parent;
  // A node without a parent gets null here, even when it is a scene itself.
  return dynamic_cast<Scene*>(const_cast<Node*>(top));
}

// ------------------------------------------------------------- name search

void Node::enumerateChildren(const std::string& name, std::function<bool(Node*)> callback) const {
  // Syntax: a leading "//" searches at every depth. A trailing "/.." puts an extra step in front
  // that matches any child with a non-empty alphanumeric name.
  if (name.empty() || !callback) {
    log("Node::enumerateChildren: needs a name and a callback");
    return;
  }
  size_t length = name.length();
  size_t subStrStartPos = 0;
  size_t subStrlength = length;
  bool searchRecursively = false;
  // More than two characters are needed, so "//" alone is not read as a recursive search.
  if (length > 2 && name[0] == '/' && name[1] == '/') {
    searchRecursively = true;
    subStrStartPos = 2;
    subStrlength -= 2;
  }
  bool searchFromParent = false;
  if (length > 3 && name.compare(length - 3, 3, "/..") == 0) {
    searchFromParent = true;
    subStrlength -= 3;
  }
  std::string newName = name.substr(subStrStartPos, subStrlength);
  // "//a/.." becomes the recursive search "[[:alnum:]]+/a": a child named a under any child whose
  // name is alphanumeric.
  if (searchFromParent) newName.insert(0, "[[:alnum:]]+/");
  if (searchRecursively)
    doEnumerateRecursive(this, newName, callback);
  else
    doEnumerate(newName, callback);
}

// Tries the path from this node, then from every descendant in turn, and stops at the first true
// result.
bool Node::doEnumerateRecursive(const Node* node, const std::string& name,
                                const std::function<bool(Node*)>& callback) const {
  // The callback may change the tree and let go of the node: both are held.
  KeepAlive hold(const_cast<Node*>(node));
  if (node->doEnumerate(name, callback)) return true;
  // A copy is walked, since the callback may change the child list while the walk goes on.
  const Vector<Node*> children(node->getChildren());
  for (auto* child : children)
    if (doEnumerateRecursive(child, name, callback)) return true;
  return false;
}

bool Node::doEnumerate(std::string name, const std::function<bool(Node*)>& callback) const {
  // "a/b/c" matches "a" against the children here, and passes "b/c" down to each child that
  // matched.
  size_t pos = name.find('/');
  std::string searchName = name;
  bool needRecursive = false;
  if (pos != std::string::npos) {
    searchName = name.substr(0, pos);
    name.erase(0, pos + 1);
    needRecursive = true;
  }
  // One compiled step serves every child; an invalid pattern finds nothing.
  NamePattern pattern(searchName);
  // Returning true ends the whole search, including the recursive walk above.
  if (!pattern.isValid()) {
    log("Node::enumerateChildren: \"%.64s\" is not a valid regular expression (or too long)", searchName.c_str());
    return true;
  }
  // The callback may remove children or this node: both are held.
  const Vector<Node*> children(getChildren());
  KeepAlive hold(const_cast<Node*>(this));
  bool stopped = false;
  for (auto* child : children) {
    if (!pattern.matches(child->_name)) continue;
    // A true result from the callback, or from a deeper step, stops the loop and is returned
    // upward.
    stopped = needRecursive ? child->doEnumerate(name, callback) : callback(child);
    if (stopped) break;
  }
  return stopped;
}

// --------------------------------------------------------------- lifecycle

void Node::onEnter() {
  // When the JS handler reports the event as handled, the native enter is skipped, including the
  // children's.
  if (_scriptType == kScriptTypeJavascript &&
      ScriptEngineManager::sendNodeEventToJSExtended(this, kNodeActionEnter))
    return;
  KeepAlive hold(this);  // a handler may remove this node
  if (_onEnterCallback) _onEnterCallback();
  if (_componentContainer && !_componentContainer->isEmpty()) _componentContainer->onEnter();
  // Cleared before the children enter, so any child added meanwhile does not get a
  // transition-finished event early.
  _isTransitionFinished = false;
  // A child may leave from a sibling's handler; walk a retained copy and skip
  // the children that left.
  Vector<Node*> children(_children);
  for (auto* child : children)
    if (child->_parent == this) child->onEnter();
  // Actions and schedules added while the node was not running were registered paused; resume
  // starts them.
  resume();
  _running = true;
  if (_scriptType == kScriptTypeLua)
    ScriptEngineManager::sendNodeEventToLua(this, kNodeActionEnter);
}

void Node::onEnterTransitionDidFinish() {
  if (_scriptType == kScriptTypeJavascript &&
      ScriptEngineManager::sendNodeEventToJSExtended(this, kNodeActionEnterTransitionDidFinish))
    return;
  KeepAlive hold(this);
  if (_onEnterTransitionDidFinishCallback) _onEnterTransitionDidFinishCallback();
  _isTransitionFinished = true;
  Vector<Node*> children(_children);
  for (auto* child : children)
    if (child->_parent == this) child->onEnterTransitionDidFinish();
  if (_scriptType == kScriptTypeLua)
    ScriptEngineManager::sendNodeEventToLua(this, kNodeActionEnterTransitionDidFinish);
}

void Node::onExitTransitionDidStart() {
  if (_scriptType == kScriptTypeJavascript &&
      ScriptEngineManager::sendNodeEventToJSExtended(this, kNodeActionExitTransitionDidStart))
    return;
  KeepAlive hold(this);
  if (_onExitTransitionDidStartCallback) _onExitTransitionDidStartCallback();
  Vector<Node*> children(_children);
  for (auto* child : children)
    if (child->_parent == this) child->onExitTransitionDidStart();
  if (_scriptType == kScriptTypeLua)
    ScriptEngineManager::sendNodeEventToLua(this, kNodeActionExitTransitionDidStart);
}

void Node::onExit() {
  if (_scriptType == kScriptTypeJavascript &&
      ScriptEngineManager::sendNodeEventToJSExtended(this, kNodeActionExit))
    return;
  KeepAlive hold(this);
  if (_onExitCallback) _onExitCallback();
  if (_componentContainer && !_componentContainer->isEmpty()) _componentContainer->onExit();
  // Pausing comes before the children exit, so they exit under an already paused parent.
  pause();
  _running = false;
  // A child removed by a handler meanwhile got its exit there.
  Vector<Node*> children(_children);
  for (auto* child : children)
    if (child->_parent == this && child->_running) child->onExit();
  if (_scriptType == kScriptTypeLua) ScriptEngineManager::sendNodeEventToLua(this, kNodeActionExit);
}

void Node::cleanup() {
  // The handler, or the actions stopped, may let go of this node's last holder.
  KeepAlive hold(this);
  // When the JS handler takes the cleanup, actions and schedules are kept and children are not
  // cleaned.
  if (_scriptType == kScriptTypeJavascript) {
    if (ScriptEngineManager::sendNodeEventToJS(this, kNodeActionCleanup)) return;
  } else if (_scriptType == kScriptTypeLua) {
    ScriptEngineManager::sendNodeEventToLua(this, kNodeActionCleanup);
  }
  stopAllActions();
  unscheduleAllCallbacks();
  Vector<Node*> children(_children);
  for (auto* child : children)
    if (child->_parent == this) child->cleanup();
}

// --------------------------------------------------------------- traversal

void Node::draw(Renderer* /*renderer*/, const Mat4& /*transform*/, uint32_t /*flags*/) {}

// Uses the model-view matrix kept from the last visit, with the transform marked dirty.
void Node::draw() { draw(_director->getRenderer(), _modelViewTransform, FLAGS_TRANSFORM_DIRTY); }

void Node::visit() {
  visit(_director->getRenderer(), _director->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW),
        FLAGS_TRANSFORM_DIRTY);
}

bool Node::isVisitableByVisitingCamera() const {
  auto* camera = Camera::getVisitingCamera();
  // No visiting camera means visible. Otherwise the camera flag must share a bit with the mask: a
  // flag of 2 against a mask of 1 gives 0, so drawing is skipped.
  return !camera || (static_cast<unsigned short>(camera->getCameraFlag()) & _cameraMask) != 0;
}

void Node::keepWhileDrawnOffTree() {
  // A node drawn while not running, outside any tree in use, is handed to keepUntilDrawn.
  if (!_running) keepUntilDrawn(_director, this);
}

uint32_t Node::processParentFlags(const Mat4& parentTransform, uint32_t parentFlags) {
  keepWhileDrawnOffTree();
  if (_physicsBody && _physicsWorld && _updateTransformFromPhysics)
    updateTransformFromPhysics(parentTransform, parentFlags);
  // A normalized (0.5, 0.5) in a parent of 200×100 gives (100, 50). It writes _position directly,
  // so normalized mode stays on.
  if (_usingNormalizedPosition && _parent && ((parentFlags & FLAGS_CONTENT_SIZE_DIRTY) || _normalizedPositionDirty)) {
    const Size& size = _parent->getContentSize();
    _position.x = _normalizedPosition.x * size.width;
    _position.y = _normalizedPosition.y * size.height;
    raiseTransformFlags();
    _normalizedPositionDirty = false;
  }
  uint32_t flags = parentFlags;
  flags |= (_transformUpdated ? FLAGS_TRANSFORM_DIRTY : 0);
  flags |= (_contentSizeDirty ? FLAGS_CONTENT_SIZE_DIRTY : 0);
  // Without dirty flags, the cached _modelViewTransform from the last frame is reused.
  if (flags & FLAGS_DIRTY_MASK) Mat4::multiply(parentTransform, getNodeToParentTransform(), &_modelViewTransform);
  // updatePhysicsBodyTransform turns this off during its own pass, so the dirty flags survive for
  // the draw visit that follows.
  if (_updateTransformFromPhysics) {
    _transformUpdated = false;
    _contentSizeDirty = false;
  }
  return flags;
}

// Draws this node alone, without its children and without checking _visible.
void Node::visitAlone(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
  const uint32_t flags = processParentFlags(parentTransform, parentFlags);
  if (!isVisitableByVisitingCamera()) return;
  _director->pushMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
  _director->loadMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW, _modelViewTransform);
  draw(renderer, _modelViewTransform, flags);
  _director->popMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
}

void Node::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
  if (!_visible) return;
  uint32_t flags = processParentFlags(parentTransform, parentFlags);
  // A leaf whose draw does not read the matrix stack skips the push, load and pop.
  if (!_drawReadsMatrixStack && _children.empty()) {
    if (isVisitableByVisitingCamera()) draw(renderer, _modelViewTransform, flags);
    return;
  }

  _director->pushMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
  _director->loadMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW, _modelViewTransform);

  visitChildrenAndDraw(renderer, flags);

  _director->popMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
}

void Node::visitChildrenAndDraw(Renderer* renderer, uint32_t flags) {
  bool visibleByCamera = isVisitableByVisitingCamera();
  if (!_children.empty()) {
    sortAllChildren();
    // Indexed, so a child that leaves during the walk ends it early rather
    // than invalidating it; the visited child is held for its own visit.
    ssize_t i = 0;
    // Children with z below 0 are drawn before this node and the rest after it; for z values -1, 0
    // and 2, that is -1, then this node, then 0 and 2.
    for (; i < _children.size(); ++i) {
      Node* child = _children.at(i);
      if (child->_localZOrder >= 0) break;
      KeepAlive hold(child);
      child->visit(renderer, _modelViewTransform, flags);
    }
    // The camera test was taken before the children were visited, and it is used as it was.
    if (visibleByCamera) draw(renderer, _modelViewTransform, flags);
    for (; i < _children.size(); ++i) {
      Node* child = _children.at(i);
      KeepAlive hold(child);
      child->visit(renderer, _modelViewTransform, flags);
    }
  } else if (visibleByCamera) {
    draw(renderer, _modelViewTransform, flags);
  }
}

void Node::updateTransform() {
  // Only passes the call down; the base class updates nothing of its own.
  for (auto* child : _children) child->updateTransform();
}

void Node::setCameraMask(unsigned short mask, bool applyChildren) {
  _cameraMask = mask;
  // With applyChildren, the same mask is set over the whole subtree.
  if (applyChildren)
    for (auto* child : _children) child->setCameraMask(mask, applyChildren);
}

void Node::setGLProgramState(GLProgramState* state) {
  if (state == _glProgramState) return;
  // A shared state must not keep pointing at a node that let it go.
  if (_glProgramState && _glProgramState->getNodeBinding() == this) _glProgramState->setNodeBinding(nullptr);
  // The old state is released only after its binding has been cleared.
  KT_SAFE_RELEASE(_glProgramState);
  _glProgramState = state;
  if (_glProgramState) {
    _glProgramState->retain();
    // The node is bound to the new state after retaining it, so the state's node reader can find
    // it.
    _glProgramState->setNodeBinding(this);
  }
}

void Node::setGLProgram(GLProgram* program) {
  // Asking for the program already in use changes nothing.
  if (_glProgramState && _glProgramState->getGLProgram() == program) return;
  setGLProgramState(program ? GLProgramState::getOrCreateWithGLProgram(program) : nullptr);
}

GLProgram* Node::getGLProgram() const { return _glProgramState ? _glProgramState->getGLProgram() : nullptr; }

// ------------------------------------------------- scheduler, actions, events

void Node::setEventDispatcher(EventDispatcher* dispatcher) {
  if (dispatcher == _eventDispatcher) return;
  // Listeners are removed from the old dispatcher before the switch, so they do not outlive the
  // change there.
  if (_eventDispatcher) _eventDispatcher->removeEventListenersForTarget(this);
  KT_SAFE_RETAIN(dispatcher);
  KT_SAFE_RELEASE(_eventDispatcher);
  _eventDispatcher = dispatcher;
}

void Node::setActionManager(ActionManager* actionManager) {
  if (actionManager == _actionManager) return;
  if (_actionManager) _actionManager->removeAllActionsFromTarget(this);
  KT_SAFE_RETAIN(actionManager);
  KT_SAFE_RELEASE(_actionManager);
  _actionManager = actionManager;
}

Action* Node::runAction(Action* action) {
  if (!action) {
    log("Node::runAction: null action refused");
    return nullptr;
  }
  if (!_actionManager) {
    log("Node::runAction: no action manager");
    // Without a manager the action is returned but never run.
    return action;
  }
  // A node that is not running adds the action paused; onEnter's resume starts it.
  _actionManager->addAction(action, this, !_running);
  return action;
}

void Node::stopAllActions() {
  if (_actionManager) _actionManager->removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action) {
  if (_actionManager && action) _actionManager->removeAction(action);
}

void Node::stopActionByTag(int tag) {
  if (_actionManager) _actionManager->removeActionByTag(tag, this);
}

void Node::stopAllActionsByTag(int tag) {
  if (_actionManager) _actionManager->removeAllActionsByTag(tag, this);
}

void Node::stopActionsByFlags(unsigned int flags) {
  // Flags of 0 would select nothing, so the call is skipped.
  if (_actionManager && flags != 0) _actionManager->removeActionsByFlags(flags, this);
}

Action* Node::getActionByTag(int tag) {
  return _actionManager ? _actionManager->getActionByTag(tag, this) : nullptr;
}

ssize_t Node::getNumberOfRunningActions() const {
  return _actionManager ? _actionManager->getNumberOfRunningActionsInTarget(this) : 0;
}

void Node::setScheduler(Scheduler* scheduler) {
  if (scheduler == _scheduler) return;
  if (_scheduler) _scheduler->unscheduleAllForTarget(this);
  KT_SAFE_RETAIN(scheduler);
  KT_SAFE_RELEASE(_scheduler);
  _scheduler = scheduler;
}

void Node::scheduleUpdate() { scheduleUpdateWithPriority(0); }

void Node::scheduleUpdateWithPriority(int priority) {
  if (_scheduler) _scheduler->scheduleUpdate(this, priority, !_running);
}

void Node::scheduleUpdateWithPriorityLua(int handler, int priority) {
  // Unscheduling first also removes any earlier script handler, so only the new one is kept.
  unscheduleUpdate();
  _updateScriptHandler = handler;
  if (_scheduler) _scheduler->scheduleUpdate(this, priority, !_running);
}

void Node::unscheduleUpdate() {
  if (_scheduler) _scheduler->unscheduleUpdate(this);
  if (_updateScriptHandler) {
    if (auto* engine = ScriptEngineManager::getInstance()->getScriptEngine())
      engine->removeScriptHandler(_updateScriptHandler);
    _updateScriptHandler = 0;
  }
}

void Node::schedule(SEL_SCHEDULE selector) { schedule(selector, 0.0f, kRepeatForever, 0.0f); }

void Node::schedule(SEL_SCHEDULE selector, float interval) { schedule(selector, interval, kRepeatForever, 0.0f); }

void Node::schedule(SEL_SCHEDULE selector, float interval, unsigned int repeat, float delay) {
  if (_scheduler) _scheduler->schedule(selector, this, interval, repeat, delay, !_running);
}

// A repeat count of 0 with the given delay runs the selector once.
void Node::scheduleOnce(SEL_SCHEDULE selector, float delay) { schedule(selector, 0.0f, 0, delay); }

void Node::unschedule(SEL_SCHEDULE selector) {
  if (!selector || !_scheduler) return;
  _scheduler->unschedule(selector, this);
}

void Node::unscheduleAllCallbacks() {
  if (_scheduler) _scheduler->unscheduleAllForTarget(this);
}

bool Node::isScheduled(const std::string& key) const {
  // The scheduler takes a non-const target, hence the cast.
  return _scheduler && _scheduler->isScheduled(key, const_cast<Node*>(this));
}

void Node::resume() {
  if (_scheduler) _scheduler->resumeTarget(this);
  if (_actionManager) _actionManager->resumeTarget(this);
  if (_eventDispatcher) _eventDispatcher->resumeEventListenersForTarget(this);
}

void Node::pause() {
  if (_scheduler) _scheduler->pauseTarget(this);
  if (_actionManager) _actionManager->pauseTarget(this);
  if (_eventDispatcher) _eventDispatcher->pauseEventListenersForTarget(this);
}

void Node::update(float delta) {
  // The script update runs first and the components after it, both under the hold.
  KeepAlive hold(this);  // the script may remove this node
  if (_updateScriptHandler) {
    if (auto* engine = ScriptEngineManager::getInstance()->getScriptEngine()) {
      ScriptTimerData data(_updateScriptHandler, delta);
      ScriptEvent event(kScheduleEvent, &data);
      engine->sendEvent(&event);
    }
  }
  if (_componentContainer && !_componentContainer->isEmpty()) _componentContainer->visit(delta);
}

// -------------------------------------------------------------- transforms

const Mat4& Node::getNodeToParentTransform() const {
  // The cached matrix is returned while _transformDirty is clear.
  if (!_transformDirty) return _transform;

  // The fast path applies with no x or y turn, no rotational skew, no skew and no additional
  // transform.
  if (_rotationQuat.x == 0.0f && _rotationQuat.y == 0.0f && _rotationZ_X == _rotationZ_Y && _skewX == 0.0f &&
      _skewY == 0.0f && !_useAdditionalTransform) {
    // A 2D node's usual case: the general path's sums below for a turn about
    // z alone, a column's lanes together, so the same floats.
    float x = _position.x, y = _position.y;
    if (_ignoreAnchorPointForPosition) {
      x += _anchorPointInPoints.x;
      y += _anchorPointInPoints.y;
    }
    // With a position of (100, 50), an anchor of (10, 10) and a scale of 2, ax and ay are 20. The
    // translation column then comes out as (80, 30).
    const float ax = _anchorPointInPoints.x * _scaleX, ay = _anchorPointInPoints.y * _scaleY;
    if (!(_anchorPointInPoints.x == 0.0f && _anchorPointInPoints.y == 0.0f)) {
      x -= ax;
      y -= ay;
    }
    const float z2 = _rotationQuat.z + _rotationQuat.z;
    // For a turn about z alone, 1 - 2z² is the cosine and 2wz is the sine. setRotation(90) gives c
    // = 0 and s = -1.
    const float c = 1.0f - _rotationQuat.z * z2, s = _rotationQuat.w * z2;
    const Lanes4 cx = {c, 0.0f + s, 0.0f, 0.0f}, cy = {0.0f - s, c, 0.0f, 0.0f}, cz = {0.0f, 0.0f, 1.0f, 0.0f};
    Lanes4 ct = ((cx * -ax + cy * -ay) + cz * 0.0f) + Lanes4{x + ax, y + ay, _positionZ, 0.0f};
    ct[3] = 1.0f;
    // The scales leave the fourth row as it is.
    const Lanes4 sx = cx * Lanes4{_scaleX, _scaleX, _scaleX, 1.0f};
    // Each column is scaled in its first three lanes; the fourth lane is multiplied by 1.
    const Lanes4 sy = cy * Lanes4{_scaleY, _scaleY, _scaleY, 1.0f};
    const Lanes4 sz = cz * Lanes4{_scaleZ, _scaleZ, _scaleZ, 1.0f};
    // Column-major: the three scaled axes go to m[0..11] and the translation to m[12..15].
    std::memcpy(_transform.m, &sx, sizeof sx);
    std::memcpy(_transform.m + 4, &sy, sizeof sy);
    std::memcpy(_transform.m + 8, &sz, sizeof sz);
    std::memcpy(_transform.m + 12, &ct, sizeof ct);
    _transformDirty = false;
    return _transform;
  }

  float x = _position.x;
  float y = _position.y;
  float z = _positionZ;
  if (_ignoreAnchorPointForPosition) {
    x += _anchorPointInPoints.x;
    y += _anchorPointInPoints.y;
  }
  bool needsSkewMatrix = (_skewX != 0.0f || _skewY != 0.0f);
  Vec2 anchorPoint(_anchorPointInPoints.x * _scaleX, _anchorPointInPoints.y * _scaleY);
  bool anchorNonZero = !(_anchorPointInPoints.x == 0.0f && _anchorPointInPoints.y == 0.0f);
  // With skew, the anchor is taken off after the skew matrix instead, below.
  if (!needsSkewMatrix && anchorNonZero) {
    x -= anchorPoint.x;
    y -= anchorPoint.y;
  }

  if (_rotationQuat.x == 0.0f && _rotationQuat.y == 0.0f) {
    // A turn about z alone: the rotation's terms that are not 0 or 1.
    float* r = _transform.m;
    // The same cosine and sine as in the fast path.
    const float z2 = _rotationQuat.z + _rotationQuat.z;
    const float c = 1.0f - _rotationQuat.z * z2, s = _rotationQuat.w * z2;
    // As the general products give them, zero signs too: 0 + s and 0 - s.
    r[0] = c;
    r[1] = 0.0f + s;
    r[4] = 0.0f - s;
    r[5] = c;
    r[2] = r[3] = r[6] = r[7] = r[8] = r[9] = r[11] = 0.0f;
    r[10] = 1.0f;
  } else {
    Mat4::createRotation(_rotationQuat, &_transform);
  }

  if (_rotationZ_X != _rotationZ_Y) {
    // Rotational skew: each axis turns by its own angle.
    float radiansX = -_rotationZ_X * kDegToRad;
    // The two angles are negated, as in updateRotationQuat.
    float radiansY = -_rotationZ_Y * kDegToRad;
    float cx = std::cos(radiansX), sx = std::sin(radiansX);
    float cy = std::cos(radiansY), sy = std::sin(radiansY);
    float m0 = _transform.m[0], m1 = _transform.m[1], m4 = _transform.m[4], m5 = _transform.m[5],
          m8 = _transform.m[8], m9 = _transform.m[9];
    _transform.m[0] = cy * m0 - sx * m1;
    _transform.m[4] = cy * m4 - sx * m5;
    _transform.m[8] = cy * m8 - sx * m9;
    _transform.m[1] = sy * m0 + cx * m1;
    _transform.m[5] = sy * m4 + cx * m5;
    _transform.m[9] = sy * m8 + cx * m9;
  }

  // T(position + anchor) × R × T(-anchor) written out: R has no translation,
  // so only the last column changes (the same sums the two products make).
  float* t = _transform.m;
  // The anchor was scaled above, while the rotation columns are not scaled yet, so the translation
  // uses the rotation and the scaled anchor.
  const float ax = -anchorPoint.x, ay = -anchorPoint.y;
  t[12] = t[0] * ax + t[4] * ay + t[8] * 0.0f + (x + anchorPoint.x);
  t[13] = t[1] * ax + t[5] * ay + t[9] * 0.0f + (y + anchorPoint.y);
  t[14] = t[2] * ax + t[6] * ay + t[10] * 0.0f + z;
  t[15] = 1.0f;

  // The scales multiply the axis columns after the translation is fixed, so the translation does
  // not pick them up a second time.
  if (_scaleX != 1.f) {
    _transform.m[0] *= _scaleX;
    _transform.m[1] *= _scaleX;
    _transform.m[2] *= _scaleX;
  }
  if (_scaleY != 1.f) {
    _transform.m[4] *= _scaleY;
    _transform.m[5] *= _scaleY;
    _transform.m[6] *= _scaleY;
  }
  if (_scaleZ != 1.f) {
    _transform.m[8] *= _scaleZ;
    _transform.m[9] *= _scaleZ;
    _transform.m[10] *= _scaleZ;
  }

  if (needsSkewMatrix) {
    Mat4 skew;
    // The skew matrix is the identity with tan terms in m[1] and m[4].
    skew.m[1] = std::tan(_skewY * kDegToRad);
    skew.m[4] = std::tan(_skewX * kDegToRad);
    _transform = _transform * skew;
    if (anchorNonZero) {
      // With skew, the unscaled anchor is subtracted through the skewed axes.
      _transform.m[12] += _transform.m[0] * -_anchorPointInPoints.x + _transform.m[4] * -_anchorPointInPoints.y;
      _transform.m[13] += _transform.m[1] * -_anchorPointInPoints.x + _transform.m[5] * -_anchorPointInPoints.y;
    }
  }

  // Post-multiplied, so the additional transform acts in the node's local space before everything
  // above.
  if (_useAdditionalTransform) _transform = _transform * _additionalTransform;
  _transformDirty = false;
  return _transform;
}

AffineTransform Node::getNodeToParentAffineTransform() const {
  AffineTransform ret;
  GLToCGAffine(getNodeToParentTransform().m, &ret);
  return ret;
}

Mat4 Node::getNodeToParentTransform(Node* ancestor) const {
  Mat4 t(getNodeToParentTransform());
  // Parents up to, but not including, the ancestor are multiplied in. Null, or a node that is not
  // an ancestor, walks all the way to the root.
  for (Node* p = _parent; p != nullptr && p != ancestor; p = p->getParent()) t = p->getNodeToParentTransform() * t;
  return t;
}

AffineTransform Node::getNodeToParentAffineTransform(Node* ancestor) const {
  AffineTransform t(getNodeToParentAffineTransform());
  for (Node* p = _parent; p != nullptr && p != ancestor; p = p->getParent())
    t = AffineTransformConcat(t, p->getNodeToParentAffineTransform());
  return t;
}

// The given matrix is used until a setter marks the transform dirty again.
void Node::setNodeToParentTransform(const Mat4& transform) {
  _transform = transform;
  _transformDirty = false;
  _transformUpdated = true;
}

const Mat4& Node::getParentToNodeTransform() const {
  // The inverse is recomputed only while _inverseDirty is set.
  if (_inverseDirty) {
    _inverse = getNodeToParentTransform().getInversed();
    _inverseDirty = false;
  }
  return _inverse;
}

AffineTransform Node::getParentToNodeAffineTransform() const {
  AffineTransform ret;
  GLToCGAffine(getParentToNodeTransform().m, &ret);
  return ret;
}

Mat4 Node::getNodeToWorldTransform() const { return getNodeToParentTransform(nullptr); }

AffineTransform Node::getNodeToWorldAffineTransform() const { return getNodeToParentAffineTransform(nullptr); }

// Unlike the parent inverse, this one is computed on every call.
Mat4 Node::getWorldToNodeTransform() const { return getNodeToWorldTransform().getInversed(); }

AffineTransform Node::getWorldToNodeAffineTransform() const {
  return AffineTransformInvert(getNodeToWorldAffineTransform());
}

Mat4 Node::transform(const Mat4& parentTransform) const { return parentTransform * getNodeToParentTransform(); }

void Node::setAdditionalTransform(const AffineTransform& additionalTransform) {
  CGAffineToGL(additionalTransform, _additionalTransform.m);
  _useAdditionalTransform = true;
  raiseTransformFlags();
}

void Node::setAdditionalTransform(const Mat4* additionalTransform) {
  if (additionalTransform == nullptr) {
    _useAdditionalTransform = false;
  } else {
    _additionalTransform = *additionalTransform;
    _useAdditionalTransform = true;
  }
  raiseTransformFlags();
}

namespace {
Vec2 applyToPoint(const Mat4& m, const Vec2& p) {
  Vec3 out;
  // w = 1, so the translation applies to the point.
  m.transformVector(p.x, p.y, 0.0f, 1.0f, &out);
  return Vec2(out.x, out.y);
}
}  // namespace

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
  return applyToPoint(getWorldToNodeTransform(), worldPoint);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const {
  return applyToPoint(getNodeToWorldTransform(), nodePoint);
}

Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const {
  // The AR variants measure from the anchor point instead of the bottom-left corner.
  return convertToNodeSpace(worldPoint) - _anchorPointInPoints;
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const {
  return convertToWorldSpace(nodePoint + _anchorPointInPoints);
}

// No touch (an emptied one from a script) is taken as the origin.
Vec2 Node::convertTouchToNodeSpace(Touch* touch) const {
  // Ends in convertToNodeSpace, which uses the world-to-node inverse.
  return convertToNodeSpace(touch ? touch->getLocation() : Vec2::ZERO);
}

Vec2 Node::convertTouchToNodeSpaceAR(Touch* touch) const {
  return convertToNodeSpaceAR(touch ? touch->getLocation() : Vec2::ZERO);
}

Rect Node::getBoundingBox() const {
  Rect rect(0, 0, _contentSize.width, _contentSize.height);
  // The content rectangle is taken into the parent's space through the node-to-parent affine
  // transform.
  return RectApplyAffineTransform(rect, getNodeToParentAffineTransform());
}

bool isScreenPointInRect(const Vec2& pt, const Camera* camera, const Mat4& worldToLocal, const Rect& rect, Vec3* p) {
  if (!camera || rect.size.width <= 0 || rect.size.height <= 0) return false;

  // Near and far points under the screen point are unprojected, taken into local space, and the
  // ray between them is met with the rectangle's plane at z 0.
  Vec3 Pn(pt.x, pt.y, -1), Pf(pt.x, pt.y, 1);
  Pn = camera->unprojectGL(Pn);
  Pf = camera->unprojectGL(Pf);
  worldToLocal.transformVector(Pn.x, Pn.y, Pn.z, 1.0f, &Pn);
  worldToLocal.transformVector(Pf.x, Pf.y, Pf.z, 1.0f, &Pf);

  Vec3 E = Pf - Pn;
  Vec3 A(rect.origin.x, rect.origin.y, 0);
  Vec3 B(rect.origin.x + rect.size.width, rect.origin.y, 0);
  Vec3 C(rect.origin.x, rect.origin.y + rect.size.height, 0);
  B = B - A;
  C = C - A;
  Vec3 N;
  Vec3::cross(B, C, &N);
  float EdotN = N.dot(E);
  // A ray parallel to the plane never meets it.
  if (EdotN == 0.0f) return false;
  float t = (N.dot(A) - N.dot(Pn)) / EdotN;
  Vec3 P = Pn + E * t;
  if (p) *p = P;
  return rect.containsPoint(Vec2(P.x, P.y));
}

// -------------------------------------------------------------- components

bool Node::addComponent(Component* component) {
  // Created on first use; if allocation fails, the result is false.
  if (!_componentContainer) _componentContainer = new (std::nothrow) ComponentContainer(this);
  return _componentContainer && _componentContainer->add(component);
}

Component* Node::getComponent(const std::string& name) {
  return _componentContainer ? _componentContainer->get(name) : nullptr;
}

bool Node::removeComponent(const std::string& name) {
  return _componentContainer && _componentContainer->remove(name);
}

bool Node::removeComponent(Component* component) {
  return _componentContainer && _componentContainer->remove(component);
}

void Node::removeAllComponents() {
  if (_componentContainer) _componentContainer->removeAll();
}

// ----------------------------------------------------------------- physics

void Node::setPhysicsBody(PhysicsBody* body) {
  if (body == _physicsBody) return;
  PhysicsHooks* hooks = PhysicsHooks::get();
  // Without hooks the call does nothing.
  if (!hooks) return;  // no body exists before the physics installs its hooks
  if (body) {
    hooks->retainBody(body);  // the new body is held before its old node lets go
    // A body still owned by another node is first taken from that node.
    if (Node* owner = hooks->getBodyNode(body)) owner->setPhysicsBody(nullptr);
  }
  if (PhysicsBody* old = _physicsBody) {
    // Nulled first, so any call made during the teardown sees no body.
    _physicsBody = nullptr;
    hooks->removeBodyFromWorld(old);
    hooks->setBodyNode(old, nullptr);
    hooks->releaseBody(old);
    addPhysicsBodyCount(-1);
  }
  if (!body) return;
  _physicsBody = body;
  hooks->setBodyNode(body, this);
  // The scales and the rotation at attachment become the baseline that later pushes divide by or
  // subtract.
  _physicsScaleStartX = _scaleX;
  _physicsScaleStartY = _scaleY;
  _physicsRotationOffset = _rotationZ_X;
  addPhysicsBodyCount(1);
  Node* top = this;
  while (top->_parent) top = top->_parent;
  auto* scene = dynamic_cast<Scene*>(top);
  // Added to a world only when the tree is rooted in a scene that has one. Otherwise
  // attachPhysicsWorld adds it later.
  if (scene && scene->getPhysicsWorld()) {
    _physicsWorld = scene->getPhysicsWorld();
    _physicsTransformDirty = true;
    hooks->addBodyToWorld(_physicsWorld, body);
  }
}

void Node::removeFromPhysicsWorld() {
  if (_physicsBody) PhysicsHooks::get()->removeBodyFromWorld(_physicsBody);
  _physicsWorld = nullptr;
  // The whole subtree leaves the world.
  for (auto* child : _children) child->removeFromPhysicsWorld();
}

void Node::attachPhysicsWorld(PhysicsWorld* world) {
  _physicsWorld = world;
  if (_physicsBody && world) {
    _physicsTransformDirty = true;
    PhysicsHooks::get()->addBodyToWorld(world, _physicsBody);
  }
  for (auto* child : _children) child->attachPhysicsWorld(world);
}

void Node::updatePhysicsBodyTransform(const Mat4& parentTransform, uint32_t parentFlags, float parentScaleX,
                                      float parentScaleY) {
  // Turned off so processParentFlags neither pulls from physics nor clears the dirty flags during
  // this pass.
  _updateTransformFromPhysics = false;
  uint32_t flags = processParentFlags(parentTransform, parentFlags);
  _updateTransformFromPhysics = true;
  float scaleX = parentScaleX * _scaleX;
  float scaleY = parentScaleY * _scaleY;
  // A node without a parent keeps its previous _physicsRotation.
  if (_parent) _physicsRotation = _parent->_physicsRotation + _rotationZ_X;
  if (_physicsBody && ((flags & FLAGS_DIRTY_MASK) || _physicsTransformDirty)) {
    _physicsTransformDirty = false;
    Vec3 world;
    parentTransform.transformVector(_position.x, _position.y, 0.0f, 1.0f, &world);
    // The position goes to world space through the parent transform. The scale is relative to the
    // start: a start of 2, now 1 × 3, pushes 1.5.
    PhysicsHooks::get()->pushBodyTransform(_physicsBody, Vec2(world.x, world.y), scaleX / _physicsScaleStartX,
                                           scaleY / _physicsScaleStartY, _physicsRotation - _physicsRotationOffset);
  }
  // Subtrees without a body have nothing to push.
  for (auto* child : _children)
    if (child->_physicsBodyAssociatedWith > 0)
      child->updatePhysicsBodyTransform(_modelViewTransform, flags, scaleX, scaleY);
}

void Node::updateTransformFromPhysics(const Mat4& /*parentTransform*/, uint32_t parentFlags) {
  // Outside a physics scene there is nothing to follow.
  if (!_physicsBody || !_physicsWorld) return;
  // The dirty state is saved and restored, because the setPosition and setRotation below would
  // otherwise mark the world.
  PhysicsHooks* hooks = PhysicsHooks::get();
  const bool dirty = hooks->isWorldTransformDirty(_physicsWorld);
  const Vec2 position = hooks->getBodyPosition(_physicsBody);
  // The position is pulled only when a parent flag is set or the body has moved from its recorded
  // position.
  if (parentFlags || position != hooks->getBodyRecordedPosition(_physicsBody)) {
    hooks->setBodyRecordedPosition(_physicsBody, position);
    setPosition(_parent ? _parent->convertToNodeSpace(position) : position);
  }
  // The inverse of the push: the rotation at attachment and the parents' kept.
  const float parentRotation = _parent ? _parent->_physicsRotation : 0.0f;
  // The inverse of the push: the attachment offset is added back and the parent's rotation taken
  // away.
  setRotation(hooks->getBodyRotation(_physicsBody) + _physicsRotationOffset - parentRotation);
  hooks->setWorldTransformDirty(_physicsWorld, dirty);
}

// --------------------------------------------------------- colour, opacity

void Node::setOpacity(uint8_t opacity) {
  _displayedOpacity = _realOpacity = opacity;
  updateCascadeOpacity();
}

void Node::updateDisplayedOpacity(uint8_t parentOpacity) {
  // A real opacity of 200 under a parent of 128 gives 25600 / 255 = 100.39, truncated to 100.
  _displayedOpacity = static_cast<uint8_t>(_realOpacity * parentOpacity / 255.0);
  updateColor();
  if (_cascadeOpacityEnabled)
    for (auto* child : _children) child->updateDisplayedOpacity(_displayedOpacity);
}

void Node::setCascadeOpacityEnabled(bool cascadeOpacityEnabled) {
  if (_cascadeOpacityEnabled == cascadeOpacityEnabled) return;
  _cascadeOpacityEnabled = cascadeOpacityEnabled;
  if (cascadeOpacityEnabled)
    updateCascadeOpacity();
  else
    disableCascadeOpacity();
}

void Node::updateCascadeOpacity() {
  uint8_t parentOpacity = 255;
  // The parent contributes only while its own cascade is on; otherwise 255 leaves the real opacity
  // as it is.
  if (_parent && _parent->isCascadeOpacityEnabled()) parentOpacity = _parent->getDisplayedOpacity();
  updateDisplayedOpacity(parentOpacity);
}

void Node::disableCascadeOpacity() {
  // The node's own displayed value goes back to its real one, and each child is recomputed as if
  // under full opacity.
  _displayedOpacity = _realOpacity;
  for (auto* child : _children) child->updateDisplayedOpacity(255);
}

void Node::setColor(const Color3B& color) {
  _displayedColor = _realColor = color;
  updateCascadeColor();
}

void Node::updateDisplayedColor(const Color3B& parentColor) {
  // Scaled per channel as opacity is: 200 under 128 gives 100.
  _displayedColor.r = static_cast<uint8_t>(_realColor.r * parentColor.r / 255.0);
  _displayedColor.g = static_cast<uint8_t>(_realColor.g * parentColor.g / 255.0);
  _displayedColor.b = static_cast<uint8_t>(_realColor.b * parentColor.b / 255.0);
  updateColor();
  if (_cascadeColorEnabled)
    for (auto* child : _children) child->updateDisplayedColor(_displayedColor);
}

void Node::setCascadeColorEnabled(bool cascadeColorEnabled) {
  if (_cascadeColorEnabled == cascadeColorEnabled) return;
  _cascadeColorEnabled = cascadeColorEnabled;
  if (_cascadeColorEnabled)
    updateCascadeColor();
  else
    disableCascadeColor();
}

void Node::updateCascadeColor() {
  Color3B parentColor = Color3B::WHITE;
  // The parent's colour counts only while its cascade is on; otherwise white leaves the real
  // colour as it is.
  if (_parent && _parent->isCascadeColorEnabled()) parentColor = _parent->getDisplayedColor();
  updateDisplayedColor(parentColor);
}

void Node::disableCascadeColor() {
  // Each child is recomputed as if under white, which makes its displayed colour equal to its real
  // one.
  for (auto* child : _children) child->updateDisplayedColor(Color3B::WHITE);
}

}  // namespace kite
