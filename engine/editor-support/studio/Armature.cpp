/*
 * Builds a skeletal armature from the bone and animation data registered under a name. It creates
 * one Bone child per bone and wires them into a parent tree with a list of top bones. Each update
 * advances the animation first and then the top bones. Drawing goes bone by bone, asking each for
 * its current display and choosing the blend for sprite skins; nested armatures are drawn in
 * place. The bounding box of the displays sets the content size and an offset that ties the anchor
 * to the drawn shape.
 */
#include "editor-support/studio/Armature.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "editor-support/studio/ArmatureAnimation.h"
#include "editor-support/studio/BatchNode.h"
#include "editor-support/studio/ArmatureDataManager.h"
#include "editor-support/studio/ArmatureDatas.h"
#include "editor-support/studio/Bone.h"
#include "editor-support/studio/ColliderDetector.h"
#include "editor-support/studio/DisplayManager.h"
#include "editor-support/studio/Skin.h"
#include "editor-support/studio/Tween.h"
#include "foundation/AffineTransform.h"
#include "foundation/KeepAlive.h"
#include "foundation/Log.h"
#include "nodes/DrawPrimitives.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/Texture2D.h"

namespace kitestudio {

namespace {
// The name given to an armature made without data, and under which its empty armature and
// animation data are registered.
const char* const kNewArmature = "new_armature";

bool sameBlend(const kite::BlendFunc& a, const kite::BlendFunc& b) { return a.src == b.src && a.dst == b.dst; }

template <typename Init>
Armature* builtArmature(Init init) {
  auto* armature = new Armature();
  // On failure the object is deleted outright, so no half-built armature reaches the autorelease
  // pool.
  if (!init(armature)) {
    delete armature;
    return nullptr;
  }
  armature->autorelease();
  return armature;
}
}  // namespace

Armature* Armature::create() {
  return builtArmature([](Armature* a) { return a->init(); });
}

Armature* Armature::create(const std::string& name) {
  return builtArmature([&](Armature* a) { return a->init(name); });
}

Armature* Armature::create(const std::string& name, Bone* parentBone) {
  return builtArmature([&](Armature* a) { return a->init(name, parentBone); });
}

Armature::Armature() = default;

Armature::~Armature() {
  // Bones are detached first so none keep pointing at this armature. The animation is then made to
  // forget it.
  dropBones();
  setAnimation(nullptr);
  setArmatureData(nullptr);
}

void Armature::setBatchNode(BatchNode* batchNode) { _batchNode = batchNode; }

void Armature::dropBones() {
  for (auto& entry : _boneDic) entry.second->setArmature(nullptr);
  _boneDic.clear();
  _topBoneList.clear();
}

bool Armature::init() { return init(""); }

bool Armature::init(const std::string& name, Bone* parentBone) {
  int depth = 0;
  // Walks up through the armatures that hold one another via parent bones. Meeting the same name
  // on the way would show the armature inside itself, and more than KT_MAX_NESTING steps is
  // refused too.
  for (Bone* bone = parentBone; bone && bone->getArmature(); bone = bone->getArmature()->getParentBone()) {
    Armature* above = bone->getArmature();
    if (!name.empty() && above->getName() == name) {
      kite::log("Armature: %s cannot be shown inside itself", name.c_str());
      return false;
    }
    if (++depth > KT_MAX_NESTING) {
      kite::log("Armature: %s nested deeper than %d armatures", name.c_str(), KT_MAX_NESTING);
      return false;
    }
  }
  Bone* previous = _parentBone;
  _parentBone = parentBone;
  if (init(name)) return true;
  // A failed load leaves the parent bone as it was.
  _parentBone = previous;
  return false;
}

bool Armature::bonesAreSound(ArmatureData* data) {
  // 1 while on the chain being walked, 2 once known to reach a top bone.
  std::unordered_map<const BoneData*, int> state;
  std::vector<BoneData*> path;
  for (auto& entry : data->boneDataByName) {
    path.clear();
    // Follows one bone's parent chain until it reaches a top bone or a bone already proven sound.
    // Example: if A names B as parent and B names A, the walk meets A again while it is still
    // marked 1 and reports a cycle.
    for (BoneData* bone = entry.second; bone;) {
      int& seen = state[bone];
      if (seen == 2) break;
      if (seen == 1) {
        kite::log("Armature: the parents of bone %s of %s form a cycle", bone->name.c_str(), data->name.c_str());
        return false;
      }
      seen = 1;
      path.push_back(bone);
      if (bone->parentName.empty()) break;
      BoneData* parent = data->getBoneData(bone->parentName);
      if (!parent) {
        kite::log("Armature: bone %s of %s names the missing parent %s", bone->name.c_str(), data->name.c_str(),
                  bone->parentName.c_str());
        return false;
      }
      bone = parent;
    }
    // Proven bones end later walks at once, so each bone is walked at most once in all.
    for (BoneData* walked : path) state[walked] = 2;
  }
  return true;
}

bool Armature::init(const std::string& name) {
  ArmatureDataManager* manager = ArmatureDataManager::getInstance();
  ArmatureData* armatureData = nullptr;
  AnimationData* animationData = nullptr;
  if (!name.empty()) {
    armatureData = manager->getArmatureData(name);
    animationData = manager->getAnimationData(name);
    // Both kinds of data must be registered; the log names the one that is missing.
    if (!armatureData || !animationData) {
      kite::log("Armature: no %s data registered under %s", armatureData ? "animation" : "armature",
                name.c_str());
      return false;
    }
    if (!bonesAreSound(armatureData)) return false;
  }

  // Earlier children and bones are cleared, so init can run again on a live armature.
  removeAllChildren();
  dropBones();
  auto* animation = new ArmatureAnimation();
  animation->init(this);
  setAnimation(animation);
  // setAnimation took its own reference, so the one from new is given up.
  animation->release();

  _blendFunc = kite::BlendFunc::ALPHA_PREMULTIPLIED;
  setName(name);

  if (!name.empty()) {
    _animation->setAnimationData(animationData);
    setArmatureData(armatureData);
    // Each bone starts in the pose of frame 0 of the first named movement. Bones without a track
    // there keep the state createBone gave them.
    MovementData* first =
        animationData->movementNames.empty() ? nullptr : animationData->getMovement(animationData->movementNames[0]);
    for (auto& entry : armatureData->boneDataByName) {
      Bone* bone = createBone(entry.first);
      MovementBoneData* track = first && bone ? first->getMovementBoneData(entry.first) : nullptr;
      if (!track || track->frameList.empty()) continue;
      FrameData* frame = track->getFrameData(0);
      bone->getTweenData()->copy(frame);
      bone->changeDisplayWithIndex(frame->displayIndex, false);
    }
    // The pose is applied once so that the bounding box, and with it the offset point, reflect it.
    update(0);
    updateOffsetPoint();
  } else {
    setName(kNewArmature);
    ArmatureData* emptyArmature = ArmatureData::create();
    emptyArmature->name = kNewArmature;
    AnimationData* emptyAnimation = AnimationData::create();
    emptyAnimation->name = kNewArmature;
    manager->addArmatureData(kNewArmature, emptyArmature);
    manager->addAnimationData(kNewArmature, emptyAnimation);
    setArmatureData(emptyArmature);
    _animation->setAnimationData(emptyAnimation);
  }

  setGLProgramState(
      kite::GLProgramState::getOrCreateWithGLProgramName(kite::GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR));
  setCascadeOpacityEnabled(true);
  setCascadeColorEnabled(true);
  return true;
}

Bone* Armature::createBone(const std::string& name) {
  if (Bone* existing = getBone(name)) return existing;
  if (!_armatureData) return nullptr;
  // The missing ancestors first, from the top down.
  std::vector<std::pair<std::string, BoneData*>> missing;
  std::string next = name;
  while (!next.empty() && !getBone(next)) {
    BoneData* data = _armatureData->getBoneData(next);
    // The count cap stops the walk when parent names loop, since no sound chain is longer than the
    // number of bones.
    if (!data || static_cast<ssize_t>(missing.size()) >= _armatureData->boneDataByName.size()) {
      kite::log("Armature: %s has no sound record for bone %s", getName().c_str(), next.c_str());
      return nullptr;
    }
    missing.emplace_back(next, data);
    next = data->parentName;
  }
  Bone* bone = nullptr;
  // Created from the top down so each bone's parent already exists when it is added. Example:
  // asking for hand, whose parent arm is missing and whose grandparent body exists, creates arm
  // under body and then hand under arm, and returns hand.
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    bone = Bone::create(it->first);
    addBone(bone, it->second->parentName);
    bone->setBoneData(it->second);
    bone->getDisplayManager()->changeDisplayWithIndex(-1, false);
  }
  return bone;
}

void Armature::addBone(Bone* bone, const std::string& parentName) {
  if (!bone) return;
  Bone* parent = parentName.empty() ? nullptr : getBone(parentName);
  // A missing or empty parent makes the bone a top bone, and contains keeps it from being listed
  // twice.
  if (parent)
    parent->addChildBone(bone);
  else if (!_topBoneList.contains(bone))
    _topBoneList.pushBack(bone);
  bone->setArmature(this);
  _boneDic.insert(bone->getName(), bone);
  // Added as a node child unless it already is one, so draw and the bounding box see it.
  if (bone->getParent() != this) addChild(bone, bone->getLocalZOrder(), bone->getName());
}

Bone* Armature::getBone(const std::string& name) const { return _boneDic.at(name); }

void Armature::removeBone(Bone* bone, bool recursive) {
  if (!bone) return;
  // Keeps the bone alive while the dictionary, list and child removals drop their references.
  kite::KeepAlive hold(bone);
  bone->setArmature(nullptr);
  bone->removeFromParent(recursive);
  _topBoneList.eraseObject(bone);
  // The entry is erased only when it still maps to this bone, so another bone with the same name
  // is left alone.
  if (_boneDic.at(bone->getName()) == bone) _boneDic.erase(bone->getName());
  removeChild(bone, true);
}

void Armature::changeBoneParent(Bone* bone, const std::string& parentName) {
  if (!bone) return;
  Bone* parent = parentName.empty() ? nullptr : getBone(parentName);
  // Refuses a new parent that lies below the bone, which would turn the tree into a cycle.
  for (Bone* above = parent; above; above = above->getParentBone()) {
    if (above == bone) {
      kite::log("Armature: bone %s cannot move under itself", bone->getName().c_str());
      return;
    }
  }
  if (Bone* old = bone->getParentBone()) {
    // The retain and autorelease keep the bone alive while the old parent's list lets go of it.
    bone->retain();
    old->getChildren().eraseObject(bone);
    bone->setParentBone(nullptr);
    bone->autorelease();
  }
  if (parentName.empty()) return;
  if (parent) {
    parent->addChildBone(bone);
    _topBoneList.eraseObject(bone);
  } else if (!_topBoneList.contains(bone)) {
    _topBoneList.pushBack(bone);
  }
}

void Armature::setAnimation(ArmatureAnimation* animation) {
  if (animation == _animation) return;
  if (animation) animation->retain();
  ArmatureAnimation* old = _animation;
  _animation = animation;
  // The tweens report their key-frame events to the animation in use.
  for (auto& entry : _boneDic) entry.second->getTween()->setAnimation(animation);
  if (old) {
    // It may outlive us in a script's hands: it forgets this armature.
    if (old->getArmature() == this) old->init(nullptr);
    old->release();
  }
}

void Armature::setArmatureData(ArmatureData* armatureData) {
  if (armatureData == _armatureData) return;
  if (armatureData) armatureData->retain();
  if (_armatureData) _armatureData->release();
  _armatureData = armatureData;
}

bool Armature::isAround(Bone* bone, const Armature* armature) {
  int depth = 0;
  for (; bone && bone->getArmature(); bone = bone->getArmature()->getParentBone()) {
    // Too deep a chain is treated as looping back, so setParentBone refuses it the same way.
    if (bone->getArmature() == armature || ++depth > KT_MAX_NESTING) return true;
  }
  return false;
}

void Armature::setParentBone(Bone* parentBone) {
  if (isAround(parentBone, this)) {
    kite::log("Armature: %s cannot be shown inside itself", getName().c_str());
    return;
  }
  _parentBone = parentBone;
  for (auto& entry : _boneDic) entry.second->setArmature(this);
}

void Armature::update(float dt) {
  if (ArmatureAnimation* animation = _animation) {
    // A listener may give the armature a new animation while this one runs.
    kite::KeepAlive hold(animation);
    animation->update(dt);
  }
  // The size is read again on each pass, so bones added during the update are visited too.
  for (ssize_t i = 0; i < _topBoneList.size(); ++i) _topBoneList.at(i)->update(dt);
  _armatureTransformDirty = false;
}

const kite::Mat4& Armature::getNodeToParentTransform() const {
  // Marks that the armature's own transform changed; update clears the mark after the bones have
  // run.
  if (_transformDirty) _armatureTransformDirty = true;
  return kite::Node::getNodeToParentTransform();
}

void Armature::onEnter() {
  kite::Node::onEnter();
  // Updates run only while the armature is on stage.
  scheduleUpdate();
}

void Armature::onExit() {
  kite::Node::onExit();
  unscheduleUpdate();
}

void Armature::visit(kite::Renderer* renderer, const kite::Mat4& parentTransform, uint32_t parentFlags) {
  if (!_visible) return;
  sortAllChildren();
  visitAlone(renderer, parentTransform, parentFlags);
}

void Armature::draw(kite::Renderer* renderer, const kite::Mat4& transform, uint32_t flags) {
  for (ssize_t i = 0; i < _children.size(); ++i) {
    kite::Node* child = _children.at(i);
    auto* bone = dynamic_cast<Bone*>(child);
    if (!bone) {
      child->visit(renderer, transform, flags);
      continue;
    }
    kite::Node* node = bone->getDisplayRenderNode();
    if (!node) continue;
    switch (bone->getDisplayRenderNodeType()) {
      case KT_DISPLAY_SPRITE:
        if (auto* skin = dynamic_cast<Skin*>(node)) {
          skin->updateTransform();
          // The bone's premultiplied default means it has no blend of its own.
          const kite::BlendFunc& boneBlend = bone->getBlendFunc();
          // The bone's own blend wins. Otherwise, an armature still at the premultiplied default
          // switches to the non-premultiplied blend for a texture without premultiplied alpha.
          // Failing both, the armature's blend is used.
          if (!sameBlend(boneBlend, kite::BlendFunc::ALPHA_PREMULTIPLIED))
            skin->setBlendFunc(boneBlend);
          else if (sameBlend(_blendFunc, kite::BlendFunc::ALPHA_PREMULTIPLIED) && skin->getTexture() &&
                   !skin->getTexture()->hasPremultipliedAlpha())
            skin->setBlendFunc(kite::BlendFunc::ALPHA_NON_PREMULTIPLIED);
          else
            skin->setBlendFunc(_blendFunc);
          skin->draw(renderer, transform, flags);
        }
        break;
      case KT_DISPLAY_ARMATURE:
        // A nested armature is drawn directly with this armature's transform rather than visited
        // as a node.
        if (auto* armature = dynamic_cast<Armature*>(node)) armature->draw(renderer, transform, flags);
        break;
      default:
        // Other display types go through their own visit.
        node->visit(renderer, transform, flags);
        break;
    }
  }
}

kite::Rect Armature::getBoundingBox() const {
  bool first = true;
  float minX = 0, minY = 0, maxX = 0, maxY = 0;
  for (kite::Node* child : _children) {
    auto* bone = dynamic_cast<Bone*>(child);
    // A bone never initialised (a script's new) has no displays.
    if (!bone || !bone->getDisplayManager()) continue;
    const kite::Rect box = bone->getDisplayManager()->getBoundingBox();
    // Zero boxes are skipped so they do not pull the union toward the origin. With none left, the
    // result is a zero-size rect at the origin.
    if (box.equals(kite::Rect::ZERO)) continue;
    if (first) {
      minX = box.getMinX();
      minY = box.getMinY();
      maxX = box.getMaxX();
      maxY = box.getMaxY();
      first = false;
    } else {
      minX = std::min(minX, box.getMinX());
      minY = std::min(minY, box.getMinY());
      maxX = std::max(maxX, box.getMaxX());
      maxY = std::max(maxY, box.getMaxY());
    }
  }
  // The union is in the armature's own space and is mapped into its parent's.
  return kite::RectApplyTransform(kite::Rect(minX, minY, maxX - minX, maxY - minY), getNodeToParentTransform());
}

void Armature::updateOffsetPoint() {
  const kite::Rect box = getBoundingBox();
  setContentSize(box.size);
  // Example: a box at (-50, -20) sized 100 by 80 gives offset (50, 20) and anchor (0.5, 0.25), the
  // drawn origin.
  _offsetPoint.set(-box.origin.x, -box.origin.y);
  if (box.size.width != 0 && box.size.height != 0) {
    // Placed even when unchanged: the new content size moved the anchor in points.
    placeAnchor(kite::Vec2(_offsetPoint.x / box.size.width, _offsetPoint.y / box.size.height));
  }
}

void Armature::setAnchorPoint(const kite::Vec2& point) {
  if (!point.equals(_anchorPoint)) placeAnchor(point);
}

void Armature::placeAnchor(const kite::Vec2& point) {
  _anchorPoint = point;
  _realAnchorPointInPoints.set(_contentSize.width * point.x, _contentSize.height * point.y);
  // Subtracting the offset moves the anchor from the content rect to the drawn shape, whose box
  // may start below zero.
  _anchorPointInPoints = _realAnchorPointInPoints - _offsetPoint;
  raiseTransformFlags();
}

Bone* Armature::getBoneAtPoint(float x, float y) const {
  // Children are tried from last to first, so the one drawn on top is found first.
  for (ssize_t i = _children.size() - 1; i >= 0; --i) {
    auto* bone = dynamic_cast<Bone*>(_children.at(i));
    if (bone && bone->getDisplayManager() && bone->getDisplayManager()->containPoint(x, y)) return bone;
  }
  return nullptr;
}

void Armature::drawContour() {
  std::vector<kite::Vec2> points;
  for (auto& entry : _boneDic) {
    ColliderDetector* detector = entry.second->getColliderDetector();
    if (!detector) continue;
    for (ColliderBody* body : detector->getColliderBodyList()) {
      const auto& vertices = body->getCalculatedVertexList();
      // Each collider body's computed vertices are drawn as one closed polygon; bodies without
      // vertices are skipped.
      points.assign(vertices.begin(), vertices.end());
      if (!points.empty())
        kite::DrawPrimitives::drawPoly(points.data(), static_cast<unsigned int>(points.size()), true);
    }
  }
}

}  // namespace kitestudio
