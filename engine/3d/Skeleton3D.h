// A skinned model's bones: each bone blends the poses animations write into
// it and derives its world matrix from its parent's; a skin turns its bones'
// world matrices and inverse bind poses into the shaders' matrix palette.
#pragma once

#include <string>
#include <vector>

#include "foundation/Mat4.h"
#include "foundation/Quaternion.h"
#include "foundation/Ref.h"
#include "foundation/Vec3.h"
#include "foundation/Vec4.h"
#include "foundation/Vector.h"

namespace kite {

struct NodeData;

class Bone3D : public Ref {
 public:
  struct BoneBlendState {
    Vec3 translate;
    Quaternion rotation;
    Vec3 scale = Vec3(1, 1, 1);
    float weight = 1.0f;
    void* tag = nullptr;  // the animation that wrote it
  };

  static Bone3D* create(const std::string& id);

  const std::string& getName() const { return _name; }
  Bone3D* getParentBone() const { return _parent; }
  ssize_t getChildBoneCount() const { return _children.size(); }
  Bone3D* getChildBoneByIndex(int index) const;
  void addChildBone(Bone3D* bone);
  void removeAllChildBone();

  void resetPose();
  void setWorldMatDirty(bool dirty = true);
  // Recomputed (blending pending poses) when dirty.
  const Mat4& getWorldMat();
  void updateWorldMat();
  void setInverseBindPose(const Mat4& m) { _invBindPose = m; }
  const Mat4& getInverseBindPose() const { return _invBindPose; }
  void setOriPose(const Mat4& m) { _restPose = m; }

  // One animation's pose; null components keep what the tag's state holds.
  void setAnimationValue(const float* trans, const float* rot, const float* scale, void* tag,
                         float weight);
  void clearBoneBlendState() { _blendStates.clear(); }
  void updateLocalMat();

 protected:
  friend class Skeleton3D;
  explicit Bone3D(const std::string& id);
  ~Bone3D() override;

  std::string _name;
  Mat4 _invBindPose;
  Mat4 _restPose;
  Bone3D* _parent = nullptr;  // not retained
  Vector<Bone3D*> _children;
  bool _worldDirty = true;
  Mat4 _world;
  Mat4 _local;
  std::vector<BoneBlendState> _blendStates;
};

class Skeleton3D : public Ref {
 public:
  static Skeleton3D* create(const std::vector<NodeData*>& skeletondata);

  ssize_t getBoneCount() const { return _bones.size(); }
  Bone3D* getBoneByIndex(unsigned int index) const;
  Bone3D* getBoneByName(const std::string& id) const;
  ssize_t getRootCount() const { return _rootBones.size(); }
  Bone3D* getRootBone(int index) const;
  int getBoneIndex(Bone3D* bone) const;
  void addBone(Bone3D* bone);
  void removeAllBones();
  void updateBoneMatrix();

 protected:
  Skeleton3D() = default;
  ~Skeleton3D() override;
  Bone3D* createBone3D(const NodeData& nodedata);

  Vector<Bone3D*> _bones;  // children before their parent
  Vector<Bone3D*> _rootBones;
};

class MeshSkin : public Ref {
 public:
  // The skinning shaders' palette holds this many bones.
  static constexpr size_t KT_MAX_SKIN_BONES = 60;

  // Null for a bone the skeleton lacks, poses not parallel to the names, or
  // more bones than the palette holds.
  static MeshSkin* create(Skeleton3D* skeleton, const std::vector<std::string>& boneNames,
                          const std::vector<Mat4>& invBindPose);

  ssize_t getSkinBoneCount() const { return _skinBones.size(); }
  Bone3D* getBoneByIndex(unsigned int index) const;
  Bone3D* getBoneByName(const std::string& id) const;
  int getBoneIndex(Bone3D* bone) const;
  // Three rows per bone: the first three rows of world × inverse bind pose.
  Vec4* getMatrixPalette();
  ssize_t getMatrixPaletteSize() const { return _skinBones.size() * 3; }
  const Mat4& getInvBindPose(const Bone3D* bone);
  void removeAllBones();

 protected:
  MeshSkin() = default;
  ~MeshSkin() override;

  Vector<Bone3D*> _skinBones;
  std::vector<Mat4> _invBindPoses;
  Skeleton3D* _skeleton = nullptr;  // retained
  std::vector<Vec4> _matrixPalette;
};

}  // namespace kite
