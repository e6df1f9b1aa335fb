// One posable instance of a skeleton's setup data.
#pragma once

#include <cstdint>

#include "editor-support/spine/SkeletonData.h"

// Declared ahead so spBone can point back at its owning skeleton before spSkeleton is defined.
struct spSkeleton;

// Per-instance pose of one bone. data is const here, so posing never writes the shared setup
// record.
struct spBone {
  const spBoneData* data;
  spSkeleton* skeleton;
  spBone* parent;
  float x, y;
  float rotation;
  float rotationIK;
  float scaleX, scaleY;
  int32_t flipX, flipY;
  float m00, m01, worldX;
  float m10, m11, worldY;
  float worldRotation;
  float worldScaleX, worldScaleY;
  int32_t worldFlipX, worldFlipY;
};

// Per-instance state of one slot: its colour, the bone it hangs on, and the attachment currently
// shown.
struct spSlot {
  const spSlotData* data;
  spBone* bone;
  float r, g, b, a;
  spAttachment* attachment;
  // Together with attachmentVertices, these describe one float buffer: how much room it has and
  // how many floats are in use.
  int32_t attachmentVerticesCapacity;
  int32_t attachmentVerticesCount;
  float* attachmentVertices;
  float attachmentTime;
};

struct spIkConstraint {
  const spIkConstraintData* data;
  int32_t bonesCount;
  spBone** bones;
  spBone* target;
  int32_t bendDirection;
  float mix;
};

// Each count gives the valid length of the pointer array declared after it.
struct spSkeleton {
  spSkeletonData* data;
  int32_t bonesCount;
  spBone** bones;
  spBone* root;
  int32_t slotsCount;
  spSlot** slots;
  // slots is indexed by slot index, which spSkin_attachAll relies on. drawOrder is a separate
  // pointer array, so reordering it moves no slot.
  spSlot** drawOrder;
  int32_t ikConstraintsCount;
  spIkConstraint** ikConstraints;
  spSkin* skin;
  float r, g, b, a;
  float time;
  int32_t flipX, flipY;
  float x, y;
  // The types describe boneCacheCount lists of bone pointers, where list i holds
  // boneCacheCounts[i] bones.
  int32_t boneCacheCount;
  int32_t* boneCacheCounts;
  spBone*** boneCache;
};

spSkeleton* spSkeleton_create(spSkeletonData* data);
void spSkeleton_dispose(spSkeleton* skeleton);
void spSkeleton_updateCache(spSkeleton* skeleton);
// const covers only the spSkeleton struct; bones and slots reached through its pointers stay
// writable, so these calls can still change poses.
void spSkeleton_updateWorldTransform(const spSkeleton* skeleton);
void spSkeleton_setToSetupPose(const spSkeleton* skeleton);
void spSkeleton_setBonesToSetupPose(const spSkeleton* skeleton);
void spSkeleton_setSlotsToSetupPose(const spSkeleton* skeleton);
spBone* spSkeleton_findBone(const spSkeleton* skeleton, const char* name);
int32_t spSkeleton_setSkinByName(spSkeleton* skeleton, const char* name);
void spSkeleton_setSkin(spSkeleton* skeleton, spSkin* skin);
spAttachment* spSkeleton_getAttachmentForSlotIndex(const spSkeleton* skeleton, int32_t slotIndex,
                                                   const char* name);
void spSkeleton_update(spSkeleton* skeleton, float delta);

spBone* spBone_create(const spBoneData* data, spSkeleton* skeleton, spBone* parent);
void spBone_dispose(spBone* bone);
void spBone_setToSetupPose(spBone* bone);
void spBone_updateWorldTransform(spBone* bone);
// Results come back through the two out pointers; nothing is returned.
void spBone_worldToLocal(const spBone* bone, float worldX, float worldY, float* localX, float* localY);
void spBone_localToWorld(const spBone* bone, float localX, float localY, float* worldX, float* worldY);
int32_t spBone_isYDown();

spSlot* spSlot_create(const spSlotData* data, spBone* bone);
void spSlot_dispose(spSlot* slot);
void spSlot_setToSetupPose(spSlot* slot);
void spSlot_setAttachment(spSlot* slot, spAttachment* attachment);

spIkConstraint* spIkConstraint_create(const spIkConstraintData* data, const spSkeleton* skeleton);
void spIkConstraint_dispose(spIkConstraint* constraint);
void spIkConstraint_apply(spIkConstraint* constraint);
void spIkConstraint_apply1(spBone* bone, float targetX, float targetY, float alpha);
void spIkConstraint_apply2(spBone* parent, spBone* child, float targetX, float targetY, int32_t bendDirection,
                           float alpha);

// Degrees and radians in single precision.
constexpr float SP_PI = 3.1415927f;
// Equal to SP_PI / 180 and 180 / SP_PI, to be used as multipliers. For example, 90 * SP_DEG_RAD is
// about 1.5708.
constexpr float SP_DEG_RAD = 0.017453292f;
constexpr float SP_RAD_DEG = 57.295776f;
