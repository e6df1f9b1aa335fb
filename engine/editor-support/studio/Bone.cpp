/*
 * Places one bone of an armature and keeps its bone tree. update combines the tweened frame in
 * _tweenData, the rest pose in _boneData (data version 0.3 and up), the bone's own node transform
 * and its parent bone's world values into _worldInfo and _worldTransform. It then refreshes the
 * display and updates the child bones in turn. Bones link through _parentBone and the _children
 * list, which setParentBone and addChildBone keep free of cycles. The bone holds its tween data,
 * tween, display manager, world info and bone data by reference count, and display calls go to the
 * display manager.
 */
#include "editor-support/studio/Bone.h"

#include <algorithm>

#include "editor-support/studio/Armature.h"
#include "editor-support/studio/ArmatureAnimation.h"
#include "editor-support/studio/ArmatureDatas.h"
#include "editor-support/studio/DecorativeDisplay.h"
#include "editor-support/studio/DisplayFactory.h"
#include "editor-support/studio/DisplayManager.h"
#include "editor-support/studio/TransformHelp.h"
#include "editor-support/studio/Tween.h"
#include "foundation/AffineTransform.h"
#include "foundation/Log.h"
#include "nodes/NodeUtils.h"

namespace kitestudio {

namespace {
// pi / 180.
constexpr float kDegreesToRadians = 0.017453292f;

template <typename T>
void dropOwned(T*& p) {
  // Releasing and nulling lets init() replace an object without leaking it, and a later call with
  // null does nothing.
  if (p) p->release();
  p = nullptr;
}

// Whether other is bone or lies on its parent chain, which setParentBone
// keeps free of loops.
bool onParentChain(const Bone* bone, const Bone* other) {
  for (; bone; bone = bone->getParentBone())
    if (bone == other) return true;
  return false;
}

// Whether other is bone or one of the bones under it, each taken once.
bool leadsTo(Bone* bone, const Bone* other) {
  // Walks downward from bone through its children, casting each node to Bone.
  return kite::utils::reaches(bone, other, [](Bone* current, auto& take) {
    for (auto* child : current->getChildren()) take(dynamic_cast<Bone*>(child));
  });
}
}  // namespace

Bone* Bone::create() { return create(""); }

Bone* Bone::create(const std::string& name) {
  auto* bone = new Bone();
  if (bone->init(name)) {
    bone->autorelease();
    return bone;
  }
  delete bone;
  return nullptr;
}

Bone::Bone() = default;

Bone::~Bone() {
  // Releasing the child armature through the setter also clears its parent bone.
  setChildArmature(nullptr);
  // Child bones are not node children: their node parent stays the armature.
  // Plain nodes a script added share the list; they lose this parent, as a
  // node's children do.
  for (auto* child : _children) {
    if (auto* bone = dynamic_cast<Bone*>(child)) {
      bone->_parentBone = nullptr;
    } else if (child->getParent() == this) {
      child->setParent(nullptr);
    }
  }
  _children.clear();
  dropOwned(_tweenData);
  dropOwned(_tween);
  dropOwned(_displayManager);
  dropOwned(_worldInfo);
  dropOwned(_boneData);
}

bool Bone::init() { return init(""); }

// Each owned object is released and rebuilt, so calling init again resets the bone. It always
// returns true.
bool Bone::init(const std::string& name) {
  setName(name);
  dropOwned(_tweenData);
  _tweenData = new FrameData();
  dropOwned(_tween);
  _tween = new Tween();
  _tween->init(this);
  dropOwned(_displayManager);
  _displayManager = new DisplayManager();
  _displayManager->init(this);
  dropOwned(_worldInfo);
  _worldInfo = new BaseData();
  dropOwned(_boneData);
  _boneData = new BoneData();
  _boneData->init();
  return true;
}

void Bone::setBoneData(BoneData* boneData) {
  // Null is logged and the current data is kept.
  if (!boneData) {
    kite::log("Bone: %s given no bone data", getName().c_str());
    return;
  }
  // The new data is retained before the old is released. Passing the current data again keeps it
  // and still reloads the name and z order and rebuilds the display list.
  if (boneData != _boneData) {
    boneData->retain();
    if (_boneData) _boneData->release();
    _boneData = boneData;
  }
  setName(_boneData->name);
  _localZOrder = _boneData->zOrder;
  if (_displayManager) _displayManager->initDisplayList(_boneData);
}

void Bone::setArmature(Armature* armature) {
  _armature = armature;
  if (armature) {
    if (_tween) _tween->setAnimation(armature->getAnimation());
    ArmatureData* data = armature->getArmatureData();
    // With no armature data the version is 0, so update and updateZOrder use the pre-0.3 rules.
    _dataVersion = data ? data->dataVersion : 0;
    _armatureParentBone = armature->getParentBone();
  } else {
    // The armature's animation may go with it.
    if (_tween) _tween->setAnimation(nullptr);
    _armatureParentBone = nullptr;
  }
}

void Bone::setChildArmature(Armature* armature) {
  if (armature == _childArmature) return;
  // Only passing null detaches the current child armature from this bone.
  if (!armature && _childArmature) _childArmature->setParentBone(nullptr);
  if (armature) armature->retain();
  if (_childArmature) _childArmature->release();
  _childArmature = armature;
}

kite::Mat4 Bone::getNodeToWorldTransform() const {
  // Without an armature, the bone's own transform is taken as world.
  if (!_armature) return _worldTransform;
  return kite::TransformConcat(_armature->getNodeToWorldTransform(), _worldTransform);
}

void Bone::updateColor() {
  kite::Node* display = getDisplayRenderNode();
  if (!display) return;
  // Scales the displayed colour by the tweened one and clamps the result: tween 128 with displayed
  // 255 gives 128, and tween 255 with displayed 100 gives 100.
  auto channel = [](int tween, int displayed) { return static_cast<uint8_t>(std::clamp(tween * displayed / 255, 0, 255)); };
  display->setColor(kite::Color3B(channel(_tweenData->r, _displayedColor.r), channel(_tweenData->g, _displayedColor.g),
                                  channel(_tweenData->b, _displayedColor.b)));
  display->setOpacity(channel(_tweenData->a, _displayedOpacity));
}

void Bone::update(float dt) {
  if (!_worldInfo) return;  // init never ran: nothing to place
  // A parent clears its flag only after updating its children, so a moved parent still marks the
  // child dirty in the same frame.
  if (_parentBone) _boneTransformDirty = _boneTransformDirty || _parentBone->isTransformDirty();
  if (_armatureParentBone && !_boneTransformDirty) _boneTransformDirty = _armatureParentBone->isTransformDirty();

  if (_boneTransformDirty) {
    BaseData& info = *_worldInfo;
    info.copy(_tweenData);
    // From version 0.3 on, the rest pose in _boneData is folded into the frame values through
    // TransformHelp::nodeConcat before the node transform is added.
    if (_dataVersion >= 0.3f) {
      TransformHelp::nodeConcat(info, *_boneData);
      info.scaleX -= 1;
      info.scaleY -= 1;
    }
    info.x += getPositionX();
    info.y += getPositionY();
    info.scaleX *= getScaleX();
    info.scaleY *= getScaleY();
    // Rotation is in degrees and is converted here; it is added to skewX and taken from skewY, the
    // same sign rule as BaseData::subtract.
    info.skewX += getSkewX() + getRotationSkewX() * kDegreesToRadians;
    info.skewY += getSkewY() - getRotationSkewY() * kDegreesToRadians;
    // A parent bone in this armature takes precedence over the bone that owns the armature.
    if (_parentBone)
      applyParentTransform(_parentBone);
    else if (_armatureParentBone)
      applyParentTransform(_armatureParentBone);
    TransformHelp::nodeToMatrix(info, _worldTransform);
    // In a nested armature the world transform also picks up the armature's transform within its
    // parent.
    if (_armatureParentBone)
      _worldTransform = kite::TransformConcat(_worldTransform, _armature->getNodeToParentTransform());
  }

  // The display is refreshed when either the bone or the whole armature has moved.
  const bool displayDirty = _boneTransformDirty || (_armature && _armature->getArmatureTransformDirty());
  DisplayFactory::updateDisplay(this, dt, displayDirty);
  for (auto* child : _children)
    if (auto* bone = dynamic_cast<Bone*>(child)) bone->update(dt);
  // Cleared only after the children have seen it.
  _boneTransformDirty = false;
}

// Maps the local position through the linear part of the parent's world matrix and then offsets it
// by the parent's position. Scales multiply and skews add. Example: an identity matrix, parent at
// (10,5) and child at (2,3) give (12,8).
void Bone::applyParentTransform(Bone* parent) {
  if (!parent->_worldInfo) return;  // a parent that never went through init
  const kite::Mat4& m = parent->_worldTransform;
  const float a = m.m[0], b = m.m[1], c = m.m[4], d = m.m[5];
  const BaseData& p = *parent->_worldInfo;
  BaseData& info = *_worldInfo;
  const float x = info.x, y = info.y;
  info.x = x * a + y * c + p.x;
  info.y = x * b + y * d + p.y;
  info.scaleX *= p.scaleX;
  info.scaleY *= p.scaleY;
  info.skewX += p.skewX;
  info.skewY += p.skewY;
}

void Bone::updateZOrder() {
  // From version 0.3 on, the rest z order is added: tween 2 and bone 5 give 7.
  if (_dataVersion >= 0.3f)
    setLocalZOrder(_tweenData->zOrder + _boneData->zOrder);
  else
    setLocalZOrder(_tweenData->zOrder);
}

void Bone::setLocalZOrder(int localZOrder) {
  // Skips the base call when the value is unchanged.
  if (localZOrder != _localZOrder) Node::setLocalZOrder(localZOrder);
}

void Bone::setBlendFunc(const kite::BlendFunc& blendFunc) {
  // _blendDirty is set only on a real change of src or dst.
  if (blendFunc.src != _blendFunc.src || blendFunc.dst != _blendFunc.dst) {
    _blendFunc = blendFunc;
    _blendDirty = true;
  }
}

void Bone::setParentBone(Bone* parent) {
  // Refuses a parent that is this bone or lies below it; null gives false, so detaching is always
  // allowed.
  if (onParentChain(parent, this)) {
    kite::log("Bone: %s cannot lie under itself", getName().c_str());
    return;
  }
  _parentBone = parent;
}

void Bone::addChildBone(Bone* child) {
  // Refuses null, a child from which this bone can be reached, and a child that is this bone or
  // one of its ancestors.
  if (!child || leadsTo(child, this) || onParentChain(this, child)) {
    kite::log("Bone: %s cannot take that child bone", getName().c_str());
    return;
  }
  if (_children.empty()) _children.reserve(4);
  // Adding a child that is already listed does nothing.
  if (_children.getIndex(child) < 0) {
    _children.pushBack(child);
    child->setParentBone(this);
  }
}

void Bone::removeChildBone(Bone* child, bool recursive) {
  if (!child || _children.getIndex(child) < 0) return;
  if (recursive) {
    // Works on a copy because the recursive calls erase from child->_children.
    const kite::Vector<kite::Node*> grandChildren = child->_children;
    for (auto* grandChild : grandChildren)
      if (auto* bone = dynamic_cast<Bone*>(grandChild)) child->removeChildBone(bone, recursive);
  }
  child->setParentBone(nullptr);
  // The detached bone's current display is cleared.
  if (child->_displayManager) child->_displayManager->setCurrentDecorativeDisplay(nullptr);
  _children.eraseObject(child);
}

void Bone::removeFromParent(bool recursive) {
  // A bone with no parent bone is left where it is.
  if (_parentBone) _parentBone->removeChildBone(this, recursive);
}

ColliderDetector* Bone::getColliderDetector() const {
  // Null when there is no manager or no current display.
  DecorativeDisplay* current = _displayManager ? _displayManager->getCurrentDecorativeDisplay() : nullptr;
  return current ? current->getColliderDetector() : nullptr;
}

kite::Node* Bone::getDisplayRenderNode() const {
  return _displayManager ? _displayManager->getDisplayRenderNode() : nullptr;
}
int Bone::getDisplayRenderNodeType() const {
  // Gives KT_DISPLAY_NONE when no display manager exists.
  return _displayManager ? _displayManager->getDisplayRenderNodeType() : KT_DISPLAY_NONE;
}
void Bone::addDisplay(DisplayData* displayData, int index) {
  if (_displayManager) _displayManager->addDisplay(displayData, index);
}
void Bone::addDisplay(kite::Node* display, int index) {
  if (_displayManager) _displayManager->addDisplay(display, index);
}
void Bone::removeDisplay(int index) {
  if (_displayManager) _displayManager->removeDisplay(index);
}
void Bone::changeDisplayWithIndex(int index, bool force) {
  if (_displayManager) _displayManager->changeDisplayWithIndex(index, force);
}
void Bone::changeDisplayWithName(const std::string& name, bool force) {
  if (_displayManager) _displayManager->changeDisplayWithName(name, force);
}

}  // namespace kitestudio
