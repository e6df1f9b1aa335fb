/*
 * Builds bone trees from node records and computes skinning data. Animations leave per-tag poses
 * on each bone; updateLocalMat blends those poses into the local matrix and then discards them.
 * getWorldMat chains local matrices up through the parents. Skeleton3D::updateBoneMatrix marks
 * each tree dirty and walks it from the root, so parents are resolved before children. Poses must
 * be written again before each update. A skin turns a list of its skeleton's bones into a matrix
 * palette with three rows per bone.
 */
#include "3d/Skeleton3D.h"

#include <new>

#include "3d/Bundle3DData.h"
#include "foundation/Macros.h"

namespace kite {

// Bone3D

Bone3D* Bone3D::create(const std::string& id) {
  auto* bone = new (std::nothrow) Bone3D(id);
  if (bone) bone->autorelease();
  return bone;
}

Bone3D::Bone3D(const std::string& id) : _name(id) {}

Bone3D::~Bone3D() {
  removeAllChildBone();
  _blendStates.clear();
}

Bone3D* Bone3D::getChildBoneByIndex(int index) const {
  if (index < 0 || index >= _children.size()) return nullptr;
  return _children.at(index);
}

void Bone3D::addChildBone(Bone3D* bone) {
  if (bone && !_children.contains(bone)) _children.pushBack(bone);
}

void Bone3D::removeAllChildBone() { _children.clear(); }

void Bone3D::resetPose() {
  // Only the local matrices are reset; world matrices keep their values until they are marked
  // dirty.
  _local = _restPose;
  for (Bone3D* child : _children) child->resetPose();
}

void Bone3D::setWorldMatDirty(bool dirty) {
  _worldDirty = dirty;
  for (Bone3D* child : _children) child->setWorldMatDirty(dirty);
}

const Mat4& Bone3D::getWorldMat() {
  if (_worldDirty) {
    updateLocalMat();
    // When the parent is also dirty, its own call recomputes it first, so calling this on any bone
    // after setWorldMatDirty yields a current world matrix.
    _world = _parent ? _parent->getWorldMat() * _local : _local;
    _worldDirty = false;
  }
  return _world;
}

void Bone3D::updateWorldMat() {
  getWorldMat();
  for (Bone3D* child : _children) child->updateWorldMat();
}

void Bone3D::setAnimationValue(const float* trans, const float* rot, const float* scale, void* tag,
                               float weight) {
  // One state per tag: a repeat write from the same animation overwrites its state instead of
  // adding another, so each animation counts once per blend.
  for (BoneBlendState& state : _blendStates) {
    if (state.tag != tag) continue;
    if (trans) state.translate.set(trans[0], trans[1], trans[2]);
    if (rot) state.rotation.set(rot[0], rot[1], rot[2], rot[3]);
    if (scale) state.scale.set(scale[0], scale[1], scale[2]);
    state.weight = weight;
    return;
  }
  BoneBlendState state;
  if (trans) state.translate.set(trans[0], trans[1], trans[2]);
  if (rot) state.rotation.set(rot[0], rot[1], rot[2], rot[3]);
  if (scale) state.scale.set(scale[0], scale[1], scale[2]);
  state.weight = weight;
  state.tag = tag;
  _blendStates.push_back(state);
}

void Bone3D::updateLocalMat() {
  // With no pending poses, the local matrix keeps its last value, such as the rest pose copied in
  // by resetPose.
  if (_blendStates.empty()) return;
  Vec3 translate, scale;
  Quaternion quat(0, 0, 0, 0);
  float total = 0.0f;
  for (const BoneBlendState& state : _blendStates) total += state.weight;
  // A zero weight sum leaves the sums at their starting values and the quaternion zero, which
  // gives an identity rotation below.
  if (total != 0.0f) {
    // A lone state is taken as is, whatever its non-zero weight.
    if (_blendStates.size() == 1) {
      const BoneBlendState& only = _blendStates.front();
      translate = only.translate;
      scale = only.scale;
      quat = only.rotation;
    } else {
      // Weights are normalized to sum to one. Example: weights 1 and 3 become 0.25 and 0.75, so
      // translations (0,0,0) and (4,0,0) blend to (3,0,0).
      const float invTotal = 1.0f / total;
      const Quaternion& first = _blendStates.front().rotation;
      for (const BoneBlendState& state : _blendStates) {
        float w = state.weight * invTotal;
        translate += state.translate * w;
        scale.x += state.scale.x * w;
        scale.y += state.scale.y * w;
        scale.z += state.scale.z * w;
        // Once the running sum is non-zero, a negative dot product between it and the first
        // state's rotation flips the sign of this state's weight before the state is added.
        if (!quat.isZero()) {
          const float dot = first.x * quat.x + first.y * quat.y + first.z * quat.z + first.w * quat.w;
          if (dot < 0) w = -w;
        }
        quat.set(quat.x + w * state.rotation.x, quat.y + w * state.rotation.y,
                 quat.z + w * state.rotation.z, quat.w + w * state.rotation.w);
      }
      quat.normalize();
    }
  }
  Mat4 t, r, s;
  Mat4::createTranslation(translate, &t);
  if (quat.isZero()) {
    r = Mat4::IDENTITY;
  } else {
    Mat4::createRotation(quat, &r);
  }
  Mat4::createScale(scale.x, scale.y, scale.z, &s);
  _local = t * r * s;
  _blendStates.clear();
}

// Skeleton3D

Skeleton3D* Skeleton3D::create(const std::vector<NodeData*>& skeletondata) {
  auto* skeleton = new (std::nothrow) Skeleton3D();
  if (!skeleton) return nullptr;
  for (const NodeData* data : skeletondata) {
    if (!data) continue;
    Bone3D* root = skeleton->createBone3D(*data);
    // Copies the rest poses into the local matrices of the whole tree, so a fresh skeleton starts
    // at the records' transforms.
    root->resetPose();
    skeleton->_rootBones.pushBack(root);
  }
  skeleton->autorelease();
  return skeleton;
}

Skeleton3D::~Skeleton3D() { removeAllBones(); }

Bone3D* Skeleton3D::createBone3D(const NodeData& nodedata) {
  Bone3D* bone = Bone3D::create(nodedata.id);
  for (const NodeData* child : nodedata.children) {
    if (!child) continue;
    Bone3D* childBone = createBone3D(*child);
    bone->addChildBone(childBone);
    childBone->_parent = bone;
  }
  // The record's transform becomes the rest pose; resetPose on the root later copies it into
  // place.
  _bones.pushBack(bone);
  bone->_restPose = nodedata.transform;
  return bone;
}

Bone3D* Skeleton3D::getBoneByIndex(unsigned int index) const {
  if (index >= static_cast<unsigned int>(_bones.size())) return nullptr;
  return _bones.at(index);
}

Bone3D* Skeleton3D::getBoneByName(const std::string& id) const {
  for (Bone3D* bone : _bones) {
    if (bone->getName() == id) return bone;
  }
  return nullptr;
}

Bone3D* Skeleton3D::getRootBone(int index) const {
  if (index < 0 || index >= _rootBones.size()) return nullptr;
  return _rootBones.at(index);
}

int Skeleton3D::getBoneIndex(Bone3D* bone) const {
  return static_cast<int>(_bones.getIndex(bone));
}

void Skeleton3D::addBone(Bone3D* bone) {
  if (bone) _bones.pushBack(bone);
}

void Skeleton3D::removeAllBones() {
  _bones.clear();
  _rootBones.clear();
}

void Skeleton3D::updateBoneMatrix() {
  for (Bone3D* root : _rootBones) {
    // Marking the whole tree dirty forces every world matrix, with any pending poses blended in,
    // to be recomputed on this walk.
    root->setWorldMatDirty(true);
    root->updateWorldMat();
  }
}

// MeshSkin

MeshSkin* MeshSkin::create(Skeleton3D* skeleton, const std::vector<std::string>& boneNames,
                           const std::vector<Mat4>& invBindPose) {
  if (!skeleton) return nullptr;
  // Bones and poses stay parallel: a name the skeleton lacks, or a count
  // that differs, makes no skin; nor does one the palette cannot hold.
  if (boneNames.size() != invBindPose.size()) return nullptr;
  if (boneNames.size() > KT_MAX_SKIN_BONES) return nullptr;
  for (const std::string& name : boneNames) {
    if (!skeleton->getBoneByName(name)) return nullptr;
  }
  auto* skin = new (std::nothrow) MeshSkin();
  if (!skin) return nullptr;
  // The skin retains the skeleton; the destructor releases it.
  skin->_skeleton = skeleton;
  skeleton->retain();
  // The names were checked above, so every lookup here finds a bone, and the bone order matches
  // the pose order.
  for (const std::string& name : boneNames) skin->_skinBones.pushBack(skeleton->getBoneByName(name));
  skin->_invBindPoses = invBindPose;
  skin->autorelease();
  return skin;
}

MeshSkin::~MeshSkin() {
  removeAllBones();
  KT_SAFE_RELEASE(_skeleton);
}

Bone3D* MeshSkin::getBoneByIndex(unsigned int index) const {
  if (index >= static_cast<unsigned int>(_skinBones.size())) return nullptr;
  return _skinBones.at(index);
}

Bone3D* MeshSkin::getBoneByName(const std::string& id) const {
  for (Bone3D* bone : _skinBones) {
    if (bone->getName() == id) return bone;
  }
  return nullptr;
}

int MeshSkin::getBoneIndex(Bone3D* bone) const {
  return static_cast<int>(_skinBones.getIndex(bone));
}

Vec4* MeshSkin::getMatrixPalette() {
  // Allocated once with three Vec4 rows per bone: 60 bones give 180 rows.
  if (_matrixPalette.empty()) _matrixPalette.assign(_skinBones.size() * 3, Vec4(0, 0, 0, 0));
  static Mat4 scratch;
  for (ssize_t i = 0; i < _skinBones.size(); ++i) {
    scratch = _skinBones.at(i)->getWorldMat() * _invBindPoses[static_cast<size_t>(i)];
    const float* m = scratch.m;
    // Indices 12 to 14 hold the translation, so m[0], m[4], m[8] and m[12] form the matrix's first
    // row, with the translation last.
    _matrixPalette[i * 3 + 0].set(m[0], m[4], m[8], m[12]);
    _matrixPalette[i * 3 + 1].set(m[1], m[5], m[9], m[13]);
    _matrixPalette[i * 3 + 2].set(m[2], m[6], m[10], m[14]);
  }
  return _matrixPalette.empty() ? nullptr : _matrixPalette.data();
}

const Mat4& MeshSkin::getInvBindPose(const Bone3D* bone) {
  for (ssize_t i = 0; i < _skinBones.size(); ++i) {
    if (_skinBones.at(i) == bone) return _invBindPoses[static_cast<size_t>(i)];
  }
  return Mat4::IDENTITY;
}

void MeshSkin::removeAllBones() {
  _skinBones.clear();
  _invBindPoses.clear();
  _matrixPalette.clear();
  _matrixPalette.shrink_to_fit();
}

}  // namespace kite
