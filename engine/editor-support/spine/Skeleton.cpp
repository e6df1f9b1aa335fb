/*
 * Builds a posed skeleton instance from shared skeleton data and computes the world transforms of
 * its bones. spSkeleton_create makes bones, slots and IK constraints that refer to their data. It
 * then calls spSkeleton_updateCache, which splits the bones into one list per constraint plus one.
 * spSkeleton_updateWorldTransform can then update some bones, apply a constraint, and update the
 * bones that constraint moved, in turn. Each bone turns its local position, rotation, scale and
 * flips into a 2x2 matrix (m00 to m11) and a world position, which its children build on. The IK
 * solvers write only rotationIK, which later bone updates read in place of rotation.
 */
#include "editor-support/spine/Skeleton.h"

#include <cmath>
#include <cstring>

#include "editor-support/spine/Extension.h"

namespace {

// With kYDown at 0, a worldFlipY of zero leaves the matrix rows unflipped, and a nonzero skeleton
// flipY negates the root's y.
const int32_t kYDown = 0;

// Whether the bone is in the chain of the constraint: its last bone and the ancestors up to its first.
bool inChain(const spIkConstraint* constraint, const spBone* bone) {
  // For bones [upper, lower] the walk visits lower, then upper, and stops. If the first bone is
  // not an ancestor of the last, the walk goes on up to the root.
  if (constraint->bonesCount <= 0) return false;
  const spBone* first = constraint->bones[0];
  for (const spBone* child = constraint->bones[constraint->bonesCount - 1]; child; child = child->parent) {
    if (child == bone) return true;
    if (child == first) break;
  }
  return false;
}

// The constraint a bone's world transform waits for: nearest ancestor-or-self first, then lowest index.
int32_t cacheSlotOf(const spSkeleton* skeleton, const spBone* bone) {
  // The search moves up from the bone, so a bone below a constrained chain also waits for that
  // constraint.
  for (const spBone* current = bone; current; current = current->parent)
    for (int32_t j = 0; j < skeleton->ikConstraintsCount; ++j)
      if (inChain(skeleton->ikConstraints[j], current)) return j;
  return -1;
}

// Takes a single step, so inputs between -540 and 540 land in [-180, 180]; for example, 270
// becomes -90.
float wrap180(float r) {
  if (r > 180)
    r -= 360;
  else if (r < -180)
    r += 360;
  return r;
}

}  // namespace

spSkeleton* spSkeleton_create(spSkeletonData* data) {
  auto* self = SP_NEW(spSkeleton);
  if (!self) return nullptr;
  self->data = data;
  self->bonesCount = data->bonesCount;
  // Each array gets at least one element, so a zero count still yields an allocation.
  self->bones = SP_CALLOC(spBone*, data->bonesCount > 0 ? data->bonesCount : 1);
  for (int32_t i = 0; i < data->bonesCount; ++i) {
    const spBoneData* boneData = data->bones[i];
    spBone* parent = nullptr;
    if (boneData->parent) {
      // The parent is looked up only among earlier bones, so the data must list parents before
      // children; a parent listed later leaves the bone without one. The same order lets the cache
      // lists, filled in bone order, update parents first.
      for (int32_t j = 0; j < i; ++j)
        if (data->bones[j] == boneData->parent) {
          parent = self->bones[j];
          break;
        }
    }
    self->bones[i] = spBone_create(boneData, self, parent);
  }
  self->root = self->bonesCount > 0 ? self->bones[0] : nullptr;

  self->slotsCount = data->slotsCount;
  self->slots = SP_CALLOC(spSlot*, data->slotsCount > 0 ? data->slotsCount : 1);
  for (int32_t i = 0; i < data->slotsCount; ++i) {
    const spSlotData* slotData = data->slots[i];
    spBone* bone = nullptr;
    // A slot whose bone data is not among the skeleton's bones gets a null bone, and
    // spSlot_setToSetupPose then gives it no attachment.
    for (int32_t j = 0; j < data->bonesCount; ++j)
      if (data->bones[j] == slotData->boneData) {
        bone = self->bones[j];
        break;
      }
    // spSlot_create already reads the skeleton's data through the bone while setting the setup
    // pose. skin is still null here, so only the data's default skin can supply attachments.
    self->slots[i] = spSlot_create(slotData, bone);
  }
  self->drawOrder = SP_MALLOC(spSlot*, data->slotsCount > 0 ? data->slotsCount : 1);
  // drawOrder starts as the slots in data order.
  if (self->slotsCount > 0) std::memcpy(self->drawOrder, self->slots, sizeof(spSlot*) * self->slotsCount);

  self->r = self->g = self->b = self->a = 1;

  self->ikConstraintsCount = data->ikConstraintsCount;
  self->ikConstraints = SP_CALLOC(spIkConstraint*, data->ikConstraintsCount > 0 ? data->ikConstraintsCount : 1);
  // Constraints are created after all the bones because they find their bones by name.
  for (int32_t i = 0; i < data->ikConstraintsCount; ++i)
    self->ikConstraints[i] = spIkConstraint_create(data->ikConstraints[i], self);

  // This has to follow constraint creation, since the cache is sized from ikConstraintsCount.
  spSkeleton_updateCache(self);
  return self;
}

void spSkeleton_dispose(spSkeleton* self) {
  if (!self) return;
  for (int32_t i = 0; i < self->boneCacheCount; ++i) SP_FREE(self->boneCache[i]);
  SP_FREE(self->boneCache);
  SP_FREE(self->boneCacheCounts);
  for (int32_t i = 0; i < self->bonesCount; ++i) spBone_dispose(self->bones[i]);
  SP_FREE(self->bones);
  for (int32_t i = 0; i < self->slotsCount; ++i) spSlot_dispose(self->slots[i]);
  SP_FREE(self->slots);
  for (int32_t i = 0; i < self->ikConstraintsCount; ++i) spIkConstraint_dispose(self->ikConstraints[i]);
  SP_FREE(self->ikConstraints);
  SP_FREE(self->drawOrder);
  SP_FREE(self);
}

void spSkeleton_updateCache(spSkeleton* self) {
  // Any earlier cache is freed first, so calling this again rebuilds it from the current
  // constraints.
  for (int32_t i = 0; i < self->boneCacheCount; ++i) SP_FREE(self->boneCache[i]);
  SP_FREE(self->boneCache);
  SP_FREE(self->boneCacheCounts);

  const int32_t lists = self->ikConstraintsCount + 1;
  self->boneCacheCount = lists;
  self->boneCache = SP_CALLOC(spBone**, lists);
  self->boneCacheCounts = SP_CALLOC(int32_t, lists);
  for (int32_t i = 0; i < self->bonesCount; ++i) {
    const int32_t j = cacheSlotOf(self, self->bones[i]);
    // A bone tied to constraint j goes into list j, to be placed before that constraint runs, and
    // into list j + 1, to be placed again after it; an unconstrained bone goes only into list 0.
    // With bones root, a and b and one constraint over [a, b], list 0 holds root, a and b, and
    // list 1 holds a and b.
    if (j < 0) {
      ++self->boneCacheCounts[0];
    } else {
      ++self->boneCacheCounts[j];
      ++self->boneCacheCounts[j + 1];
    }
  }
  // The first pass only counted. The counts are reset here and refilled by the second pass, which
  // picks the same lists.
  for (int32_t i = 0; i < lists; ++i) {
    self->boneCache[i] = SP_MALLOC(spBone*, self->boneCacheCounts[i] > 0 ? self->boneCacheCounts[i] : 1);
    self->boneCacheCounts[i] = 0;
  }
  for (int32_t i = 0; i < self->bonesCount; ++i) {
    spBone* bone = self->bones[i];
    const int32_t j = cacheSlotOf(self, bone);
    if (j < 0) {
      self->boneCache[0][self->boneCacheCounts[0]++] = bone;
    } else {
      self->boneCache[j][self->boneCacheCounts[j]++] = bone;
      self->boneCache[j + 1][self->boneCacheCounts[j + 1]++] = bone;
    }
  }
}

void spSkeleton_updateWorldTransform(const spSkeleton* self) {
  // rotationIK is first reset from rotation, so no constraint result carries over from the
  // previous call.
  for (int32_t i = 0; i < self->bonesCount; ++i) self->bones[i]->rotationIK = self->bones[i]->rotation;
  const int32_t last = self->boneCacheCount - 1;
  for (int32_t i = 0; i <= last; ++i) {
    for (int32_t b = 0; b < self->boneCacheCounts[i]; ++b) spBone_updateWorldTransform(self->boneCache[i][b]);
    // Constraint i runs right after list i; no constraint follows the last list.
    if (i < last) spIkConstraint_apply(self->ikConstraints[i]);
  }
}

void spSkeleton_setToSetupPose(const spSkeleton* self) {
  spSkeleton_setBonesToSetupPose(self);
  spSkeleton_setSlotsToSetupPose(self);
}

void spSkeleton_setBonesToSetupPose(const spSkeleton* self) {
  for (int32_t i = 0; i < self->bonesCount; ++i) spBone_setToSetupPose(self->bones[i]);
  for (int32_t i = 0; i < self->ikConstraintsCount; ++i) {
    spIkConstraint* constraint = self->ikConstraints[i];
    // The setup pose also restores each constraint's bend direction and mix.
    constraint->bendDirection = constraint->data->bendDirection;
    constraint->mix = constraint->data->mix;
  }
}

void spSkeleton_setSlotsToSetupPose(const spSkeleton* self) {
  if (self->slotsCount > 0) std::memcpy(self->drawOrder, self->slots, sizeof(spSlot*) * self->slotsCount);
  for (int32_t i = 0; i < self->slotsCount; ++i) spSlot_setToSetupPose(self->slots[i]);
}

spBone* spSkeleton_findBone(const spSkeleton* self, const char* name) {
  if (!name) return nullptr;
  for (int32_t i = 0; i < self->bonesCount; ++i)
    if (self->bones[i]->data->name && std::strcmp(self->bones[i]->data->name, name) == 0) return self->bones[i];
  return nullptr;
}

int32_t spSkeleton_setSkinByName(spSkeleton* self, const char* name) {
  // A null name removes the skin and reports success; an unknown name returns 0 and keeps the
  // current skin.
  if (!name) {
    spSkeleton_setSkin(self, nullptr);
    return 1;
  }
  spSkin* skin = spSkeletonData_findSkin(self->data, name);
  if (!skin) return 0;
  spSkeleton_setSkin(self, skin);
  return 1;
}

void spSkeleton_setSkin(spSkeleton* self, spSkin* skin) {
  if (skin) {
    if (self->skin) {
      spSkin_attachAll(skin, self, self->skin);
    } else {
      // With no previous skin, each slot whose setup pose names an attachment takes it from the
      // new skin when the skin has it; other slots keep what they show. A null skin only clears
      // the field and leaves attachments as they are.
      for (int32_t i = 0; i < self->slotsCount; ++i) {
        spSlot* slot = self->slots[i];
        if (!slot->data->attachmentName) continue;
        if (spAttachment* attachment = spSkin_getAttachment(skin, i, slot->data->attachmentName))
          spSlot_setAttachment(slot, attachment);
      }
    }
  }
  self->skin = skin;
}

spAttachment* spSkeleton_getAttachmentForSlotIndex(const spSkeleton* self, int32_t slotIndex, const char* name) {
  if (slotIndex == -1 || !name) return nullptr;
  // The current skin is searched first, then the data's default skin.
  if (self->skin)
    if (spAttachment* attachment = spSkin_getAttachment(self->skin, slotIndex, name)) return attachment;
  if (self->data->defaultSkin)
    if (spAttachment* attachment = spSkin_getAttachment(self->data->defaultSkin, slotIndex, name)) return attachment;
  return nullptr;
}

// Only accumulates time; spSlot_setAttachment stamps attachmentTime from it.
void spSkeleton_update(spSkeleton* self, float delta) { self->time += delta; }

spBone* spBone_create(const spBoneData* data, spSkeleton* skeleton, spBone* parent) {
  auto* self = SP_NEW(spBone);
  if (!self) return nullptr;
  self->data = data;
  self->skeleton = skeleton;
  self->parent = parent;
  spBone_setToSetupPose(self);
  return self;
}

void spBone_dispose(spBone* self) { SP_FREE(self); }

void spBone_setToSetupPose(spBone* self) {
  self->x = self->data->x;
  self->y = self->data->y;
  self->rotation = self->data->rotation;
  self->rotationIK = self->rotation;
  self->scaleX = self->data->scaleX;
  self->scaleY = self->data->scaleY;
  self->flipX = self->data->flipX;
  self->flipY = self->data->flipY;
}

void spBone_updateWorldTransform(spBone* self) {
  const spSkeleton* skeleton = self->skeleton;
  if (const spBone* parent = self->parent) {
    // The local position goes through the parent's matrix and is offset by the parent's world
    // position.
    self->worldX = self->x * parent->m00 + self->y * parent->m01 + parent->worldX;
    self->worldY = self->x * parent->m10 + self->y * parent->m11 + parent->worldY;
    if (self->data->inheritScale) {
      self->worldScaleX = parent->worldScaleX * self->scaleX;
      self->worldScaleY = parent->worldScaleY * self->scaleY;
    } else {
      self->worldScaleX = self->scaleX;
      self->worldScaleY = self->scaleY;
    }
    // The rotation used is rotationIK, so IK results take effect here.
    self->worldRotation =
        self->data->inheritRotation ? parent->worldRotation + self->rotationIK : self->rotationIK;
    // XOR, so a flip set on both the parent and the bone cancels out.
    self->worldFlipX = parent->worldFlipX ^ self->flipX;
    self->worldFlipY = parent->worldFlipY ^ self->flipY;
  } else {
    const int32_t skeletonFlipX = skeleton->flipX, skeletonFlipY = skeleton->flipY;
    // The root has no parent matrix; a skeleton flip mirrors its position instead.
    self->worldX = skeletonFlipX ? -self->x : self->x;
    self->worldY = (skeletonFlipY != kYDown) ? -self->y : self->y;
    self->worldScaleX = self->scaleX;
    self->worldScaleY = self->scaleY;
    self->worldRotation = self->rotationIK;
    self->worldFlipX = skeletonFlipX ^ self->flipX;
    self->worldFlipY = skeletonFlipY ^ self->flipY;
  }
  // Worked example: worldRotation 90, scales 1 and no flips give c 0 and s 1, so m00 0, m01 -1,
  // m10 1, m11 0, and local (1, 0) maps to (0, 1) before the world offset.
  const float radians = self->worldRotation * SP_DEG_RAD;
  const float c = std::cos(radians), s = std::sin(radians);
  if (self->worldFlipX) {
    self->m00 = -c * self->worldScaleX;
    self->m01 = s * self->worldScaleY;
  } else {
    self->m00 = c * self->worldScaleX;
    self->m01 = -s * self->worldScaleY;
  }
  if (self->worldFlipY == kYDown) {
    self->m10 = s * self->worldScaleX;
    self->m11 = c * self->worldScaleY;
  } else {
    self->m10 = -s * self->worldScaleX;
    self->m11 = -c * self->worldScaleY;
  }
}

void spBone_worldToLocal(const spBone* self, float worldX, float worldY, float* localX, float* localY) {
  const float dx = worldX - self->worldX, dy = worldY - self->worldY;
  float m00 = self->m00, m11 = self->m11;
  // When exactly one of the two flips is active, m00 and m11 change sign before the inverse is
  // taken.
  if (self->worldFlipX != (self->worldFlipY != kYDown)) {
    m00 = -m00;
    m11 = -m11;
  }
  // A zero world scale makes the determinant zero, so invDet is infinite and the outputs are not
  // finite.
  const float invDet = 1 / (m00 * m11 - self->m01 * self->m10);
  *localX = (dx * m00 * invDet - dy * self->m01 * invDet);
  *localY = (dy * m11 * invDet - dx * self->m10 * invDet);
}

void spBone_localToWorld(const spBone* self, float localX, float localY, float* worldX, float* worldY) {
  *worldX = localX * self->m00 + localY * self->m01 + self->worldX;
  *worldY = localX * self->m10 + localY * self->m11 + self->worldY;
}

int32_t spBone_isYDown() { return kYDown; }

spSlot* spSlot_create(const spSlotData* data, spBone* bone) {
  auto* self = SP_NEW(spSlot);
  if (!self) return nullptr;
  self->data = data;
  self->bone = bone;
  spSlot_setToSetupPose(self);
  return self;
}

void spSlot_dispose(spSlot* self) {
  if (!self) return;
  SP_FREE(self->attachmentVertices);
  SP_FREE(self);
}

void spSlot_setAttachment(spSlot* self, spAttachment* attachment) {
  self->attachment = attachment;
  // Stamps the skeleton time of the change (0 for a slot without a bone) and clears the attachment
  // vertex count.
  self->attachmentTime = self->bone ? self->bone->skeleton->time : 0;
  self->attachmentVerticesCount = 0;
}

void spSlot_setToSetupPose(spSlot* self) {
  self->r = self->data->r;
  self->g = self->data->g;
  self->b = self->data->b;
  self->a = self->data->a;
  spAttachment* attachment = nullptr;
  if (self->data->attachmentName && self->bone) {
    const spSkeleton* skeleton = self->bone->skeleton;
    // The slot's index among the data's slots.
    int32_t index = -1;
    for (int32_t i = 0; i < skeleton->data->slotsCount; ++i)
      if (skeleton->data->slots[i] == self->data) {
        index = i;
        break;
      }
    // Slot data not found among the skeleton data's slots leaves index -1, and the lookup then
    // returns null.
    attachment = spSkeleton_getAttachmentForSlotIndex(skeleton, index, self->data->attachmentName);
  }
  spSlot_setAttachment(self, attachment);
}

spIkConstraint* spIkConstraint_create(const spIkConstraintData* data, const spSkeleton* skeleton) {
  auto* self = SP_NEW(spIkConstraint);
  if (!self) return nullptr;
  self->data = data;
  self->bendDirection = data->bendDirection;
  self->mix = data->mix;
  self->bones = SP_CALLOC(spBone*, data->bonesCount > 0 ? data->bonesCount : 1);
  int32_t found = 0;
  for (int32_t i = 0; i < data->bonesCount; ++i)
    if (data->bones[i] && (self->bones[found] = spSkeleton_findBone(skeleton, data->bones[i]->name))) ++found;
  self->bonesCount = found;
  self->target = data->target ? spSkeleton_findBone(skeleton, data->target->name) : nullptr;
  return self;
}

void spIkConstraint_dispose(spIkConstraint* self) {
  if (!self) return;
  SP_FREE(self->bones);
  SP_FREE(self);
}

void spIkConstraint_apply(spIkConstraint* self) {
  if (!self->target) return;
  // Only one- and two-bone chains are solved; a missing target or any other count leaves
  // rotationIK unchanged.
  if (self->bonesCount == 1)
    spIkConstraint_apply1(self->bones[0], self->target->worldX, self->target->worldY, self->mix);
  else if (self->bonesCount == 2)
    spIkConstraint_apply2(self->bones[0], self->bones[1], self->target->worldX, self->target->worldY,
                          self->bendDirection, self->mix);
}

void spIkConstraint_apply1(spBone* bone, float targetX, float targetY, float alpha) {
  const float parentRotation =
      (!bone->data->inheritRotation || !bone->parent) ? 0 : bone->parent->worldRotation;
  const float rotation = bone->rotation;
  // Worked example: a bone at (0, 0) with no parent and a target at (0, 10) give 90. With rotation
  // 30 and alpha 0.5, the result is 30 + (90 - 30) * 0.5 = 60.
  float rotationIK = std::atan2(targetY - bone->worldY, targetX - bone->worldX) * SP_RAD_DEG;
  if (bone->worldFlipX != (bone->worldFlipY != kYDown)) rotationIK = -rotationIK;
  rotationIK -= parentRotation;
  bone->rotationIK = rotation + (rotationIK - rotation) * alpha;
}

void spIkConstraint_apply2(spBone* parent, spBone* child, float targetX, float targetY, int32_t bendDirection,
                           float alpha) {
  const float childRotation = child->rotation, parentRotation = parent->rotation;
  // With alpha 0 both bones keep their animated rotation and nothing else is computed.
  if (alpha == 0) {
    child->rotationIK = childRotation;
    parent->rotationIK = parentRotation;
    return;
  }
  float positionX, positionY;
  const spBone* parentParent = parent->parent;
  if (parentParent) {
    // The target is brought into the grandparent's space, taken relative to the parent's local
    // position and scaled by the grandparent's world scale; with no grandparent, only the parent's
    // position is subtracted.
    spBone_worldToLocal(parentParent, targetX, targetY, &positionX, &positionY);
    targetX = (positionX - parent->x) * parentParent->worldScaleX;
    targetY = (positionY - parent->y) * parentParent->worldScaleY;
  } else {
    targetX -= parent->x;
    targetY -= parent->y;
  }
  // The child's position is needed in the parent's space; when the child hangs deeper, it is
  // routed through world space.
  if (child->parent == parent) {
    positionX = child->x;
    positionY = child->y;
  } else {
    float worldX = 0, worldY = 0;
    if (child->parent) spBone_localToWorld(child->parent, child->x, child->y, &worldX, &worldY);
    spBone_worldToLocal(parent, worldX, worldY, &positionX, &positionY);
  }
  // len1 is the scaled distance from the parent to the child, offset is the angle of the child off
  // the parent's x-axis, and len2 is the child's scaled length.
  const float childX = positionX * parent->worldScaleX, childY = positionY * parent->worldScaleY;
  const float offset = std::atan2(childY, childX);
  const float len1 = std::sqrt(childX * childX + childY * childY);
  const float len2 = child->data->length * child->worldScaleX;
  const float cosDenom = 2 * len1 * len2;
  // When either length is near zero the two-bone solution cannot be formed, so only the child
  // turns toward the target.
  if (cosDenom < 0.0001f) {
    child->rotationIK =
        childRotation + (std::atan2(targetY, targetX) * SP_RAD_DEG - parentRotation - childRotation) * alpha;
    return;
  }
  // Law of cosines for the child's bend, clamped for targets out of reach. With len1 = len2 = 10
  // and the target 20 away, (400 - 200) / 200 = 1 gives a straight chain; a target at distance 0
  // gives -1, fully folded. The sign of bendDirection picks the side.
  float cosine = (targetX * targetX + targetY * targetY - len1 * len1 - len2 * len2) / cosDenom;
  if (cosine < -1)
    cosine = -1;
  else if (cosine > 1)
    cosine = 1;
  const float childAngle = std::acos(cosine) * bendDirection;
  const float adjacent = len1 + len2 * cosine, opposite = len2 * std::sin(childAngle);
  // The parent's angle aims the end of the bent chain, at (adjacent, opposite) in the parent's
  // frame, at the target.
  const float parentAngle =
      std::atan2(targetY * adjacent - targetX * opposite, targetX * adjacent + targetY * opposite);
  // wrap180 keeps the blended change on the shorter way round.
  float rotation = wrap180((parentAngle - offset) * SP_RAD_DEG - parentRotation);
  parent->rotationIK = parentRotation + rotation * alpha;
  rotation = wrap180((childAngle + offset) * SP_RAD_DEG - childRotation);
  const float childParentWorld = child->parent ? child->parent->worldRotation : 0;
  // The child's result is made relative to its own parent's world rotation, using the parent's
  // world rotation from before this solve.
  child->rotationIK = childRotation + (rotation + parent->worldRotation - childParentWorld) * alpha;
}
