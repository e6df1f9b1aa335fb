// The node that shows one skeleton: its bones built by name from the data
// manager's records, its animation, and a draw of each bone's current display
// done by the armature itself instead of visiting the bones.
#pragma once

#include <string>

#include "foundation/Map.h"
#include "foundation/Types.h"
#include "foundation/Vector.h"
#include "nodes/BlendProtocol.h"
#include "nodes/Node.h"

namespace kitestudio {

class ArmatureAnimation;
class ArmatureData;
class BatchNode;
class Bone;

class Armature : public kite::Node, public kite::BlendProtocol {
 public:
  // Armatures shown as bone displays nest at most this deep.
  static constexpr int KT_MAX_NESTING = 8;

  // True when armature is bone's or one that bone's armature is shown inside,
  // looking out through KT_MAX_NESTING armatures: a deeper chain counts too.
  static bool isAround(Bone* bone, const Armature* armature);

  static Armature* create();
  static Armature* create(const std::string& name);
  static Armature* create(const std::string& name, Bone* parentBone);

  Armature();
  ~Armature() override;

  void setAnchorPoint(const kite::Vec2& point) override;
  // The anchor in points before the shift by the offset points.
  const kite::Vec2& getAnchorPointInPoints() const override { return _realAnchorPointInPoints; }
  void onEnter() override;
  void onExit() override;
  void draw(kite::Renderer* renderer, const kite::Mat4& transform, uint32_t flags) override;
  void visit(kite::Renderer* renderer, const kite::Mat4& parentTransform, uint32_t parentFlags) override;
  using kite::Node::visit;
  using kite::Node::draw;
  kite::Rect getBoundingBox() const override;
  void update(float dt) override;
  const kite::Mat4& getNodeToParentTransform() const override;
  using kite::Node::getNodeToParentTransform;
  bool init() override;

  // False (logged) when the records are missing, a bone names a parent
  // without a record, or the parents form a cycle; the armature is then as before.
  virtual bool init(const std::string& name);
  // Also false when the chain of parent bones is too deep or already shows `name`.
  virtual bool init(const std::string& name, Bone* parentBone);
  virtual void addBone(Bone* bone, const std::string& parentName);
  virtual Bone* getBone(const std::string& name) const;
  virtual void changeBoneParent(Bone* bone, const std::string& parentName);
  virtual void removeBone(Bone* bone, bool recursive);
  void setBlendFunc(const kite::BlendFunc& blendFunc) override { _blendFunc = blendFunc; }
  const kite::BlendFunc& getBlendFunc() const override { return _blendFunc; }
  virtual void updateOffsetPoint();
  virtual const kite::Vec2& getOffsetPoints() const { return _offsetPoint; }
  // Held by count: the new one retained, the old one released.
  virtual void setAnimation(ArmatureAnimation* animation);
  virtual ArmatureAnimation* getAnimation() const { return _animation; }
  virtual bool getArmatureTransformDirty() const { return _armatureTransformDirty; }
  virtual void drawContour();
  // Held by count, like the animation.
  virtual void setArmatureData(ArmatureData* armatureData);
  virtual ArmatureData* getArmatureData() const { return _armatureData; }
  // A bone of this armature, or of one shown inside it, is refused (logged).
  virtual void setParentBone(Bone* parentBone);
  virtual Bone* getParentBone() const { return _parentBone; }
  virtual void setVersion(float version) { _version = version; }
  virtual float getVersion() const { return _version; }
  virtual void setBatchNode(BatchNode* batchNode);
  virtual BatchNode* getBatchNode() const { return _batchNode; }

  Bone* createBone(const std::string& name);
  const kite::Map<std::string, Bone*>& getBoneDic() const { return _boneDic; }
  const kite::Vector<Bone*>& getTopBoneList() const { return _topBoneList; }
  // The front-most bone whose current display holds the world point, or null.
  Bone* getBoneAtPoint(float x, float y) const;

 protected:
  // Every bone record's parent exists and no chain of parents loops.
  static bool bonesAreSound(ArmatureData* data);
  void dropBones();
  // The anchor and its points, shifted by the offset points.
  void placeAnchor(const kite::Vec2& point);

  ArmatureData* _armatureData = nullptr;
  kite::WeakRef<BatchNode> _batchNode;  // not retained
  kite::WeakRef<Bone> _parentBone;      // not retained
  float _version = 0;
  mutable bool _armatureTransformDirty = true;
  kite::Map<std::string, Bone*> _boneDic;
  kite::Vector<Bone*> _topBoneList;
  kite::BlendFunc _blendFunc = kite::BlendFunc::ALPHA_PREMULTIPLIED;
  kite::Vec2 _offsetPoint;
  kite::Vec2 _realAnchorPointInPoints;
  ArmatureAnimation* _animation = nullptr;
};

}  // namespace kitestudio
