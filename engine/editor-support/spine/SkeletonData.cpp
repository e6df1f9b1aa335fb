/*
 * Builds, looks up and frees skeleton setup data. Each create function allocates with SP_NEW,
 * copies the name with _spCopyString and sets defaults. Each dispose function returns on null,
 * frees owned strings, then frees the record. spSkeletonData_dispose disposes every element of
 * each child array before freeing the array, so the setup data owns all the bones, slots, skins,
 * events, animations and IK constraints listed in it. Lookups are linear name searches, and skins
 * keep attachments in a singly linked list keyed by slot index and name.
 */
#include "editor-support/spine/SkeletonData.h"

#include <cstring>

#include "editor-support/spine/Animation.h"
#include "editor-support/spine/Extension.h"
#include "editor-support/spine/Skeleton.h"

namespace {

// Linear scan where the first match wins, so duplicate names resolve to the lowest index. A null
// name or a count of 0 gives null, and items whose name is null are skipped rather than passed to
// strcmp.
template <typename T>
T* findNamed(T* const* items, int32_t count, const char* name) {
  if (!name) return nullptr;
  for (int32_t i = 0; i < count; ++i)
    if (items[i]->name && std::strcmp(items[i]->name, name) == 0) return items[i];
  return nullptr;
}

// Same scan as findNamed but returns the position. For example, with bones named root, hip, hip, a
// search for "hip" returns 1, and a name that is not found returns -1.
template <typename T>
int32_t findNamedIndex(T* const* items, int32_t count, const char* name) {
  if (!name) return -1;
  for (int32_t i = 0; i < count; ++i)
    if (items[i]->name && std::strcmp(items[i]->name, name) == 0) return i;
  return -1;
}

}  // namespace

spSkeletonData* spSkeletonData_create() { return SP_NEW(spSkeletonData); }

// Each element is disposed before its array is freed; the data record itself is freed last, after
// all its strings.
void spSkeletonData_dispose(spSkeletonData* data) {
  if (!data) return;
  for (int32_t i = 0; i < data->bonesCount; ++i) spBoneData_dispose(data->bones[i]);
  SP_FREE(data->bones);
  for (int32_t i = 0; i < data->slotsCount; ++i) spSlotData_dispose(data->slots[i]);
  SP_FREE(data->slots);
  for (int32_t i = 0; i < data->skinsCount; ++i) spSkin_dispose(data->skins[i]);
  SP_FREE(data->skins);
  for (int32_t i = 0; i < data->eventsCount; ++i) spEventData_dispose(data->events[i]);
  SP_FREE(data->events);
  for (int32_t i = 0; i < data->animationsCount; ++i) spAnimation_dispose(data->animations[i]);
  SP_FREE(data->animations);
  for (int32_t i = 0; i < data->ikConstraintsCount; ++i) spIkConstraintData_dispose(data->ikConstraints[i]);
  SP_FREE(data->ikConstraints);
  SP_FREE(data->hash);
  SP_FREE(data->version);
  SP_FREE(data);
}

// data is dereferenced without a check, so it must be non-null; only name may be null.
spBoneData* spSkeletonData_findBone(const spSkeletonData* data, const char* name) {
  return findNamed(data->bones, data->bonesCount, name);
}
int32_t spSkeletonData_findBoneIndex(const spSkeletonData* data, const char* name) {
  return findNamedIndex(data->bones, data->bonesCount, name);
}
int32_t spSkeletonData_findSlotIndex(const spSkeletonData* data, const char* name) {
  return findNamedIndex(data->slots, data->slotsCount, name);
}
spSkin* spSkeletonData_findSkin(const spSkeletonData* data, const char* name) {
  return findNamed(data->skins, data->skinsCount, name);
}
spEventData* spSkeletonData_findEvent(const spSkeletonData* data, const char* name) {
  return findNamed(data->events, data->eventsCount, name);
}
spAnimation* spSkeletonData_findAnimation(const spSkeletonData* data, const char* name) {
  return findNamed(data->animations, data->animationsCount, name);
}
spIkConstraintData* spSkeletonData_findIkConstraint(const spSkeletonData* data, const char* name) {
  return findNamed(data->ikConstraints, data->ikConstraintsCount, name);
}
int32_t spSkeletonData_findIkConstraintIndex(const spSkeletonData* data, const char* name) {
  return findNamedIndex(data->ikConstraints, data->ikConstraintsCount, name);
}

// Scale 1 and both inherit flags on are the defaults; other fields keep whatever SP_NEW gives.
// parent is only referenced: spBoneData_dispose frees just the name.
spBoneData* spBoneData_create(const char* name, spBoneData* parent) {
  auto* bone = SP_NEW(spBoneData);
  if (!bone) return nullptr;
  bone->name = _spCopyString(name);
  bone->parent = parent;
  bone->scaleX = bone->scaleY = 1;
  bone->inheritScale = bone->inheritRotation = 1;
  return bone;
}

void spBoneData_dispose(spBoneData* boneData) {
  if (!boneData) return;
  SP_FREE(boneData->name);
  SP_FREE(boneData);
}

// All four colour channels start at 1. boneData is only referenced and is not freed by
// spSlotData_dispose.
spSlotData* spSlotData_create(const char* name, spBoneData* boneData) {
  auto* slot = SP_NEW(spSlotData);
  if (!slot) return nullptr;
  slot->name = _spCopyString(name);
  slot->boneData = boneData;
  slot->r = slot->g = slot->b = slot->a = 1;
  return slot;
}

void spSlotData_dispose(spSlotData* slotData) {
  if (!slotData) return;
  SP_FREE(slotData->name);
  SP_FREE(slotData->attachmentName);
  SP_FREE(slotData);
}

// The string set here is owned by the slot data and freed in spSlotData_dispose.
void spSlotData_setAttachmentName(spSlotData* slotData, const char* attachmentName) {
  _spSetString(&slotData->attachmentName, attachmentName);
}

spEventData* spEventData_create(const char* name) {
  auto* event = SP_NEW(spEventData);
  if (event) event->name = _spCopyString(name);
  return event;
}

void spEventData_dispose(spEventData* eventData) {
  if (!eventData) return;
  SP_FREE(eventData->stringValue);
  SP_FREE(eventData->name);
  SP_FREE(eventData);
}

// bendDirection and mix both default to 1. The bones array is later freed by
// spIkConstraintData_dispose, but the bone data it points to is not.
spIkConstraintData* spIkConstraintData_create(const char* name) {
  auto* ik = SP_NEW(spIkConstraintData);
  if (!ik) return nullptr;
  ik->name = _spCopyString(name);
  ik->bendDirection = 1;
  ik->mix = 1;
  return ik;
}

void spIkConstraintData_dispose(spIkConstraintData* ikData) {
  if (!ikData) return;
  SP_FREE(ikData->name);
  SP_FREE(ikData->bones);
  SP_FREE(ikData);
}

spSkin* spSkin_create(const char* name) {
  auto* skin = SP_NEW(spSkin);
  if (skin) skin->name = _spCopyString(name);
  return skin;
}

// next is read before the entry is freed. Each entry's attachment is disposed, so the skin owns
// every attachment added to it.
void spSkin_dispose(spSkin* skin) {
  if (!skin) return;
  _spSkinEntry* entry = skin->entries;
  while (entry) {
    _spSkinEntry* next = entry->next;
    spAttachment_dispose(entry->attachment);
    SP_FREE(entry->name);
    SP_FREE(entry);
    entry = next;
  }
  SP_FREE(skin->name);
  SP_FREE(skin);
}

// The attachment is disposed if the entry cannot be allocated, so ownership passes to this call
// either way. New entries go at the head, so a later entry with the same slot index and name
// shadows an earlier one in spSkin_getAttachment.
void spSkin_addAttachment(spSkin* skin, int32_t slotIndex, const char* name, spAttachment* attachment) {
  auto* entry = SP_NEW(_spSkinEntry);
  if (!entry) {
    spAttachment_dispose(attachment);
    return;
  }
  entry->slotIndex = slotIndex;
  entry->name = _spCopyString(name);
  entry->attachment = attachment;
  entry->next = skin->entries;
  skin->entries = entry;
}

// Walks from the head, so the newest matching entry wins. A null name gives null.
spAttachment* spSkin_getAttachment(const spSkin* skin, int32_t slotIndex, const char* name) {
  if (!name) return nullptr;
  for (const _spSkinEntry* entry = skin->entries; entry; entry = entry->next)
    if (entry->slotIndex == slotIndex && entry->name && std::strcmp(entry->name, name) == 0) return entry->attachment;
  return nullptr;
}

// Only slots still showing the old skin's attachment are switched. For example, if slot 2 shows
// oldSkin's "head" entry, it gets skin's "head" for slot 2; if skin has no such entry, the slot
// keeps its old attachment. Entries whose slot index is out of range are skipped. oldSkin is
// dereferenced and must be non-null.
void spSkin_attachAll(const spSkin* skin, spSkeleton* skeleton, const spSkin* oldSkin) {
  for (const _spSkinEntry* entry = oldSkin->entries; entry; entry = entry->next) {
    if (entry->slotIndex < 0 || entry->slotIndex >= skeleton->slotsCount) continue;
    spSlot* slot = skeleton->slots[entry->slotIndex];
    if (slot->attachment != entry->attachment) continue;
    if (spAttachment* attachment = spSkin_getAttachment(skin, entry->slotIndex, entry->name))
      spSlot_setAttachment(slot, attachment);
  }
}

// Each attachment gets its own dispatch record. If that allocation fails, vtable stays null and
// spAttachment_dispose falls back to the default path.
void _spAttachment_init(spAttachment* attachment, const char* name, spAttachmentType type,
                        void (*dispose)(spAttachment* attachment)) {
  attachment->vtable = SP_NEW(_spAttachmentDispatch);
  if (attachment->vtable) attachment->vtable->dispose = dispose;
  attachment->name = _spCopyString(name);
  attachment->type = type;
}

// Frees only the vtable and name; the attachment struct itself is left to the caller.
void _spAttachment_deinit(spAttachment* attachment) {
  SP_FREE(attachment->vtable);
  SP_FREE(attachment->name);
}

// When a dispose function is registered, it alone handles the attachment, so it must release the
// vtable, the name and the struct. Otherwise the default path does both steps.
void spAttachment_dispose(spAttachment* attachment) {
  if (!attachment) return;
  if (attachment->vtable && attachment->vtable->dispose) {
    attachment->vtable->dispose(attachment);
  } else {
    _spAttachment_deinit(attachment);
    SP_FREE(attachment);
  }
}
