#include "editor-support/spine/Animation.h"

#include <cmath>
#include <cstring>

#include "editor-support/spine/Extension.h"
#include "editor-support/spine/Skeleton.h"

namespace {

// Keys that fire once are applied "at the end" with this time after a loop.
constexpr float kAfterLastFrame = 2147483648.0f;

// Index of the first frame whose time is above the target (count when none).
int32_t upperBound(const float* frames, int32_t count, int32_t step, float target) {
  // Binary search over every step-th float, which holds the key times. For example, with times {0,
  // 1, 2} and target 1, the search ends at 2, because a key equal to the target does not count as
  // above it.
  int32_t low = 0, high = count;
  while (low < high) {
    const int32_t middle = low + (high - low) / 2;
    if (frames[middle * step] > target)
      high = middle;
    else
      low = middle + 1;
  }
  return low;
}

// The next frame for a time within the keys, kept inside [1, count - 1] even for unsorted keys.
int32_t nextFrame(const float* frames, int32_t count, int32_t step, float time) {
  // Clamping keeps both next - 1 and next valid key indices. For example, with times {0, 1, 2} and
  // time 1.5, the result is 2; a time below every key gives 0, which is raised to 1.
  int32_t next = upperBound(frames, count, step, time);
  if (next < 1) next = 1;
  if (next > count - 1) next = count - 1;
  return next;
}

float framePercent(const spCurveTimeline* timeline, const float* frames, int32_t next, int32_t step, float time) {
  const float nextTime = frames[next * step];
  const float previousTime = frames[(next - 1) * step];
  // The result is the fraction of the way from the previous key to the next one. For example, with
  // previous key 1, next key 2 and time 1.5: 1 - (1.5 - 2) / (1 - 2) = 0.5.
  float percent = 1 - (time - nextTime) / (previousTime - nextTime);
  // The negated test also catches NaN, which comes from two keys at the same time and time equal
  // to them (0/0). An infinite result from equal times is clamped to 0 or 1.
  if (!(percent >= 0))
    percent = 0;
  else if (percent > 1)
    percent = 1;
  // The curve stored for the gap that starts at the previous key reshapes the linear fraction.
  return spCurveTimeline_getCurvePercent(timeline, next - 1, percent);
}

// Brings any angle difference into [-180, 180] so a rotation takes the short way round. For
// example, 370 gives 10, and 5000 becomes 320 after fmod and then -40.
float wrapDegrees(float amount) {
  // Values from files may be huge: bring them near the range before stepping.
  if (std::fabs(amount) > 3600) amount = std::fmod(amount, 360.0f);
  while (amount > 180) amount -= 360;
  while (amount < -180) amount += 360;
  return amount;
}

// Stands in for a missing apply, so spTimeline_apply can call through the dispatch without a null
// check.
void applyNone(const spTimeline*, spSkeleton*, float, float, spEvent**, int32_t*, float) {}

_spTimelineDispatch* makeDispatch(void (*dispose)(spTimeline*),
                                  void (*apply)(const spTimeline*, spSkeleton*, float, float, spEvent**, int32_t*,
                                                float)) {
  // Each timeline owns its own dispatch record, which its dispose function frees.
  auto* dispatch = SP_NEW(_spTimelineDispatch);
  if (!dispatch) return nullptr;
  dispatch->dispose = dispose;
  dispatch->apply = apply ? apply : applyNone;
  return dispatch;
}

// Frees what one key owns of an array of keys, the arrays and the timeline.
template <typename Item>
void freeItem(Item* item) {
  // The element destructor for key arrays whose entries are plain allocations: attachment names,
  // draw orders and deform vertices.
  SP_FREE(item);
}

template <typename T, typename Item>
void disposeWithKeys(T* self, Item** items, void (*disposeItem)(Item*)) {
  // Treats framesCount as one owned item per key. This holds for the attachment, event, draw-order
  // and deform kinds, whose frames hold one float per key.
  for (int32_t i = 0; i < self->framesCount; ++i) disposeItem(items[i]);
  SP_FREE(items);
  SP_FREE(self->frames);
  SP_FREE(self);
}

// ------------------------------------------------------------------ keyed kinds

void disposeBase(spTimeline* timeline) {
  auto* self = reinterpret_cast<spBaseTimeline*>(timeline);
  // Frees the dispatch and the curve table before the keys and the timeline itself.
  _spCurveTimeline_deinit(&self->super);
  SP_FREE(self->frames);
  SP_FREE(self);
}

void applyRotate(const spTimeline* timeline, spSkeleton* skeleton, float, float time, spEvent**, int32_t*,
                 float alpha) {
  auto* self = reinterpret_cast<const spRotateTimeline*>(timeline);
  const float* frames = self->frames;
  // Each rotate key takes two floats, time and angle, so 8 floats make 4 keys.
  const int32_t count = self->framesCount / 2;
  if (count <= 0 || self->boneIndex < 0 || self->boneIndex >= skeleton->bonesCount) return;
  // Before the first key the bone is left as it is.
  if (time < frames[0]) return;
  spBone* bone = skeleton->bones[self->boneIndex];
  float amount;
  // From the last key on, the target is the setup rotation plus that key's angle; amount is the
  // change from the current rotation.
  if (time >= frames[(count - 1) * 2]) {
    amount = bone->data->rotation + frames[(count - 1) * 2 + 1] - bone->rotation;
  } else {
    const int32_t next = nextFrame(frames, count, 2, time);
    const float previousValue = frames[(next - 1) * 2 + 1];
    const float percent = framePercent(&self->super, frames, next, 2, time);
    // The step between the keys is wrapped before it is scaled by percent. For example, keys at
    // 170 and -170 give -340, which wraps to 20, so halfway the angle is 180 instead of 0.
    amount = wrapDegrees(frames[next * 2 + 1] - previousValue);
    amount = bone->data->rotation + (previousValue + amount * percent) - bone->rotation;
  }
  // Wrapping the whole change again and scaling it by alpha blends toward the target the short
  // way. An alpha of 1 lands exactly on the target.
  bone->rotation += wrapDegrees(amount) * alpha;
}

// The two values of a three-float key at the time: the last key's, or interpolated.
bool pairAt(const spBaseTimeline* self, float time, float* x, float* y) {
  const float* frames = self->frames;
  // Three floats per key: time, x and y.
  const int32_t count = self->framesCount / 3;
  if (count <= 0 || time < frames[0]) return false;
  if (time >= frames[(count - 1) * 3]) {
    *x = frames[(count - 1) * 3 + 1];
    *y = frames[(count - 1) * 3 + 2];
    return true;
  }
  const int32_t next = nextFrame(frames, count, 3, time);
  const float percent = framePercent(&self->super, frames, next, 3, time);
  const float previousX = frames[(next - 1) * 3 + 1], previousY = frames[(next - 1) * 3 + 2];
  *x = previousX + (frames[next * 3 + 1] - previousX) * percent;
  *y = previousY + (frames[next * 3 + 2] - previousY) * percent;
  return true;
}

void applyTranslate(const spTimeline* timeline, spSkeleton* skeleton, float, float time, spEvent**, int32_t*,
                    float alpha) {
  auto* self = reinterpret_cast<const spBaseTimeline*>(timeline);
  // A bone index outside the skeleton makes the timeline do nothing.
  if (self->boneIndex < 0 || self->boneIndex >= skeleton->bonesCount) return;
  float x, y;
  if (!pairAt(self, time, &x, &y)) return;
  spBone* bone = skeleton->bones[self->boneIndex];
  // Key values are offsets from the setup position, blended into the current position by alpha.
  bone->x += (bone->data->x + x - bone->x) * alpha;
  bone->y += (bone->data->y + y - bone->y) * alpha;
}

void applyScale(const spTimeline* timeline, spSkeleton* skeleton, float, float time, spEvent**, int32_t*,
                float alpha) {
  auto* self = reinterpret_cast<const spBaseTimeline*>(timeline);
  if (self->boneIndex < 0 || self->boneIndex >= skeleton->bonesCount) return;
  float x, y;
  if (!pairAt(self, time, &x, &y)) return;
  spBone* bone = skeleton->bones[self->boneIndex];
  // Scale keys multiply the setup scale rather than adding to it. For example, a setup scale of 2
  // and a key of 1.5 give a target of 3.
  bone->scaleX += (bone->data->scaleX * x - bone->scaleX) * alpha;
  bone->scaleY += (bone->data->scaleY * y - bone->scaleY) * alpha;
}

void applyColor(const spTimeline* timeline, spSkeleton* skeleton, float, float time, spEvent**, int32_t*,
                float alpha) {
  auto* self = reinterpret_cast<const spColorTimeline*>(timeline);
  const float* frames = self->frames;
  const int32_t count = self->framesCount / 5;
  // Five floats per key: time, then r, g, b and a. The index is checked against the slot count
  // because it selects a slot.
  if (count <= 0 || self->boneIndex < 0 || self->boneIndex >= skeleton->slotsCount) return;
  if (time < frames[0]) return;
  float value[4];
  if (time >= frames[(count - 1) * 5]) {
    for (int k = 0; k < 4; ++k) value[k] = frames[(count - 1) * 5 + 1 + k];
  } else {
    const int32_t next = nextFrame(frames, count, 5, time);
    const float percent = framePercent(&self->super, frames, next, 5, time);
    for (int k = 0; k < 4; ++k) {
      const float previous = frames[(next - 1) * 5 + 1 + k];
      value[k] = previous + (frames[next * 5 + 1 + k] - previous) * percent;
    }
  }
  spSlot* slot = skeleton->slots[self->boneIndex];
  float* components[4] = {&slot->r, &slot->g, &slot->b, &slot->a};
  for (int k = 0; k < 4; ++k) {
    // Below full alpha each channel moves part of the way; at alpha 1 or more the channel is set
    // exactly, with no overshoot.
    if (alpha < 1)
      *components[k] += (value[k] - *components[k]) * alpha;
    else
      *components[k] = value[k];
  }
}

void applyIk(const spTimeline* timeline, spSkeleton* skeleton, float, float time, spEvent**, int32_t*,
             float alpha) {
  auto* self = reinterpret_cast<const spIkConstraintTimeline*>(timeline);
  const float* frames = self->frames;
  const int32_t count = self->framesCount / 3;
  if (count <= 0 || self->boneIndex < 0 || self->boneIndex >= skeleton->ikConstraintsCount) return;
  if (time < frames[0]) return;
  // The index selects an IK constraint, so it is checked against the skeleton's constraint count
  // above.
  spIkConstraint* constraint = skeleton->ikConstraints[self->boneIndex];
  if (time >= frames[(count - 1) * 3]) {
    constraint->mix += (frames[(count - 1) * 3 + 1] - constraint->mix) * alpha;
    // The bend direction is stored as a float key and cast back. It is never blended.
    constraint->bendDirection = static_cast<int32_t>(frames[(count - 1) * 3 + 2]);
    return;
  }
  const int32_t next = nextFrame(frames, count, 3, time);
  const float percent = framePercent(&self->super, frames, next, 3, time);
  const float previousMix = frames[(next - 1) * 3 + 1];
  const float mix = previousMix + (frames[next * 3 + 1] - previousMix) * percent;
  constraint->mix += (mix - constraint->mix) * alpha;
  // Between keys the bend direction is the previous key's value, so it changes in steps while mix
  // is interpolated.
  constraint->bendDirection = static_cast<int32_t>(frames[(next - 1) * 3 + 2]);
}

// ------------------------------------------------------------------ keys that fire once

// The key to apply for keys that fire once, or -1 when there is none.
int32_t onceFrame(const float* frames, int32_t count, int32_t step, float lastTime, float time) {
  // A lastTime above time means the animation wrapped, so every key up to time is new again.
  if (lastTime > time) lastTime = -1;
  // Picks the last key at or before time; nextFrame already gives the one after it.
  const int32_t frame = time >= frames[(count - 1) * step] ? count - 1 : nextFrame(frames, count, step, time) - 1;
  // A key before lastTime was applied on an earlier call and is skipped. A key exactly at lastTime
  // is applied again.
  if (frames[frame * step] < lastTime) return -1;
  return frame;
}

// Before the first key after a loop, the keys since the last time are applied as at the end.
template <typename T>
void applyOnce(const T* self, spSkeleton* skeleton, float lastTime, float time,
               void (*applyAt)(const T*, spSkeleton*, float, float)) {
  // Before the first key, only a wrap has anything to do: the keys between lastTime and the end
  // are applied as if time had passed them all.
  if (time < self->frames[0]) {
    if (lastTime > time) applyAt(self, skeleton, lastTime, kAfterLastFrame);
    return;
  }
  applyAt(self, skeleton, lastTime, time);
}

void applyAttachmentAt(const spAttachmentTimeline* self, spSkeleton* skeleton, float lastTime, float time) {
  // Attachment keys are one float each, so the key count equals framesCount.
  const int32_t frame = onceFrame(self->frames, self->framesCount, 1, lastTime, time);
  if (frame < 0) return;
  spSlot* slot = skeleton->slots[self->slotIndex];
  const char* name = self->attachmentNames[frame];
  // A null name clears the slot's attachment; otherwise the name is looked up for this slot in the
  // skeleton.
  spSlot_setAttachment(slot, name ? spSkeleton_getAttachmentForSlotIndex(skeleton, self->slotIndex, name) : nullptr);
}

void applyAttachment(const spTimeline* timeline, spSkeleton* skeleton, float lastTime, float time, spEvent**,
                     int32_t*, float) {
  auto* self = reinterpret_cast<const spAttachmentTimeline*>(timeline);
  if (self->framesCount <= 0 || self->slotIndex < 0 || self->slotIndex >= skeleton->slotsCount) return;
  applyOnce(self, skeleton, lastTime, time, applyAttachmentAt);
}

void disposeAttachment(spTimeline* timeline) {
  auto* self = reinterpret_cast<spAttachmentTimeline*>(timeline);
  SP_FREE(self->super.vtable);
  disposeWithKeys(self, self->attachmentNames, freeItem<char>);
}

void applyFlipAt(const spFlipTimeline* self, spSkeleton* skeleton, float lastTime, float time) {
  // Flip keys take two floats, time and flip flag, so the count is halved here while the step is
  // 2.
  const int32_t frame = onceFrame(self->frames, self->framesCount / 2, 2, lastTime, time);
  if (frame < 0) return;
  spBone* bone = skeleton->bones[self->boneIndex];
  // The flag is stored as a float key and cast back. The x field set at creation picks which flip
  // it sets.
  const int32_t flip = static_cast<int32_t>(self->frames[frame * 2 + 1]);
  if (self->x)
    bone->flipX = flip;
  else
    bone->flipY = flip;
}

void applyFlip(const spTimeline* timeline, spSkeleton* skeleton, float lastTime, float time, spEvent**, int32_t*,
               float) {
  auto* self = reinterpret_cast<const spFlipTimeline*>(timeline);
  if (self->framesCount < 2 || self->boneIndex < 0 || self->boneIndex >= skeleton->bonesCount) return;
  applyOnce(self, skeleton, lastTime, time, applyFlipAt);
}

void disposeFlip(spTimeline* timeline) {
  auto* self = reinterpret_cast<spFlipTimeline*>(timeline);
  SP_FREE(self->super.vtable);
  SP_FREE(self->frames);
  SP_FREE(self);
}

// ------------------------------------------------------------------ events

void fireEvents(const spEventTimeline* self, float lastTime, float time, spEvent** firedEvents,
                int32_t* eventsCount, bool afterLoop) {
  const float* frames = self->frames;
  const int32_t count = self->framesCount;
  // On a wrap, events from lastTime to the end fire first through a recursive call marked
  // afterLoop, which cannot wrap again. Then lastTime drops to -1 so the keys from the start fire
  // too.
  if (lastTime > time && !afterLoop) {
    fireEvents(self, lastTime, kAfterLastFrame, firedEvents, eventsCount, true);
    lastTime = -1;
  } else if (lastTime >= frames[count - 1]) {
    return;
  }
  // No key is reached yet, so nothing fires.
  if (time < frames[0]) return;
  int32_t frame = 0;
  // When lastTime is at or past the first key, the search starts at the first key strictly after
  // it. The loop below steps back over earlier keys with the same time so all of them fire
  // together.
  if (!(lastTime < frames[0])) {
    frame = nextFrame(frames, count, 1, lastTime);
    const float frameTime = frames[frame];
    while (frame > 0 && frames[frame - 1] == frameTime) --frame;
  }
  // Appends each event whose time is reached. With sorted keys a call adds each key at most once,
  // so a buffer of spAnimation_getEventKeyCount entries has room for one call.
  for (; frame < count && time >= frames[frame]; ++frame) firedEvents[(*eventsCount)++] = self->events[frame];
}

void applyEvent(const spTimeline* timeline, spSkeleton*, float lastTime, float time, spEvent** firedEvents,
                int32_t* eventsCount, float) {
  auto* self = reinterpret_cast<const spEventTimeline*>(timeline);
  // Without an output buffer, or with no keys, event timelines do nothing.
  if (!firedEvents || !eventsCount || self->framesCount <= 0) return;
  fireEvents(self, lastTime, time, firedEvents, eventsCount, false);
}

void disposeEvent(spTimeline* timeline) {
  auto* self = reinterpret_cast<spEventTimeline*>(timeline);
  SP_FREE(self->super.vtable);
  disposeWithKeys(self, self->events, spEvent_dispose);
}

// ------------------------------------------------------------------ draw order

void applyDrawOrder(const spTimeline* timeline, spSkeleton* skeleton, float, float time, spEvent**, int32_t*,
                    float) {
  auto* self = reinterpret_cast<const spDrawOrderTimeline*>(timeline);
  const int32_t count = self->framesCount;
  if (count <= 0 || time < self->frames[0]) return;
  // Draw order holds the last key at or before time; it is never interpolated.
  const int32_t frame = time >= self->frames[count - 1] ? count - 1 : nextFrame(self->frames, count, 1, time) - 1;
  const int32_t* order = self->drawOrders[frame];
  // A key set with no order means the setup order: the slots array is copied over drawOrder.
  if (!order) {
    if (skeleton->slotsCount > 0) std::memcpy(skeleton->drawOrder, skeleton->slots, sizeof(spSlot*) * skeleton->slotsCount);
    return;
  }
  // Only as many entries as both the key and the skeleton have are written. Out-of-range indices
  // leave that drawOrder entry unchanged.
  const int32_t slots = self->slotsCount < skeleton->slotsCount ? self->slotsCount : skeleton->slotsCount;
  for (int32_t i = 0; i < slots; ++i)
    if (order[i] >= 0 && order[i] < skeleton->slotsCount) skeleton->drawOrder[i] = skeleton->slots[order[i]];
}

void disposeDrawOrder(spTimeline* timeline) {
  auto* self = reinterpret_cast<spDrawOrderTimeline*>(timeline);
  SP_FREE(self->super.vtable);
  disposeWithKeys(self, self->drawOrders, freeItem<int32_t>);
}

// ------------------------------------------------------------------ deform

void applyFFD(const spTimeline* timeline, spSkeleton* skeleton, float, float time, spEvent**, int32_t*,
              float alpha) {
  auto* self = reinterpret_cast<const spFFDTimeline*>(timeline);
  const int32_t count = self->framesCount;
  if (count <= 0 || self->slotIndex < 0 || self->slotIndex >= skeleton->slotsCount) return;
  spSlot* slot = skeleton->slots[self->slotIndex];
  // The deform applies only while the slot shows the attachment the keys were made for.
  if (slot->attachment != self->attachment) return;
  const float* frames = self->frames;
  if (time < frames[0]) return;
  const int32_t n = self->frameVerticesCount;
  // The buffer is replaced only when both the count and the capacity fall short. The new buffer's
  // values are not initialised.
  if (slot->attachmentVerticesCount < n && slot->attachmentVerticesCapacity < n) {
    float* vertices = SP_MALLOC(float, n);
    if (!vertices) return;
    SP_FREE(slot->attachmentVertices);
    slot->attachmentVertices = vertices;
    slot->attachmentVerticesCapacity = n;
  }
  // A change of vertex count forces alpha to 1, so the fresh or stale buffer is overwritten
  // instead of blended.
  if (slot->attachmentVerticesCount != n) alpha = 1;
  slot->attachmentVerticesCount = n;
  float* vertices = slot->attachmentVertices;
  // Past the last key, that key's vertices are used. A key set with null vertices leaves the
  // buffer as it is.
  if (time >= frames[count - 1]) {
    const float* last = self->frameVertices[count - 1];
    if (!last) return;
    if (alpha < 1) {
      for (int32_t i = 0; i < n; ++i) vertices[i] += (last[i] - vertices[i]) * alpha;
    } else {
      std::memcpy(vertices, last, sizeof(float) * n);
    }
    return;
  }
  // Each vertex is interpolated between the two keys with the same curved percent.
  const int32_t next = nextFrame(frames, count, 1, time);
  const float percent = framePercent(&self->super, frames, next, 1, time);
  const float* previous = self->frameVertices[next - 1];
  const float* following = self->frameVertices[next];
  if (!previous || !following) return;
  for (int32_t i = 0; i < n; ++i) {
    const float value = previous[i] + (following[i] - previous[i]) * percent;
    if (alpha < 1)
      vertices[i] += (value - vertices[i]) * alpha;
    else
      vertices[i] = value;
  }
}

void disposeFFD(spTimeline* timeline) {
  auto* self = reinterpret_cast<spFFDTimeline*>(timeline);
  _spCurveTimeline_deinit(&self->super);
  disposeWithKeys(self, self->frameVertices, freeItem<float>);
}

// Replaces one key's owned array with a copy of count values (or none).
template <typename T>
void replaceKeyArray(T** slot, const T* values, int32_t count) {
  // The key takes its own copy. A null source leaves the entry null, which draw order reads as the
  // setup order and deform reads as no key.
  SP_FREE(*slot);
  *slot = nullptr;
  if (!values) return;
  // Allocates at least one element, so a count of zero still gives a non-null entry for a non-null
  // source.
  T* copy = static_cast<T*>(_malloc(sizeof(T) * static_cast<size_t>(count > 0 ? count : 1), __FILE__, __LINE__));
  if (!copy) return;
  if (count > 0) std::memcpy(copy, values, sizeof(T) * static_cast<size_t>(count));
  *slot = copy;
}

template <typename T>
T* allocFrames(T* self, int32_t count) {
  // At least one float is allocated, so frames is never a zero-size allocation. Returning self
  // lets each create function end in one expression.
  self->frames = SP_CALLOC(float, count > 0 ? count : 1);
  return self;
}

}  // namespace

// ------------------------------------------------------------------ events and animations

spEvent* spEvent_create(const spEventData* data) {
  auto* self = SP_NEW(spEvent);
  // The event keeps a pointer to its data; spEvent_dispose frees only the string value and the
  // event.
  if (self) self->data = data;
  return self;
}

void spEvent_dispose(spEvent* self) {
  if (!self) return;
  SP_FREE(self->stringValue);
  SP_FREE(self);
}

spAnimation* spAnimation_create(const char* name, int32_t timelineCapacity) {
  auto* self = SP_NEW(spAnimation);
  if (!self) return nullptr;
  self->name = _spCopyString(name);
  // The count is the capacity from the start. The zeroed slots stay null until filled, and dispose
  // and apply both skip null timelines.
  self->timelinesCount = timelineCapacity;
  self->timelines = SP_CALLOC(spTimeline*, timelineCapacity > 0 ? timelineCapacity : 1);
  return self;
}

void spAnimation_dispose(spAnimation* self) {
  if (!self) return;
  // Each timeline frees itself through its own dispatch.
  for (int32_t i = 0; i < self->timelinesCount; ++i) spTimeline_dispose(self->timelines[i]);
  SP_FREE(self->timelines);
  SP_FREE(self->name);
  SP_FREE(self);
}

void spAnimation_apply(const spAnimation* self, spSkeleton* skeleton, float lastTime, float time, int32_t loop,
                       spEvent** events, int32_t* eventsCount) {
  spAnimation_mix(self, skeleton, lastTime, time, loop, events, eventsCount, 1);
}

void spAnimation_mix(const spAnimation* self, spSkeleton* skeleton, float lastTime, float time, int32_t loop,
                     spEvent** events, int32_t* eventsCount, float alpha) {
  // Looping folds both times into [0, duration). For example, with a duration of 2, lastTime 1.9
  // and time 2.1 become 1.9 and 0.1, and the lastTime above time marks the wrap.
  if (loop && self->duration != 0) {
    time = std::fmod(time, self->duration);
    // A fresh track's -1 stays below every key (fmod would turn it into -0 for short durations).
    if (lastTime >= 0) lastTime = std::fmod(lastTime, self->duration);
  }
  for (int32_t i = 0; i < self->timelinesCount; ++i)
    spTimeline_apply(self->timelines[i], skeleton, lastTime, time, events, eventsCount, alpha);
}

int32_t spAnimation_getEventKeyCount(const spAnimation* self) {
  // Sums the key counts of event timelines, the most events one call can add with sorted keys.
  int32_t keys = 0;
  for (int32_t i = 0; i < self->timelinesCount; ++i)
    if (self->timelines[i] && self->timelines[i]->type == SP_TIMELINE_EVENT)
      keys += reinterpret_cast<const spEventTimeline*>(self->timelines[i])->framesCount;
  return keys;
}

void spTimeline_dispose(spTimeline* self) {
  if (!self) return;
  // A timeline without a dispatch or dispose function is left unfreed.
  if (self->vtable && self->vtable->dispose) self->vtable->dispose(self);
}

void spTimeline_apply(const spTimeline* self, spSkeleton* skeleton, float lastTime, float time,
                      spEvent** firedEvents, int32_t* eventsCount, float alpha) {
  // makeDispatch always fills apply, so only the timeline and its dispatch need checking.
  if (self && self->vtable) self->vtable->apply(self, skeleton, lastTime, time, firedEvents, eventsCount, alpha);
}

// ------------------------------------------------------------------ curves

void _spCurveTimeline_init(spCurveTimeline* self, spTimelineType type, int32_t frameCount,
                           void (*dispose)(spTimeline* timeline),
                           void (*apply)(const spTimeline* timeline, spSkeleton* skeleton, float lastTime,
                                         float time, spEvent** firedEvents, int32_t* eventsCount, float alpha)) {
  self->super.type = type;
  self->super.vtable = makeDispatch(dispose, apply);
  // One curve per gap between keys. For example, 4 keys give 3 curves, and 0 or 1 key gives none.
  self->curvesFrames = frameCount > 1 ? frameCount - 1 : 0;
  // Each curve takes SP_CURVE_BLOCK floats: a kind, then x and y sample pairs. The zeroed table
  // holds at least one float.
  self->curves = SP_CALLOC(float, self->curvesFrames > 0 ? self->curvesFrames * SP_CURVE_BLOCK : 1);
}

void _spCurveTimeline_deinit(spCurveTimeline* self) {
  SP_FREE(self->super.vtable);
  SP_FREE(self->curves);
}

void spCurveTimeline_setStepped(spCurveTimeline* self, int32_t frameIndex) {
  if (frameIndex < 0 || frameIndex >= self->curvesFrames) return;
  // Only the kind float changes. An index outside the gaps is ignored.
  self->curves[frameIndex * SP_CURVE_BLOCK] = SP_CURVE_STEPPED;
}

void spCurveTimeline_setCurve(spCurveTimeline* self, int32_t frameIndex, float cx1, float cy1, float cx2,
                              float cy2) {
  if (frameIndex < 0 || frameIndex >= self->curvesFrames) return;
  // Forward differences of the cubic at steps of one tenth.
  const float k1 = 0.3f, k2 = 0.030000001f, k3 = 0.001f, k4 = 0.060000002f, k5 = 0.006f;
  // These are the cubic's coefficients for the Bézier through (0,0), (cx1,cy1), (cx2,cy2) and
  // (1,1). The loop steps along it with running differences instead of evaluating powers.
  const float tmp1x = -cx1 * 2 + cx2, tmp1y = -cy1 * 2 + cy2;
  const float tmp2x = (cx1 - cx2) * 3 + 1, tmp2y = (cy1 - cy2) * 3 + 1;
  float dfx = cx1 * k1 + tmp1x * k2 + tmp2x * k3, dfy = cy1 * k1 + tmp1y * k2 + tmp2y * k3;
  float ddfx = tmp1x * k4 + tmp2x * k5, ddfy = tmp1y * k4 + tmp2y * k5;
  const float dddfx = tmp2x * k5, dddfy = tmp2y * k5;
  float x = dfx, y = dfy;
  float* curves = self->curves + frameIndex * SP_CURVE_BLOCK;
  curves[0] = SP_CURVE_BEZIER;
  // Writes one x, y sample per pair slot after the kind. These samples are the table that
  // spCurveTimeline_getCurvePercent searches.
  for (int i = 1; i < SP_CURVE_BLOCK; i += 2) {
    curves[i] = x;
    curves[i + 1] = y;
    dfx += ddfx;
    dfy += ddfy;
    ddfx += dddfx;
    ddfy += dddfy;
    x += dfx;
    y += dfy;
  }
}

float spCurveTimeline_getCurvePercent(const spCurveTimeline* self, int32_t frameIndex, float percent) {
  // With no curve for the index, the fraction stays linear.
  if (frameIndex < 0 || frameIndex >= self->curvesFrames) return percent;
  const float* curves = self->curves + frameIndex * SP_CURVE_BLOCK;
  const float kind = curves[0];
  if (kind == SP_CURVE_LINEAR) return percent;
  // A stepped curve holds the previous key's value until the next key.
  if (kind == SP_CURVE_STEPPED) return 0;
  float previousX = 0, previousY = 0;
  for (int i = 1; i < SP_CURVE_BLOCK; i += 2) {
    const float x = curves[i], y = curves[i + 1];
    // Finds the first sample at or past the fraction and interpolates in a straight line from the
    // previous sample, starting from the origin.
    if (x >= percent) {
      if (x == previousX) return y;
      return previousY + (y - previousY) * (percent - previousX) / (x - previousX);
    }
    previousX = x;
    previousY = y;
  }
  // Beyond the last sample, the fraction is interpolated toward (1, 1). The test avoids dividing
  // by zero when the last sample is already at x = 1.
  if (previousX == 1) return previousY;
  return previousY + (1 - previousY) * (percent - previousX) / (1 - previousX);
}

// ------------------------------------------------------------------ creation and keys

spBaseTimeline* _spBaseTimeline_create(int32_t frameCount, spTimelineType type, int32_t frameSize,
                                       void (*apply)(const spTimeline* timeline, spSkeleton* skeleton,
                                                     float lastTime, float time, spEvent** firedEvents,
                                                     int32_t* eventsCount, float alpha)) {
  auto* self = SP_NEW(spBaseTimeline);
  if (!self) return nullptr;
  if (frameCount < 0) frameCount = 0;
  _spCurveTimeline_init(&self->super, type, frameCount, disposeBase, apply);
  // framesCount counts floats, not keys. For example, 4 translate keys of 3 floats make 12, while
  // the curves come from the key count of 4.
  self->framesCount = frameCount * frameSize;
  return allocFrames(self, self->framesCount);
}

spRotateTimeline* spRotateTimeline_create(int32_t frameCount) {
  return _spBaseTimeline_create(frameCount, SP_TIMELINE_ROTATE, 2, applyRotate);
}

void spRotateTimeline_setFrame(spRotateTimeline* self, int32_t frameIndex, float time, float angle) {
  // Rejects a key whose floats would end past the array. For example, with 8 floats index 3 ends
  // at 8 and is accepted, while index 4 would end at 10.
  if (frameIndex < 0 || (frameIndex + 1) * 2 > self->framesCount) return;
  self->frames[frameIndex * 2] = time;
  self->frames[frameIndex * 2 + 1] = angle;
}

spTranslateTimeline* spTranslateTimeline_create(int32_t frameCount) {
  return _spBaseTimeline_create(frameCount, SP_TIMELINE_TRANSLATE, 3, applyTranslate);
}

void spTranslateTimeline_setFrame(spTranslateTimeline* self, int32_t frameIndex, float time, float x, float y) {
  if (frameIndex < 0 || (frameIndex + 1) * 3 > self->framesCount) return;
  self->frames[frameIndex * 3] = time;
  self->frames[frameIndex * 3 + 1] = x;
  self->frames[frameIndex * 3 + 2] = y;
}

spScaleTimeline* spScaleTimeline_create(int32_t frameCount) {
  return _spBaseTimeline_create(frameCount, SP_TIMELINE_SCALE, 3, applyScale);
}

void spScaleTimeline_setFrame(spScaleTimeline* self, int32_t frameIndex, float time, float x, float y) {
  // Scale keys share the three-float layout of translate keys.
  spTranslateTimeline_setFrame(self, frameIndex, time, x, y);
}

spColorTimeline* spColorTimeline_create(int32_t frameCount) {
  return _spBaseTimeline_create(frameCount, SP_TIMELINE_COLOR, 5, applyColor);
}

void spColorTimeline_setFrame(spColorTimeline* self, int32_t frameIndex, float time, float r, float g, float b,
                              float a) {
  if (frameIndex < 0 || (frameIndex + 1) * 5 > self->framesCount) return;
  float* frame = self->frames + frameIndex * 5;
  frame[0] = time;
  frame[1] = r;
  frame[2] = g;
  frame[3] = b;
  frame[4] = a;
}

spIkConstraintTimeline* spIkConstraintTimeline_create(int32_t frameCount) {
  return _spBaseTimeline_create(frameCount, SP_TIMELINE_IKCONSTRAINT, 3, applyIk);
}

void spIkConstraintTimeline_setFrame(spIkConstraintTimeline* self, int32_t frameIndex, float time, float mix,
                                     int32_t bendDirection) {
  // Stores mix as the first value and the bend direction as a float second value, which applyIk
  // casts back.
  spTranslateTimeline_setFrame(self, frameIndex, time, mix, static_cast<float>(bendDirection));
}

spAttachmentTimeline* spAttachmentTimeline_create(int32_t frameCount) {
  auto* self = SP_NEW(spAttachmentTimeline);
  if (!self) return nullptr;
  if (frameCount < 0) frameCount = 0;
  self->super.type = SP_TIMELINE_ATTACHMENT;
  self->super.vtable = makeDispatch(disposeAttachment, applyAttachment);
  self->framesCount = frameCount;
  // One name per key. The zeroed array starts every key with no attachment.
  self->attachmentNames = SP_CALLOC(char*, frameCount > 0 ? frameCount : 1);
  return allocFrames(self, frameCount);
}

void spAttachmentTimeline_setFrame(spAttachmentTimeline* self, int32_t frameIndex, float time,
                                   const char* attachmentName) {
  if (frameIndex < 0 || frameIndex >= self->framesCount) return;
  self->frames[frameIndex] = time;
  // The name is stored through _spSetString rather than as the caller's pointer.
  _spSetString(&self->attachmentNames[frameIndex], attachmentName);
}

spEventTimeline* spEventTimeline_create(int32_t frameCount) {
  auto* self = SP_NEW(spEventTimeline);
  if (!self) return nullptr;
  if (frameCount < 0) frameCount = 0;
  self->super.type = SP_TIMELINE_EVENT;
  self->super.vtable = makeDispatch(disposeEvent, applyEvent);
  self->framesCount = frameCount;
  self->events = SP_CALLOC(spEvent*, frameCount > 0 ? frameCount : 1);
  return allocFrames(self, frameCount);
}

void spEventTimeline_setFrame(spEventTimeline* self, int32_t frameIndex, float time, spEvent* event) {
  // The timeline takes ownership of the event either way: it is freed when the index is rejected,
  // and the event it replaces is freed below.
  if (frameIndex < 0 || frameIndex >= self->framesCount) {
    spEvent_dispose(event);
    return;
  }
  self->frames[frameIndex] = time;
  spEvent_dispose(self->events[frameIndex]);
  self->events[frameIndex] = event;
}

spDrawOrderTimeline* spDrawOrderTimeline_create(int32_t frameCount, int32_t slotsCount) {
  auto* self = SP_NEW(spDrawOrderTimeline);
  if (!self) return nullptr;
  if (frameCount < 0) frameCount = 0;
  self->super.type = SP_TIMELINE_DRAWORDER;
  self->super.vtable = makeDispatch(disposeDrawOrder, applyDrawOrder);
  self->framesCount = frameCount;
  self->drawOrders = SP_CALLOC(int32_t*, frameCount > 0 ? frameCount : 1);
  // A negative slot count becomes 0, so replaceKeyArray copies nothing but still allocates one
  // element.
  self->slotsCount = slotsCount > 0 ? slotsCount : 0;
  return allocFrames(self, frameCount);
}

void spDrawOrderTimeline_setFrame(spDrawOrderTimeline* self, int32_t frameIndex, float time,
                                  const int32_t* drawOrder) {
  if (frameIndex < 0 || frameIndex >= self->framesCount) return;
  self->frames[frameIndex] = time;
  // Each key copies slotsCount indices from the caller's array.
  replaceKeyArray(&self->drawOrders[frameIndex], drawOrder, self->slotsCount);
}

spFFDTimeline* spFFDTimeline_create(int32_t frameCount, int32_t frameVerticesCount) {
  auto* self = SP_NEW(spFFDTimeline);
  if (!self) return nullptr;
  if (frameCount < 0) frameCount = 0;
  _spCurveTimeline_init(&self->super, SP_TIMELINE_FFD, frameCount, disposeFFD, applyFFD);
  self->framesCount = frameCount;
  self->frameVertices = SP_CALLOC(float*, frameCount > 0 ? frameCount : 1);
  // Every key holds frameVerticesCount floats, and applyFFD sizes the slot's buffer to this count.
  self->frameVerticesCount = frameVerticesCount > 0 ? frameVerticesCount : 0;
  return allocFrames(self, frameCount);
}

void spFFDTimeline_setFrame(spFFDTimeline* self, int32_t frameIndex, float time, const float* vertices) {
  if (frameIndex < 0 || frameIndex >= self->framesCount) return;
  self->frames[frameIndex] = time;
  replaceKeyArray(&self->frameVertices[frameIndex], vertices, self->frameVerticesCount);
}

spFlipTimeline* spFlipTimeline_create(int32_t frameCount, int32_t x) {
  auto* self = SP_NEW(spFlipTimeline);
  if (!self) return nullptr;
  if (frameCount < 0) frameCount = 0;
  // One creation function serves both axes: x chooses the timeline type here and, in applyFlipAt,
  // which bone flag is set.
  self->super.type = x ? SP_TIMELINE_FLIPX : SP_TIMELINE_FLIPY;
  self->super.vtable = makeDispatch(disposeFlip, applyFlip);
  self->x = x;
  // Two floats per key: time and the flip flag.
  self->framesCount = frameCount * 2;
  return allocFrames(self, self->framesCount);
}

void spFlipTimeline_setFrame(spFlipTimeline* self, int32_t frameIndex, float time, int32_t flip) {
  if (frameIndex < 0 || (frameIndex + 1) * 2 > self->framesCount) return;
  self->frames[frameIndex * 2] = time;
  self->frames[frameIndex * 2 + 1] = static_cast<float>(flip);
}
