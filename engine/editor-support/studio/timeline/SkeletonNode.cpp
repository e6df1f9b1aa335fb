/*
 * Builds and draws the root bone of a skeleton. init sets a 20 by 20 marker and a position-color
 * GL program, getBoundingBox unites the visible skin rectangles of the root and every sub-bone,
 * and the skin methods look bones up by name in _subBonesMap. Each visit draws children with
 * negative z order first, then the other children, then the skins of every bone in the cached
 * order. When the rack is shown it also queues two render commands: one for the root's own marker
 * and one that draws all sub-bone markers in a single batch. checkSubBonesDirty rebuilds that
 * order lazily from two dirty flags, so every reader calls it first.
 */
#include "editor-support/studio/timeline/SkeletonNode.h"

#include <algorithm>
#include <new>

#include "app/Director.h"
#include "foundation/AffineTransform.h"
#include "foundation/Vec4.h"
#include "platform/GL.h"
#include "platform/GLDraw.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/Renderer.h"

namespace kitestudio {
namespace timeline {

using kite::Node;

SkeletonNode::SkeletonNode() = default;

// Bones of a name already taken belong here too but are not in the name map.
SkeletonNode::~SkeletonNode() {
  // Both passes clear the back pointer only where it still names this skeleton. A bone met in both
  // passes, or one already tied to another skeleton, is left as it is.
  for (BoneNode* bone : getAllSubBones())
    if (bone->_rootSkeleton == this) bone->_rootSkeleton = nullptr;
  for (const auto& entry : _subBonesMap)
    if (entry.second->_rootSkeleton == this) entry.second->_rootSkeleton = nullptr;
}

SkeletonNode* SkeletonNode::create() {
  auto* skeleton = new (std::nothrow) SkeletonNode();
  if (skeleton && skeleton->init()) {
    skeleton->autorelease();
    return skeleton;
  }
  // Reached when allocation or init fails; deleting a null pointer does nothing.
  delete skeleton;
  return nullptr;
}

bool SkeletonNode::init() {
  _rackLength = 20;
  _rackWidth = 20;
  updateVertices();
  setGLProgramState(kite::GLProgramState::getOrCreateWithGLProgramName(kite::GLProgram::SHADER_NAME_POSITION_COLOR_NO_MVP));
  // The skeleton is its own root, like the bones that reach it through _rootSkeleton.
  _rootSkeleton = this;
  return true;
}

kite::Rect SkeletonNode::getBoundingBox() const {
  kite::Rect bounds(0, 0, 0, 0);
  bool empty = true;
  // The root's own skins are already in skeleton space. A ZERO rectangle means there is no visible
  // skin and is left out of the union.
  kite::Rect own = getVisibleSkinsRect();
  if (!own.equals(kite::Rect::ZERO)) uniteBounds(bounds, empty, own);
  for (BoneNode* bone : getAllSubBones()) {
    kite::Rect r = bone->getVisibleSkinsRect();
    if (r.equals(kite::Rect::ZERO)) continue;
    // The bone's transform up to this skeleton maps its skin rectangle into skeleton space before
    // the union.
    uniteBounds(bounds, empty,
                kite::RectApplyAffineTransform(r, bone->getNodeToParentAffineTransform(const_cast<SkeletonNode*>(this))));
  }
  // If no rectangle was united, the zero rectangle at the origin is what gets mapped into parent
  // space.
  return kite::RectApplyAffineTransform(bounds, getNodeToParentAffineTransform());
}

BoneNode* SkeletonNode::getBoneNode(const std::string& boneName) { return _subBonesMap.at(boneName); }

void SkeletonNode::changeSkins(const std::map<std::string, std::string>& boneSkinNameMap) {
  // A null lookup result skips that entry; displaySkin gets the skin name and true.
  for (const auto& entry : boneSkinNameMap)
    if (BoneNode* bone = _subBonesMap.at(entry.first)) bone->displaySkin(entry.second, true);
}

void SkeletonNode::changeSkins(const std::string& skinGroupName) {
  auto it = _skinGroupMap.find(skinGroupName);
  // An unknown group name changes nothing.
  if (it != _skinGroupMap.end()) changeSkins(it->second);
}

void SkeletonNode::addSkinGroup(std::string groupName, std::map<std::string, std::string> boneSkinNameMap) {
  // std::map::emplace leaves an existing entry alone, so a second group with the same name is
  // ignored.
  _skinGroupMap.emplace(std::move(groupName), std::move(boneSkinNameMap));
}

void SkeletonNode::updateVertices() {
  const float length = static_cast<float>(_rackLength);
  const float width = static_cast<float>(_rackWidth);
  const kite::Vec2 anchor = _anchorPointInPoints;
  // Two diamonds around the anchor, each four corners in triangle-strip order. With the default 20
  // by 20 rack, corners 0 to 3 span x ±2.5 and y ±10, and corners 4 to 7 span x ±10 and y ±2.5.
  const kite::Vec2 shape[8] = {{0, -width / 2}, {length / 8, 0}, {-length / 8, 0}, {0, width / 2},
                               {0, -width / 8}, {-length / 2, 0}, {length / 2, 0}, {0, width / 8}};
  for (int i = 0; i < 8; ++i) _squareVertices[i] = shape[i] + anchor;
  _transformUpdated = _transformDirty = _inverseDirty = _contentSizeDirty = true;
}

void SkeletonNode::updateColor() {
  for (auto& color : _squareColors) color = _rackColor;
  _transformUpdated = _transformDirty = _inverseDirty = _contentSizeDirty = true;
}

void SkeletonNode::visit(kite::Renderer* renderer, const kite::Mat4& parentTransform, uint32_t parentFlags) {
  // Returns before the matrix push, so each push below has its pop.
  if (!_visible) return;
  uint32_t flags = processParentFlags(parentTransform, parentFlags);
  _director->pushMatrix(kite::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
  _director->loadMatrix(kite::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW, _modelViewTransform);

  if (!_children.empty()) {
    // A child with z order 0 goes in the second pass, after the negative ones.
    sortAllChildren();
    for (ssize_t i = 0; i < _children.size(); ++i) {
      Node* child = _children.at(i);
      if (child->getLocalZOrder() < 0) child->visit(renderer, _modelViewTransform, flags);
    }
    for (ssize_t i = 0; i < _children.size(); ++i) {
      Node* child = _children.at(i);
      if (child->getLocalZOrder() >= 0) child->visit(renderer, _modelViewTransform, flags);
    }
  }
  // Brings the bone order up to date before skins are visited in that order.
  checkSubBonesDirty();
  for (BoneNode* bone : _subOrderedAllBones) visitSkins(renderer, bone);

  if (_isRackShow) {
    draw(renderer, _modelViewTransform, flags);
    // Stored in a member because the lambda runs later, when the renderer executes the command,
    // after visit has returned.
    _batchTransform = _modelViewTransform;
    _batchBoneCommand.init(_globalZOrder, _batchTransform, parentFlags);
    _batchBoneCommand.func = [this]() { batchDrawAllSubBones(_batchTransform); };
    renderer->addCommand(&_batchBoneCommand);
  }
  _director->popMatrix(kite::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
}

void SkeletonNode::draw(kite::Renderer* renderer, const kite::Mat4& transform, uint32_t flags) {
  _customCommand.init(_globalZOrder, transform, flags);
  // Kept in members for the same reason: onDraw runs when the renderer executes the command.
  _drawTransform = transform;
  _drawFlags = flags;
  _customCommand.func = [this]() { onDraw(_drawTransform, _drawFlags); };
  renderer->addCommand(&_customCommand);
  // The 8 corners are transformed on the CPU by _modelViewTransform and divided by w, so onDraw
  // hands finished positions to GL.
  for (int i = 0; i < 8; ++i) {
    kite::Vec4 p;
    _modelViewTransform.transformVector(kite::Vec4(_squareVertices[i].x, _squareVertices[i].y, _positionZ, 1), &p);
    _noMVPVertices[i] = kite::Vec3(p.x / p.w, p.y / p.w, p.z / p.w);
  }
}

void SkeletonNode::onDraw(const kite::Mat4& transform, uint32_t /*flags*/) {
  // If binding fails, nothing is drawn or counted.
  if (!bindMarkerArrays(transform, _noMVPVertices, _squareColors)) return;
  // One strip of four vertices per diamond; all 8 are counted.
  kite::GL::drawArrays(GL_TRIANGLE_STRIP, 0, 4);
  kite::GL::drawArrays(GL_TRIANGLE_STRIP, 4, 4);
  countDrawn(8);
}

void SkeletonNode::batchDrawAllSubBones(const kite::Mat4& transform) {
  checkSubBonesDirty();
  // Only the count resets here; both buffers keep their size between frames, so getBatchCapacity
  // only grows.
  _batchedVeticesCount = 0;
  for (BoneNode* bone : _subOrderedAllBones) batchBoneDrawToSkeleton(bone);
  if (_batchedVeticesCount == 0) return;
  if (!bindMarkerArrays(transform, _batchedBoneVetices.data(), _batchedBoneColors.data())) return;
  // Each bone's four corners form a separate fan starting at 0, 4, 8 and so on.
  for (int i = 0; i < _batchedVeticesCount; i += 4) kite::GL::drawArrays(GL_TRIANGLE_FAN, i, 4);
  countDrawn(_batchedVeticesCount);
}

void SkeletonNode::batchBoneDrawToSkeleton(BoneNode* bone) {
  // A bone the visiting camera cannot see adds no vertices.
  if (!bone->isVisitableByVisitingCamera()) return;
  kite::Vec3 vertices[4];
  transformMarker(bone, vertices);
  const size_t count = static_cast<size_t>(_batchedVeticesCount);
  // Grows ahead of need. For example, with size 100 and 96 vertices queued, 100 < 104, so both
  // arrays become 196 long before four more are written.
  if (_batchedBoneVetices.size() < count + 8) {
    _batchedBoneVetices.resize(count + 100);
    _batchedBoneColors.resize(count + 100);
  }
  for (size_t i = 0; i < 4; ++i) {
    _batchedBoneVetices[count + i] = vertices[i];
    _batchedBoneColors[count + i] = bone->_squareColors[i];
  }
  _batchedVeticesCount += 4;
}

void SkeletonNode::checkSubBonesDirty() {
  // _rebuildCount counts only full rebuilds; a re-sort alone leaves it unchanged.
  if (_sortedAllBonesDirty) {
    ++_rebuildCount;
    // A depth-first walk from the direct child bones with an explicit stack. An invisible bone is
    // dropped together with its whole subtree, since its children are never pushed.
    _subOrderedAllBones.clear();
    std::vector<BoneNode*> stack;
    for (BoneNode* bone : _childBones)
      if (bone->isVisible()) stack.push_back(bone);
    while (!stack.empty()) {
      BoneNode* top = stack.back();
      stack.pop_back();
      _subOrderedAllBones.pushBack(top);
      for (BoneNode* child : top->_childBones)
        if (child->isVisible()) stack.push_back(child);
    }
    _sortedAllBonesDirty = false;
  }
  if (_subBonesOrderDirty) {
    // The stack walk gives no useful order, so this sort sets the drawing order.
    std::sort(_subOrderedAllBones.begin(), _subOrderedAllBones.end(), kite::nodeComparisonLess);
    _subBonesOrderDirty = false;
  }
}

}  // namespace timeline
}  // namespace kitestudio
