// Setup data of a skeleton, shared read-only by the skeletons made from it.
#pragma once

#include <cstdint>

// Declared ahead so the setup records can hold pointers to animations and spSkin_attachAll can
// take a skeleton.
struct spAnimation;
struct spSkeleton;

// parent points at another bone record; it is not owned, and spBoneData_dispose frees only name.
struct spBoneData {
  char* name;
  spBoneData* parent;
  float length;
  float x, y;
  float rotation;
  float scaleX, scaleY;
  int32_t flipX, flipY;
  int32_t inheritScale, inheritRotation;
};

// attachmentName is owned and freed by spSlotData_dispose; boneData is only referenced.
struct spSlotData {
  char* name;
  spBoneData* boneData;
  char* attachmentName;
  float r, g, b, a;
  int32_t additiveBlending;
};

// Both strings are owned; spEventData_dispose frees stringValue and name.
struct spEventData {
  char* name;
  int32_t intValue;
  float floatValue;
  char* stringValue;
};

// The bones array is owned by this record, but the bone data it points to belongs to the skeleton
// data.
struct spIkConstraintData {
  char* name;
  int32_t bonesCount;
  spBoneData** bones;
  spBoneData* target;
  int32_t bendDirection;
  float mix;
};

// The int32_t underlying type fixes the enum's size.
enum spAttachmentType : int32_t {
  SP_ATTACHMENT_REGION = 0,
  SP_ATTACHMENT_BOUNDING_BOX = 1,
  SP_ATTACHMENT_MESH = 2,
  SP_ATTACHMENT_SKINNED_MESH = 3,
};

struct spAttachment;
// One function pointer per attachment; when it is null, spAttachment_dispose uses the default
// deinit and free.
struct _spAttachmentDispatch {
  void (*dispose)(spAttachment* attachment);
};

// type tags the kind. name and vtable are owned and freed by _spAttachment_deinit.
struct spAttachment {
  char* name;
  spAttachmentType type;
  _spAttachmentDispatch* vtable;
};

// Node of a singly linked list keyed by slotIndex and name; a null next ends the list.
struct _spSkinEntry {
  int32_t slotIndex;
  char* name;
  spAttachment* attachment;
  _spSkinEntry* next;
};

// entries is the list head, with the newest entry first; the skin owns every entry and its
// attachment.
struct spSkin {
  char* name;
  _spSkinEntry* entries;
};

// version and hash are owned strings freed by spSkeletonData_dispose, along with every array
// below.
struct spSkeletonData {
  char* version;
  char* hash;
  float width, height;
  int32_t bonesCount;
  spBoneData** bones;
  int32_t slotsCount;
  spSlotData** slots;
  int32_t skinsCount;
  spSkin** skins;
  spSkin* defaultSkin;
  int32_t eventsCount;
  spEventData** events;
  int32_t animationsCount;
  spAnimation** animations;
  int32_t ikConstraintsCount;
  spIkConstraintData** ikConstraints;
};

spSkeletonData* spSkeletonData_create();
void spSkeletonData_dispose(spSkeletonData* data);
spBoneData* spSkeletonData_findBone(const spSkeletonData* data, const char* name);
int32_t spSkeletonData_findBoneIndex(const spSkeletonData* data, const char* name);
// Index functions return -1 when the name is null or not found.
int32_t spSkeletonData_findSlotIndex(const spSkeletonData* data, const char* name);
spSkin* spSkeletonData_findSkin(const spSkeletonData* data, const char* name);
spEventData* spSkeletonData_findEvent(const spSkeletonData* data, const char* name);
spAnimation* spSkeletonData_findAnimation(const spSkeletonData* data, const char* name);
spIkConstraintData* spSkeletonData_findIkConstraint(const spSkeletonData* data, const char* name);
// Index among the data's IK constraints, or -1.
int32_t spSkeletonData_findIkConstraintIndex(const spSkeletonData* data, const char* name);

spBoneData* spBoneData_create(const char* name, spBoneData* parent);
void spBoneData_dispose(spBoneData* boneData);

spSlotData* spSlotData_create(const char* name, spBoneData* boneData);
void spSlotData_dispose(spSlotData* slotData);
void spSlotData_setAttachmentName(spSlotData* slotData, const char* attachmentName);

spEventData* spEventData_create(const char* name);
void spEventData_dispose(spEventData* eventData);

spIkConstraintData* spIkConstraintData_create(const char* name);
void spIkConstraintData_dispose(spIkConstraintData* ikData);

spSkin* spSkin_create(const char* name);
void spSkin_dispose(spSkin* skin);
void spSkin_addAttachment(spSkin* skin, int32_t slotIndex, const char* name, spAttachment* attachment);
spAttachment* spSkin_getAttachment(const spSkin* skin, int32_t slotIndex, const char* name);
// oldSkin must be non-null; skin is only searched, never changed.
void spSkin_attachAll(const spSkin* skin, spSkeleton* skeleton, const spSkin* oldSkin);

void _spAttachment_init(spAttachment* attachment, const char* name, spAttachmentType type,
                        void (*dispose)(spAttachment* attachment));
void _spAttachment_deinit(spAttachment* attachment);
void spAttachment_dispose(spAttachment* attachment);
