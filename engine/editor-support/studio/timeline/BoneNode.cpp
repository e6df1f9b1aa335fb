/*
 * Implements the bone node. It mirrors its node-tree children into two lists, child bones and
 * skins. When the bone belongs to a skeleton, it registers itself and every bone under it in the
 * root skeleton's name map and marks the skeleton's order caches dirty. Child changes go through
 * the addChild and removeChild overrides so the lists follow the tree, and the helpers split bones
 * from skins by dynamic type. The marker is a four-vertex fan built from the rack length and width
 * around the anchor; draw transforms it on the CPU and a queued custom command draws it.
 */
#include "editor-support/studio/timeline/BoneNode.h"

#include <algorithm>
#include <new>

#include "app/Director.h"
#include "foundation/Vec4.h"
#include "foundation/Utils.h"
#include "editor-support/studio/timeline/SkeletonNode.h"
#include "platform/GL.h"
#include "platform/GLDraw.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"

namespace kitestudio {
namespace timeline {

using kite::Node;

BoneNode::BoneNode() = default;

BoneNode::~BoneNode() = default;

BoneNode* BoneNode::create() {
  // With nothrow, a failed allocation yields null, which passes through the harmless delete to a
  // null return; a constructed bone is handed out autoreleased.
  auto* bone = new (std::nothrow) BoneNode();
  if (bone && bone->init()) {
    bone->autorelease();
    return bone;
  }
  delete bone;
  return nullptr;
}

// The integer becomes the marker's rack length, while the width keeps the default of 20 set by
// init.
BoneNode* BoneNode::create(int length) {
  BoneNode* bone = create();
  if (bone) bone->setDebugDrawLength(static_cast<float>(length));
  return bone;
}

// Sets the 50 by 20 marker and builds its vertices and colours before binding the position-colour
// program that takes positions without an MVP. That is why draw transforms the marker on the CPU.
bool BoneNode::init() {
  _rackLength = 50;
  _rackWidth = 20;
  updateVertices();
  updateColor();
  setGLProgramState(kite::GLProgramState::getOrCreateWithGLProgramName(kite::GLProgram::SHADER_NAME_POSITION_COLOR_NO_MVP));
  return true;
}

// The lists follow the node tree: a child joins them only once it was adopted.
void BoneNode::addChild(Node* child, int localZOrder, int tag) {
  Node::addChild(child, localZOrder, tag);
  if (child && child->getParent() == this) addToChildrenListHelper(child);
}

// Same adoption check as the tag overload, so a refused child never reaches the bone or skin list.
void BoneNode::addChild(Node* child, int localZOrder, const std::string& name) {
  Node::addChild(child, localZOrder, name);
  if (child && child->getParent() == this) addToChildrenListHelper(child);
}

void BoneNode::addSkin(Node* skin, bool display) { addSkin(skin, display, false); }

void BoneNode::addSkin(Node* skin, bool display, bool hideOthers) {
  // The skin is checked before anything changes, so a refused skin hides no other skin.
  if (!canAdopt(skin)) return;
  if (hideOthers)
    for (Node* other : _boneSkins) other->setVisible(false);
  Node::addChild(skin);
  skin->setVisible(display);
}

void BoneNode::removeChild(Node* child, bool cleanup) {
  // Only direct children are handled, and the lists are updated before the base removal, so a
  // leaving bone's subtree is still reachable while it is deregistered.
  if (!child || child->getParent() != this) return;
  removeFromChildrenListHelper(child);
  Node::removeChild(child, cleanup);
}

void BoneNode::removeAllChildrenWithCleanup(bool cleanup) {
  // A copy is walked so every child is taken out of the mirror lists before the base call empties
  // _children.
  const kite::Vector<Node*> children = _children;
  for (Node* child : children) removeFromChildrenListHelper(child);
  Node::removeAllChildrenWithCleanup(cleanup);
}

// A skin that is not in the list shows nothing; with hideOthers it still hides all the others.
void BoneNode::displaySkin(Node* skin, bool hideOthers) {
  for (Node* boneSkin : _boneSkins) {
    if (boneSkin == skin)
      boneSkin->setVisible(true);
    else if (hideOthers)
      boneSkin->setVisible(false);
  }
}

void BoneNode::displaySkin(const std::string& skinName, bool hideOthers) {
  // Matching by name shows every skin with that name, so duplicates all become visible.
  for (Node* boneSkin : _boneSkins) {
    if (boneSkin->getName() == skinName)
      boneSkin->setVisible(true);
    else if (hideOthers)
      boneSkin->setVisible(false);
  }
}

kite::Vector<Node*> BoneNode::getVisibleSkins() const {
  kite::Vector<Node*> skins;
  for (Node* skin : _boneSkins)
    if (skin->isVisible()) skins.pushBack(skin);
  return skins;
}

// Example: bounds (0,0,50,20) and rect (40,-5,30,10) give min (0,-5) and max (70,20), so bounds
// becomes (0,-5,70,25).
void BoneNode::uniteBounds(kite::Rect& bounds, bool& empty, const kite::Rect& rect) {
  if (empty) {
    bounds = rect;
    empty = false;
    return;
  }
  const float minx = std::min(rect.getMinX(), bounds.getMinX());
  const float miny = std::min(rect.getMinY(), bounds.getMinY());
  const float maxx = std::max(rect.getMaxX(), bounds.getMaxX());
  const float maxy = std::max(rect.getMaxY(), bounds.getMaxY());
  bounds.setRect(minx, miny, maxx - minx, maxy - miny);
}

kite::Rect BoneNode::getVisibleSkinsRect() const {
  kite::Rect result(0, 0, 0, 0);
  kite::Rect bounds(0, 0, 0, 0);
  bool empty = true;
  // The rack rectangle seeds the bounds only when the marker is enabled both on this bone and on
  // its root skeleton.
  if (_isRackShow && _rootSkeleton && _rootSkeleton->_isRackShow) {
    bounds.setRect(0, 0, static_cast<float>(_rackLength), static_cast<float>(_rackWidth));
    empty = false;
  }
  for (Node* skin : _boneSkins) {
    // A skin's bounding box is in its parent's space, which is this bone's space, so it can be
    // merged directly.
    kite::Rect r = skin->getBoundingBox();
    if (!skin->isVisible() || r.equals(kite::Rect::ZERO)) continue;
    uniteBounds(bounds, empty, r);
    result = bounds;
  }
  return result;
}

kite::Rect BoneNode::getBoundingBox() const {
  // Maps the bone-space skin bounds through the node-to-parent transform, so the box is in the
  // parent's space like any node's bounding box.
  return kite::RectApplyAffineTransform(getVisibleSkinsRect(), getNodeToParentAffineTransform());
}

void BoneNode::setBlendFunc(const kite::BlendFunc& blendFunc) {
  // Returns early when nothing changes, so a skin given its own blend function later keeps it
  // until the bone's function actually changes.
  if (_blendFunc.src == blendFunc.src && _blendFunc.dst == blendFunc.dst) return;
  _blendFunc = blendFunc;
  for (Node* skin : _boneSkins)
    if (auto* blend = dynamic_cast<kite::BlendProtocol*>(skin)) blend->setBlendFunc(blendFunc);
}

void BoneNode::setDebugDrawLength(float length) {
  // The length is kept as an int field, and the marker vertices are rebuilt to match.
  _rackLength = kite::utils::truncateToInt32(length);
  updateVertices();
}

void BoneNode::setDebugDrawWidth(float width) {
  _rackWidth = kite::utils::truncateToInt32(width);
  updateVertices();
}

void BoneNode::setDebugDrawColor(const kite::Color4F& color) {
  _rackColor = color;
  updateColor();
}

void BoneNode::setContentSize(const kite::Size& size) {
  // The marker sits relative to the anchor in points, which both content size and anchor point
  // change, so the vertices are rebuilt.
  Node::setContentSize(size);
  updateVertices();
}

void BoneNode::setAnchorPoint(const kite::Vec2& anchorPoint) {
  Node::setAnchorPoint(anchorPoint);
  updateVertices();
}

void BoneNode::setVisible(bool visible) {
  // Only a real change dirties both of the root skeleton's order caches.
  if (_visible == visible) return;
  Node::setVisible(visible);
  if (_rootSkeleton) {
    _rootSkeleton->_subBonesOrderDirty = true;
    _rootSkeleton->_sortedAllBonesDirty = true;
  }
}

void BoneNode::setLocalZOrder(int localZOrder) {
  Node::setLocalZOrder(localZOrder);
  // Only the sub-bone order is flagged; the all-bones sorted flag is left as it is.
  if (_rootSkeleton) _rootSkeleton->_subBonesOrderDirty = true;
}

void BoneNode::setName(const std::string& name) {
  const std::string oldName = getName();
  Node::setName(name);
  // Re-keys the root skeleton's name map when the name actually changes.
  if (!_rootSkeleton || oldName == name) return;
  auto& map = _rootSkeleton->_subBonesMap;
  BoneNode* entry = map.at(oldName);
  // The entry moves only if the old name is mapped and the new name is free; on a clash the bone
  // already under the new name keeps it. The retain and release keep the entry alive while the map
  // drops its reference.
  if (entry && !map.at(name)) {
    entry->retain();
    map.erase(oldName);
    map.insert(name, entry);
    entry->release();
  }
}

void BoneNode::updateDisplayedColor(const kite::Color3B& parentColor) {
  (void)parentColor;
  if (!_cascadeColorEnabled) return;
  // Pushes the bone's own displayed colour down to its skins only; child bones are not touched
  // here.
  for (Node* skin : _boneSkins) skin->updateDisplayedColor(_displayedColor);
}

void BoneNode::updateDisplayedOpacity(uint8_t parentOpacity) {
  (void)parentOpacity;
  if (!_cascadeOpacityEnabled) return;
  for (Node* skin : _boneSkins) skin->updateDisplayedOpacity(_displayedOpacity);
}

void BoneNode::disableCascadeOpacity() {
  // Each skin's displayed opacity is reset to full, dropping what the bone passed down.
  for (Node* skin : _boneSkins) skin->updateDisplayedOpacity(255);
}

void BoneNode::disableCascadeColor() {
  for (Node* skin : _boneSkins) skin->updateDisplayedColor(kite::Color3B::WHITE);
}

void BoneNode::updateColor() {
  for (auto& color : _squareColors) color = _rackColor;
  // All four corners share the rack colour, and the transform flags are raised so the next visit
  // recomputes it.
  _transformUpdated = _transformDirty = _inverseDirty = _contentSizeDirty = true;
}

// Builds a kite shape relative to the anchor, with the base at the anchor, the widest point at a
// tenth of the length and the tip at full length on +x. With 50 by 20 the corners are (5,-10),
// (0,0), (5,10) and (50,0). As a fan this gives triangles (0,1,2) and (0,2,3).
void BoneNode::updateVertices() {
  const float length = static_cast<float>(_rackLength);
  const float width = static_cast<float>(_rackWidth);
  const kite::Vec2 anchor = _anchorPointInPoints;
  _squareVertices[0] = kite::Vec2(0.1f * length, -width * 0.5f) + anchor;
  _squareVertices[1] = kite::Vec2(0, 0) + anchor;
  _squareVertices[2] = kite::Vec2(0.1f * length, width * 0.5f) + anchor;
  _squareVertices[3] = kite::Vec2(length, 0) + anchor;
  _transformUpdated = _transformDirty = _inverseDirty = _contentSizeDirty = true;
}

void BoneNode::addToChildrenListHelper(Node* child) {
  if (!child) return;
  // Any BoneNode, a SkeletonNode included, goes to the bone list; every other node counts as a
  // skin.
  if (auto* bone = dynamic_cast<BoneNode*>(child))
    addToBoneList(bone);
  else
    addToSkinList(child);
}

void BoneNode::removeFromChildrenListHelper(Node* child) {
  if (auto* bone = dynamic_cast<BoneNode*>(child))
    removeFromBoneList(bone);
  else
    removeFromSkinList(child);
}

void BoneNode::addToBoneList(BoneNode* bone) {
  _childBones.pushBack(bone);
  // Without a root skeleton only the list changes; the subtree is registered later, when this
  // bone's parent adds it through getAllSubBones.
  if (!_rootSkeleton) return;
  auto* skeleton = dynamic_cast<SkeletonNode*>(bone);
  // A nested skeleton, or a bone already tied to a skeleton, is not re-registered; only the order
  // caches are dirtied.
  if (skeleton || bone->_rootSkeleton) {
    _rootSkeleton->_subBonesOrderDirty = true;
    _rootSkeleton->_sortedAllBonesDirty = true;
    return;
  }
  // The subtree is collected first, then the bone itself is appended, and every member takes this
  // bone's root.
  kite::Vector<BoneNode*> joining = bone->getAllSubBones();
  joining.pushBack(bone);
  for (BoneNode* sub : joining) {
    sub->_rootSkeleton = _rootSkeleton;
    const std::string& name = sub->getName();
    // On a duplicate name the bone registered first keeps the map entry.
    if (!_rootSkeleton->_subBonesMap.at(name)) {
      _rootSkeleton->_subBonesMap.insert(name, sub);
      _rootSkeleton->_subBonesOrderDirty = true;
      _rootSkeleton->_sortedAllBonesDirty = true;
    }
  }
}

void BoneNode::removeFromBoneList(BoneNode* bone) {
  if (_rootSkeleton) {
    // Mirrors addToBoneList: a nested skeleton only dirties the caches.
    if (dynamic_cast<SkeletonNode*>(bone)) {
      _rootSkeleton->_subBonesOrderDirty = true;
      _rootSkeleton->_sortedAllBonesDirty = true;
    } else {
      kite::Vector<BoneNode*> leaving = bone->getAllSubBones();
      leaving.pushBack(bone);
      SkeletonNode* skeleton = _rootSkeleton;
      for (BoneNode* sub : leaving) {
        // Bones already detached are skipped. An entry is erased only when it points at this very
        // bone, so another bone sharing the name keeps its entry.
        if (!sub->_rootSkeleton) continue;
        sub->_rootSkeleton = nullptr;
        if (skeleton->_subBonesMap.at(sub->getName()) == sub) {
          skeleton->_subBonesMap.erase(sub->getName());
          skeleton->_subBonesOrderDirty = true;
          skeleton->_sortedAllBonesDirty = true;
        }
      }
    }
  }
  _childBones.eraseObject(bone);
}

void BoneNode::addToSkinList(Node* skin) {
  _boneSkins.pushBack(skin);
  if (auto* blend = dynamic_cast<kite::BlendProtocol*>(skin)) {
    const kite::BlendFunc& current = blend->getBlendFunc();
    // A new skin takes the bone's blend function when its own differs.
    if (current.src != _blendFunc.src || current.dst != _blendFunc.dst) blend->setBlendFunc(_blendFunc);
  }
}

void BoneNode::removeFromSkinList(Node* skin) { _boneSkins.eraseObject(skin); }

kite::Vector<BoneNode*> BoneNode::getAllSubBones() const {
  kite::Vector<BoneNode*> result;
  // The walk uses an explicit stack, not recursion. For children A (which has child A1) and B, the
  // result is B, A, A1, and the bone itself is not included.
  std::vector<BoneNode*> stack(_childBones.begin(), _childBones.end());
  while (!stack.empty()) {
    BoneNode* top = stack.back();
    stack.pop_back();
    result.pushBack(top);
    for (BoneNode* child : top->_childBones) stack.push_back(child);
  }
  return result;
}

kite::Vector<Node*> BoneNode::getAllSubSkins() const {
  kite::Vector<Node*> result;
  // Only bones below this one contribute, so this bone's own skins are not in the result.
  for (BoneNode* bone : getAllSubBones())
    for (Node* skin : bone->_boneSkins) result.pushBack(skin);
  return result;
}

void BoneNode::sortAllChildren() {
  // The mirror lists are sorted with the node comparison while _reorderChildDirty is still set,
  // before the base call handles _children.
  if (_reorderChildDirty) {
    std::sort(_childBones.begin(), _childBones.end(), kite::nodeComparisonLess);
    std::sort(_boneSkins.begin(), _boneSkins.end(), kite::nodeComparisonLess);
  }
  Node::sortAllChildren();
}

void BoneNode::transformMarker(const BoneNode* bone, kite::Vec3* out) {
  const kite::Mat4& mv = bone->getModelViewTransform();
  for (int i = 0; i < 4; ++i) {
    kite::Vec4 p;
    // Applies the full model-view matrix including the bone's z, then divides by w. The results
    // are final positions that the no-MVP shader uses as they are.
    mv.transformVector(kite::Vec4(bone->_squareVertices[i].x, bone->_squareVertices[i].y, bone->_positionZ, 1), &p);
    out[i] = kite::Vec3(p.x / p.w, p.y / p.w, p.z / p.w);
  }
}

void BoneNode::draw(kite::Renderer* renderer, const kite::Mat4& transform, uint32_t flags) {
  // The callback reads _drawTransform and _drawFlags later, when the renderer runs the command.
  _customCommand.init(_globalZOrder, transform, flags);
  // Held by the node, so the callback captures one pointer and fits in place.
  _drawTransform = transform;
  _drawFlags = flags;
  _customCommand.func = [this]() { onDraw(_drawTransform, _drawFlags); };
  renderer->addCommand(&_customCommand);
  // The corners are transformed right after queuing, which is still before the renderer runs the
  // callback that reads them.
  transformMarker(this, _noMVPVertices);
}

bool BoneNode::bindMarkerArrays(const kite::Mat4& transform, const kite::Vec3* vertices,
                                const kite::Color4F* colors) {
  kite::GLProgram* program = getGLProgram();
  // With no program nothing is bound, and the caller skips the draw.
  if (!program) return false;
  program->use();
  program->setUniformsForBuiltins(transform);
  kite::GL::enableVertexAttribs((1u << kite::GLProgram::VERTEX_ATTRIB_POSITION) |
                                (1u << kite::GLProgram::VERTEX_ATTRIB_COLOR));
  // Buffer 0 is bound so the attribute pointers refer to the node's client-side arrays.
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glVertexAttribPointer(kite::GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, 0, vertices);
  glVertexAttribPointer(kite::GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_FLOAT, GL_FALSE, 0, colors);
  kite::GL::blendFunc(_blendFunc.src, _blendFunc.dst);
  return true;
}

void BoneNode::countDrawn(int vertices) const {
  // Renderer statistics are updated only when a director is present.
  if (auto* renderer = _director ? _director->getRenderer() : nullptr) {
    renderer->addDrawnBatches(1);
    renderer->addDrawnVertices(vertices);
  }
}

void BoneNode::onDraw(const kite::Mat4& transform, uint32_t /*flags*/) {
  if (!bindMarkerArrays(transform, _noMVPVertices, _squareColors)) return;
  // Four vertices as a fan cover both triangles of the kite.
  kite::GL::drawArrays(GL_TRIANGLE_FAN, 0, 4);
  countDrawn(4);
}

void BoneNode::visit(kite::Renderer* renderer, const kite::Mat4& parentTransform, uint32_t parentFlags) {
  if (!_visible) return;
  // The model-view stack is pushed and loaded here and popped at the end on every path that got
  // past the visibility check.
  uint32_t flags = processParentFlags(parentTransform, parentFlags);
  _director->pushMatrix(kite::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
  _director->loadMatrix(kite::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW, _modelViewTransform);

  // The marker is drawn here only for a bone outside any skeleton.
  const bool drawMarker = isVisitableByVisitingCamera() && _isRackShow && !_rootSkeleton;
  if (!_children.empty()) {
    sortAllChildren();
    // Inside a skeleton the skins are skipped here; child bones and other children are still
    // visited.
    auto skipped = [this](Node* child) { return _rootSkeleton && _boneSkins.contains(child); };
    ssize_t i = 0;
    // Children with negative local z come before the marker and the rest come after it, so the
    // marker sits between them in draw order.
    for (; i < _children.size(); ++i) {
      Node* child = _children.at(i);
      if (child->getLocalZOrder() >= 0) break;
      if (!skipped(child)) child->visit(renderer, _modelViewTransform, flags);
    }
    if (drawMarker) draw(renderer, _modelViewTransform, flags);
    for (; i < _children.size(); ++i) {
      Node* child = _children.at(i);
      if (!skipped(child)) child->visit(renderer, _modelViewTransform, flags);
    }
  } else if (drawMarker) {
    draw(renderer, _modelViewTransform, flags);
  }
  _director->popMatrix(kite::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
}

// Visits only the given bone's skins with that bone's model-view transform; a hidden bone draws
// nothing.
void BoneNode::visitSkins(kite::Renderer* renderer, BoneNode* bone) const {
  if (!bone->_visible) return;
  _director->pushMatrix(kite::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
  _director->loadMatrix(kite::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW, bone->_modelViewTransform);
  if (!bone->_boneSkins.empty()) {
    bone->sortAllChildren();
    for (Node* skin : bone->_boneSkins) skin->visit(renderer, bone->_modelViewTransform, 1);
  }
  _director->popMatrix(kite::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
}

}  // namespace timeline
}  // namespace kitestudio
