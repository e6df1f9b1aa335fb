// One joint of an armature: combines its tween's animated pose with its rest
// pose, its node properties and its parent bone into a world info and transform.
#pragma once

#include <string>

#include "foundation/Mat4.h"
#include "foundation/Types.h"
#include "nodes/Node.h"

namespace kitestudio {

class Armature;
class BaseData;
class BoneData;
class ColliderDetector;
class DisplayData;
class DisplayManager;
class FrameData;
class Tween;

class Bone : public kite::Node {
 public:
  static Bone* create();
  static Bone* create(const std::string& name);

  Bone();
  ~Bone() override;

  void setLocalZOrder(int localZOrder) override;
  // Recomputes the world info when this bone or a parent moved, then the children.
  void update(float dt) override;
  // The world transform after the armature's node-to-world transform.
  kite::Mat4 getNodeToWorldTransform() const override;
  bool init() override;
  // The display's colour and opacity: the tween data's times the displayed ones, saturated to 0..255.
  void updateColor() override;

  virtual bool init(const std::string& name);
  virtual void setTransformDirty(bool dirty) { _boneTransformDirty = dirty; }
  virtual bool isTransformDirty() const { return _boneTransformDirty; }
  virtual kite::Mat4 getNodeToArmatureTransform() const { return _worldTransform; }
  virtual void setBoneData(BoneData* boneData);
  virtual BoneData* getBoneData() const { return _boneData; }
  // Links the tween to the armature's animation and takes its data version.
  virtual void setArmature(Armature* armature);
  virtual Armature* getArmature() const { return _armature; }
  // The armature shown by the current display, held by count.
  virtual void setChildArmature(Armature* armature);
  virtual Armature* getChildArmature() const { return _childArmature; }
  virtual void setIgnoreMovementBoneData(bool ignore) { _ignoreMovementBoneData = ignore; }
  virtual bool isIgnoreMovementBoneData() const { return _ignoreMovementBoneData; }
  virtual bool getIgnoreMovementBoneData() const { return _ignoreMovementBoneData; }
  virtual void setBlendFunc(const kite::BlendFunc& blendFunc);
  virtual const kite::BlendFunc& getBlendFunc() const { return _blendFunc; }
  virtual void setBlendDirty(bool dirty) { _blendDirty = dirty; }
  virtual bool isBlendDirty() const { return _blendDirty; }
  virtual DisplayManager* getDisplayManager() const { return _displayManager; }
  // The contours of the current display, or null.
  virtual ColliderDetector* getColliderDetector() const;
  virtual FrameData* getTweenData() const { return _tweenData; }
  virtual BaseData* getWorldInfo() const { return _worldInfo; }

  // The parent's world transform applied to the world info.
  void applyParentTransform(Bone* parent);
  // Local z order from the tween data (plus the record's from data version 0.3).
  void updateZOrder();

  // Child bones live in the node's child list without being node children.
  // A child that is this bone, lies above it or leads back to it is refused.
  void addChildBone(Bone* child);
  void removeChildBone(Bone* child, bool recursive);
  using kite::Node::removeFromParent;
  void removeFromParent(bool recursive);
  // A parent on whose chain this bone lies is refused (logged): the chain
  // would loop.
  void setParentBone(Bone* parent);
  Bone* getParentBone() const { return _parentBone; }
  Tween* getTween() const { return _tween; }

  // Forwarded to the display manager.
  kite::Node* getDisplayRenderNode() const;
  int getDisplayRenderNodeType() const;
  void addDisplay(DisplayData* displayData, int index);
  void addDisplay(kite::Node* display, int index);
  void removeDisplay(int index);
  void changeDisplayWithIndex(int index, bool force);
  void changeDisplayWithName(const std::string& name, bool force);

 protected:
  BoneData* _boneData = nullptr;
  kite::WeakRef<Armature> _armature;  // not retained
  Armature* _childArmature = nullptr;
  bool _ignoreMovementBoneData = false;
  kite::BlendFunc _blendFunc = kite::BlendFunc::ALPHA_PREMULTIPLIED;
  bool _blendDirty = false;
  Tween* _tween = nullptr;
  DisplayManager* _displayManager = nullptr;
  FrameData* _tweenData = nullptr;
  kite::WeakRef<Bone> _parentBone;  // not retained
  bool _boneTransformDirty = true;
  kite::Mat4 _worldTransform;
  BaseData* _worldInfo = nullptr;
  kite::WeakRef<Bone> _armatureParentBone;
  float _dataVersion = 0;
};

}  // namespace kitestudio
