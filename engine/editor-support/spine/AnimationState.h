// Tracks of animations with queues, cross-fades and listeners.
#pragma once

#include <cstdint>

#include "editor-support/spine/Animation.h"

struct spAnimationState;
struct spSkeleton;

// Node in a singly linked list that pairs a target animation with a duration. Each _spFromEntry
// heads one such list in toEntries.
struct _spToEntry {
  spAnimation* animation;
  float duration;
  _spToEntry* next;
};

struct _spFromEntry {
  spAnimation* animation;
  _spToEntry* toEntries;
  _spFromEntry* next;
};

// entries heads a two-level list: one node per source animation, each holding its own list of
// target durations.
struct spAnimationStateData {
  spSkeletonData* skeletonData;
  float defaultMix;
  _spFromEntry* entries;
};

spAnimationStateData* spAnimationStateData_create(spSkeletonData* skeletonData);
void spAnimationStateData_dispose(spAnimationStateData* data);
void spAnimationStateData_setMixByName(spAnimationStateData* data, const char* fromName, const char* toName,
                                       float duration);
void spAnimationStateData_setMix(spAnimationStateData* data, spAnimation* from, spAnimation* to, float duration);
float spAnimationStateData_getMix(const spAnimationStateData* data, const spAnimation* from, const spAnimation* to);

// Values are numbered explicitly and stored as int32_t, so their size and numbers stay fixed.
enum spEventType : int32_t {
  SP_ANIMATION_START = 0,
  SP_ANIMATION_END = 1,
  SP_ANIMATION_COMPLETE = 2,
  SP_ANIMATION_EVENT = 3,
};

using spAnimationStateListener = void (*)(spAnimationState* state, int32_t trackIndex, spEventType type,
                                          spEvent* event, int32_t loopCount);

// next and previous link entries to each other, and state points back to the owning
// spAnimationState.
struct spTrackEntry {
  spAnimationState* state;
  spTrackEntry* next;
  spTrackEntry* previous;
  spAnimation* animation;
  int32_t loop;
  float delay, time, lastTime, endTime, timeScale;
  spAnimationStateListener listener;
  float mixTime, mixDuration, mix;
  void* rendererObject;
};

// tracks is an array of tracksCount entry pointers. The events buffer holds eventsCapacity
// pointers.
struct spAnimationState {
  spAnimationStateData* data;
  float timeScale;
  spAnimationStateListener listener;
  int32_t tracksCount;
  spTrackEntry** tracks;
  void* rendererObject;
  spEvent** events;
  // These pointers let entry allocation and disposal be replaced. The
  // _spAnimationState_createTrackEntry and _spAnimationState_disposeTrackEntry declarations below
  // have matching signatures.
  spTrackEntry* (*createTrackEntry)(spAnimationState* state);
  void (*disposeTrackEntry)(spTrackEntry* entry);
  // Capacity of the events buffer (at least 64).
  int32_t eventsCapacity;
};

spAnimationState* spAnimationState_create(spAnimationStateData* data);
void spAnimationState_dispose(spAnimationState* state);
void spAnimationState_update(spAnimationState* state, float delta);
void spAnimationState_apply(spAnimationState* state, spSkeleton* skeleton);
void spAnimationState_clearTracks(spAnimationState* state);
void spAnimationState_clearTrack(spAnimationState* state, int32_t trackIndex);
spTrackEntry* spAnimationState_setAnimation(spAnimationState* state, int32_t trackIndex, spAnimation* animation,
                                            int32_t loop);
spTrackEntry* spAnimationState_addAnimation(spAnimationState* state, int32_t trackIndex, spAnimation* animation,
                                            int32_t loop, float delay);
spTrackEntry* spAnimationState_getCurrent(const spAnimationState* state, int32_t trackIndex);

spTrackEntry* _spAnimationState_createTrackEntry(spAnimationState* state);
void _spAnimationState_disposeTrackEntry(spTrackEntry* entry);
void _spTrackEntry_dispose(spTrackEntry* entry);
spTrackEntry* _spAnimationState_expandToIndex(spAnimationState* state, int32_t trackIndex);
