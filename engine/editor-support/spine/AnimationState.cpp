/*
 * Plays animations on numbered tracks: each track holds a current entry, an optional previous
 * entry being mixed out, and a chain of queued entries linked by next. update advances times,
 * promotes a queued entry once its delay has passed and clears finished non-looping tracks. apply
 * poses the skeleton from those entries and sends event and complete callbacks.
 * spAnimationStateData is a from-to table of mix durations that is read when entries change.
 * Listeners may replace or clear the track they are called for, so after each callback the code
 * checks the track slot again before touching the entry.
 */
#include "editor-support/spine/AnimationState.h"

#include <cmath>
#include <cstring>

#include "editor-support/spine/Extension.h"
#include "editor-support/spine/Skeleton.h"
#include "foundation/Log.h"

namespace {

// Starting size of the shared events buffer; reserveEvents grows it when an animation needs more.
constexpr int32_t kEventsCapacity = 64;
// Track indexes are bounded so a bad index cannot make a huge track list.
constexpr int32_t kMaxTracks = 1024;

// Accepts 0 to 1023 and logs any other index. It runs before expandToIndex, so the track list
// never grows past 1024 slots.
bool validTrack(int32_t trackIndex, const char* operation) {
  if (trackIndex >= 0 && trackIndex < kMaxTracks) return true;
  kite::log("Spine: %s: invalid track index %d", operation, static_cast<int>(trackIndex));
  return false;
}

// Walks the queued chain, reading next before the entry is freed. Each dispose also frees that
// entry's previous.
void disposeAllEntries(spAnimationState* state, spTrackEntry* entry) {
  while (entry) {
    spTrackEntry* next = entry->next;
    state->disposeTrackEntry(entry);
    entry = next;
  }
}

// One apply can fire every event key twice over (a loop joins two ranges): the buffer is
// grown once to that size so every event reaches the listeners.
bool reserveEvents(spAnimationState* state, const spAnimation* animation) {
  // With 5 keys, needed is 10. Key counts above INT32_MAX / 2 saturate instead of overflowing.
  const int32_t keys = spAnimation_getEventKeyCount(animation);
  const int32_t needed = keys > INT32_MAX / 2 ? INT32_MAX : keys * 2;
  // The buffer never shrinks. The old buffer is freed only after the new one is allocated, and on
  // failure apply gets no buffer at all.
  if (needed <= state->eventsCapacity) return true;
  auto** events = SP_CALLOC(spEvent*, needed);
  if (!events) {
    kite::log("Spine: out of memory for %d events", static_cast<int>(needed));
    return false;
  }
  SP_FREE(state->events);
  state->events = events;
  state->eventsCapacity = needed;
  return true;
}

// False when the entry could not be placed (it is disposed then).
bool setCurrent(spAnimationState* state, int32_t index, spTrackEntry* entry) {
  // Returns the entry already on the track, or null after growing the list or after a failed grow.
  spTrackEntry* current = _spAnimationState_expandToIndex(state, index);
  if (current) {
    spTrackEntry* previous = current->previous;
    // previous is detached so that, if a listener clears the track, the chain dispose does not
    // free it a second time; this function frees it itself.
    current->previous = nullptr;
    if (current->listener) current->listener(state, index, SP_ANIMATION_END, nullptr, 0);
    if (state->listener) state->listener(state, index, SP_ANIMATION_END, nullptr, 0);
    if (index >= state->tracksCount || state->tracks[index] != current) {
      // A listener replaced or cleared the track (current may be gone): start over from there.
      if (previous) state->disposeTrackEntry(previous);
      return setCurrent(state, index, entry);
    }

    entry->mixDuration = spAnimationStateData_getMix(state->data, current->animation, entry->animation);
    if (entry->mixDuration > 0) {
      entry->mixTime = 0;
      // Less than half way into its own mix: keep mixing from what it was mixing from.
      if (previous && current->mixDuration > 0 && current->mixTime / current->mixDuration < 0.5f) {
        entry->previous = previous;
        previous = current;
      } else {
        entry->previous = current;
      }
    } else {
      // With no mix, current is freed at once and the new entry takes over fully.
      state->disposeTrackEntry(current);
    }
    if (previous) state->disposeTrackEntry(previous);
  }
  // Reached only when expandToIndex could not grow the list.
  if (index >= state->tracksCount) {
    // The track list could not grow: nothing holds the entry.
    state->disposeTrackEntry(entry);
    return false;
  }
  state->tracks[index] = entry;
  if (entry->listener) {
    entry->listener(state, index, SP_ANIMATION_START, nullptr, 0);
    // If the entry's own START listener replaced it, the state listener is skipped, but placement
    // still counts as done.
    if (index >= state->tracksCount || state->tracks[index] != entry) return true;
  }
  if (state->listener) state->listener(state, index, SP_ANIMATION_START, nullptr, 0);
  return true;
}

}  // namespace

// ------------------------------------------------------------------ mix table

spAnimationStateData* spAnimationStateData_create(spSkeletonData* skeletonData) {
  auto* self = SP_NEW(spAnimationStateData);
  if (self) self->skeletonData = skeletonData;
  return self;
}

// Frees the nested from and to lists but not the animations they point at.
void spAnimationStateData_dispose(spAnimationStateData* self) {
  if (!self) return;
  _spFromEntry* from = self->entries;
  while (from) {
    _spToEntry* to = from->toEntries;
    while (to) {
      _spToEntry* next = to->next;
      SP_FREE(to);
      to = next;
    }
    _spFromEntry* next = from->next;
    SP_FREE(from);
    from = next;
  }
  SP_FREE(self);
}

// Does nothing when either name is not found.
void spAnimationStateData_setMixByName(spAnimationStateData* self, const char* fromName, const char* toName,
                                       float duration) {
  spAnimation* from = spSkeletonData_findAnimation(self->skeletonData, fromName);
  if (!from) return;
  spAnimation* to = spSkeletonData_findAnimation(self->skeletonData, toName);
  if (!to) return;
  spAnimationStateData_setMix(self, from, to, duration);
}

// Updates the duration when the pair already exists. Otherwise it prepends new from and to nodes,
// and a failed allocation leaves the table unchanged.
void spAnimationStateData_setMix(spAnimationStateData* self, spAnimation* from, spAnimation* to, float duration) {
  _spFromEntry* fromEntry = self->entries;
  while (fromEntry && fromEntry->animation != from) fromEntry = fromEntry->next;
  if (!fromEntry) {
    fromEntry = SP_NEW(_spFromEntry);
    if (!fromEntry) return;
    fromEntry->animation = from;
    fromEntry->next = self->entries;
    self->entries = fromEntry;
  }
  for (_spToEntry* toEntry = fromEntry->toEntries; toEntry; toEntry = toEntry->next)
    if (toEntry->animation == to) {
      toEntry->duration = duration;
      return;
    }
  auto* toEntry = SP_NEW(_spToEntry);
  if (!toEntry) return;
  toEntry->animation = to;
  toEntry->duration = duration;
  toEntry->next = fromEntry->toEntries;
  fromEntry->toEntries = toEntry;
}

// Linear search over both lists; pairs not in the table get defaultMix.
float spAnimationStateData_getMix(const spAnimationStateData* self, const spAnimation* from, const spAnimation* to) {
  for (const _spFromEntry* fromEntry = self->entries; fromEntry; fromEntry = fromEntry->next) {
    if (fromEntry->animation != from) continue;
    for (const _spToEntry* toEntry = fromEntry->toEntries; toEntry; toEntry = toEntry->next)
      if (toEntry->animation == to) return toEntry->duration;
  }
  return self->defaultMix;
}

// ------------------------------------------------------------------ entries

spTrackEntry* _spAnimationState_createTrackEntry(spAnimationState* state) {
  // lastTime starts at -1, so a non-looping entry's first apply still satisfies lastTime <
  // endTime. mix 1 makes apply use the unblended path.
  auto* entry = SP_NEW(spTrackEntry);
  if (!entry) return nullptr;
  entry->state = state;
  entry->timeScale = 1;
  entry->lastTime = -1;
  entry->mix = 1;
  return entry;
}

void _spAnimationState_disposeTrackEntry(spTrackEntry* entry) { _spTrackEntry_dispose(entry); }

// Frees the whole previous chain recursively but never touches next.
void _spTrackEntry_dispose(spTrackEntry* entry) {
  if (!entry) return;
  if (entry->previous) entry->state->disposeTrackEntry(entry->previous);
  SP_FREE(entry);
}

// When tracksCount is 2 and index is 5, six slots are allocated, two are copied and the rest stay
// null. Growth and failure both return null, so callers tell them apart by checking tracksCount.
spTrackEntry* _spAnimationState_expandToIndex(spAnimationState* self, int32_t index) {
  if (index < self->tracksCount) return self->tracks[index];
  auto** tracks = SP_CALLOC(spTrackEntry*, index + 1);
  if (!tracks) return nullptr;
  if (self->tracksCount > 0) std::memcpy(tracks, self->tracks, sizeof(spTrackEntry*) * self->tracksCount);
  SP_FREE(self->tracks);
  self->tracks = tracks;
  self->tracksCount = index + 1;
  return nullptr;
}

// ------------------------------------------------------------------ state

spAnimationState* spAnimationState_create(spAnimationStateData* data) {
  auto* self = SP_NEW(spAnimationState);
  if (!self) return nullptr;
  // If this allocation fails, capacity stays 0 and reserveEvents allocates on demand.
  self->events = SP_CALLOC(spEvent*, kEventsCapacity);
  self->eventsCapacity = self->events ? kEventsCapacity : 0;
  self->data = data;
  self->timeScale = 1;
  self->createTrackEntry = _spAnimationState_createTrackEntry;
  self->disposeTrackEntry = _spAnimationState_disposeTrackEntry;
  return self;
}

void spAnimationState_dispose(spAnimationState* self) {
  if (!self) return;
  SP_FREE(self->events);
  for (int32_t i = 0; i < self->tracksCount; ++i) disposeAllEntries(self, self->tracks[i]);
  SP_FREE(self->tracks);
  SP_FREE(self);
}

// The state's timeScale scales delta first, then each entry's timeScale. The entry being mixed out
// advances by its own scale, and mixTime grows by that same amount. lastTime comes from the last
// apply.
void spAnimationState_update(spAnimationState* self, float delta) {
  delta *= self->timeScale;
  for (int32_t i = 0; i < self->tracksCount; ++i) {
    spTrackEntry* current = self->tracks[i];
    if (!current) continue;
    current->time += delta * current->timeScale;
    if (current->previous) {
      const float previousDelta = delta * current->previous->timeScale;
      current->previous->time += previousDelta;
      current->mixTime += previousDelta;
    }
    if (current->next) {
      spTrackEntry* next = current->next;
      // With lastTime 1.2 and delay 1.0, the queued entry starts at 0.2. A negative time keeps it
      // waiting.
      next->time = current->lastTime - next->delay;
      if (next->time >= 0) {
        // Out of the old chain first, so listeners that clear the track cannot dispose it.
        current->next = nullptr;
        setCurrent(self, i, next);
      }
    } else if (!current->loop && current->lastTime >= current->endTime) {
      spAnimationState_clearTrack(self, i);
    }
  }
}

// For each track, the entry being mixed out is posed at its own time with no events, then the
// current entry is blended over it. Events and complete callbacks follow.
void spAnimationState_apply(spAnimationState* self, spSkeleton* skeleton) {
  for (int32_t i = 0; i < self->tracksCount; ++i) {
    spTrackEntry* current = self->tracks[i];
    if (!current) continue;
    int32_t eventsCount = 0;
    spEvent** events = reserveEvents(self, current->animation) ? self->events : nullptr;

    float time = current->time;
    // Non-looping entries hold their last pose past endTime.
    if (!current->loop && time > current->endTime) time = current->endTime;

    spTrackEntry* previous = current->previous;
    if (!previous) {
      if (current->mix == 1)
        spAnimation_apply(current->animation, skeleton, current->lastTime, time, current->loop, events, &eventsCount);
      else
        spAnimation_mix(current->animation, skeleton, current->lastTime, time, current->loop, events, &eventsCount,
                        current->mix);
    } else {
      // mixDuration is above 0 here, because setCurrent sets previous only when the mix is
      // positive. With mixTime 0.1, mixDuration 0.4 and mix 1, alpha is 0.25.
      float alpha = current->mixTime / current->mixDuration * current->mix;
      float previousTime = previous->time;
      if (!previous->loop && previousTime > previous->endTime) previousTime = previous->endTime;
      spAnimation_apply(previous->animation, skeleton, previousTime, previousTime, previous->loop, nullptr, nullptr);
      if (alpha >= 1) {
        alpha = 1;
        // Once the mix is done, the old entry is freed and later applies take the single-entry
        // path.
        self->disposeTrackEntry(current->previous);
        current->previous = nullptr;
      }
      spAnimation_mix(current->animation, skeleton, current->lastTime, time, current->loop, events, &eventsCount,
                      alpha);
    }

    bool changed = false;
    // Stops at the first listener that replaces the track. Remaining events are dropped, and
    // lastTime is not advanced for the entry, which may already be gone.
    for (int32_t e = 0; e < eventsCount && !changed; ++e) {
      spEvent* event = events[e];
      if (current->listener) {
        current->listener(self, i, SP_ANIMATION_EVENT, event, 0);
        if (self->tracks[i] != current) {
          changed = true;
          break;
        }
      }
      if (self->listener) {
        self->listener(self, i, SP_ANIMATION_EVENT, event, 0);
        if (self->tracks[i] != current) changed = true;
      }
    }
    if (changed) continue;

    bool complete;
    // A wrap shows as the remainder falling: with endTime 1, lastTime 0.9 and time 1.1, 0.9 > 0.1,
    // so the loop is complete.
    if (current->loop)
      complete = std::fmod(current->lastTime, current->endTime) > std::fmod(time, current->endTime);
    else
      complete = current->lastTime < current->endTime && time >= current->endTime;
    if (complete) {
      // With time 1.1 and endTime 1, count is 1. An endTime of 0 gives 0, and huge ratios saturate
      // at INT32_MAX.
      const float loops = current->endTime != 0 ? time / current->endTime : 0;
      const int32_t count = loops >= 2147483647.0f ? INT32_MAX : (loops > 0 ? static_cast<int32_t>(loops) : 0);
      if (current->listener) {
        current->listener(self, i, SP_ANIMATION_COMPLETE, nullptr, count);
        if (self->tracks[i] != current) continue;
      }
      if (self->listener) {
        self->listener(self, i, SP_ANIMATION_COMPLETE, nullptr, count);
        if (self->tracks[i] != current) continue;
      }
    }
    // Takes the unclamped time, so a non-looping entry past its end keeps lastTime >= endTime and
    // update clears it.
    current->lastTime = current->time;
  }
}

void spAnimationState_clearTracks(spAnimationState* self) {
  for (int32_t i = 0; i < self->tracksCount; ++i) spAnimationState_clearTrack(self, i);
  self->tracksCount = 0;
}

// Sends END callbacks, then frees the current entry with its previous and queued chains, unless a
// listener changed the slot first.
void spAnimationState_clearTrack(spAnimationState* self, int32_t trackIndex) {
  if (trackIndex < 0 || trackIndex >= self->tracksCount) return;
  spTrackEntry* current = self->tracks[trackIndex];
  if (!current) return;
  if (current->listener) current->listener(self, trackIndex, SP_ANIMATION_END, nullptr, 0);
  if (self->listener) self->listener(self, trackIndex, SP_ANIMATION_END, nullptr, 0);
  // A listener may have replaced or cleared the track meanwhile.
  if (trackIndex >= self->tracksCount || self->tracks[trackIndex] != current) return;
  self->tracks[trackIndex] = nullptr;
  disposeAllEntries(self, current);
}

// Drops queued entries before replacing the current one. Returns null when the track cannot grow,
// allocation fails or placement fails.
spTrackEntry* spAnimationState_setAnimation(spAnimationState* self, int32_t trackIndex, spAnimation* animation,
                                            int32_t loop) {
  if (!animation || !validTrack(trackIndex, "setAnimation")) return nullptr;
  spTrackEntry* current = _spAnimationState_expandToIndex(self, trackIndex);
  if (trackIndex >= self->tracksCount) return nullptr;
  if (current) {
    disposeAllEntries(self, current->next);
    current->next = nullptr;
  }
  spTrackEntry* entry = self->createTrackEntry(self);
  if (!entry) return nullptr;
  entry->animation = animation;
  entry->loop = loop;
  entry->endTime = animation->duration;
  return setCurrent(self, trackIndex, entry) ? entry : nullptr;
}

// Appends to the end of the queue. An entry added to an empty track becomes current directly, with
// delay 0 and no START callbacks.
spTrackEntry* spAnimationState_addAnimation(spAnimationState* self, int32_t trackIndex, spAnimation* animation,
                                            int32_t loop, float delay) {
  if (!animation || !validTrack(trackIndex, "addAnimation")) return nullptr;
  spTrackEntry* last = _spAnimationState_expandToIndex(self, trackIndex);
  if (trackIndex >= self->tracksCount) return nullptr;
  spTrackEntry* entry = self->createTrackEntry(self);
  if (!entry) return nullptr;
  entry->animation = animation;
  entry->loop = loop;
  entry->endTime = animation->duration;
  if (last) {
    while (last->next) last = last->next;
    last->next = entry;
  } else {
    self->tracks[trackIndex] = entry;
  }
  // A delay of 0 or less is counted from the tail's end: endTime 2, mix 0.3 and delay 0 give 1.7.
  // update measures this against the tail's lastTime.
  if (delay <= 0) {
    if (last)
      delay += last->endTime - spAnimationStateData_getMix(self->data, last->animation, animation);
    else
      delay = 0;
  }
  entry->delay = delay;
  return entry;
}

spTrackEntry* spAnimationState_getCurrent(const spAnimationState* self, int32_t trackIndex) {
  if (trackIndex < 0 || trackIndex >= self->tracksCount) return nullptr;
  return self->tracks[trackIndex];
}
