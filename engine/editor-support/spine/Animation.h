// Animations: named lists of timelines keyed in time.
#pragma once

#include <cstdint>

#include "editor-support/spine/SkeletonData.h"

struct spSkeleton;
struct spTimeline;

// One fired or keyed event: its int, float and string values sit next to the data it was made
// from.
struct spEvent {
  const spEventData* data;
  int32_t intValue;
  float floatValue;
  char* stringValue;
};

spEvent* spEvent_create(const spEventData* data);
void spEvent_dispose(spEvent* event);

// Holds timelinesCount timeline pointers; AnimationState copies duration into each new track entry
// as its end time.
struct spAnimation {
  char* name;
  float duration;
  int32_t timelinesCount;
  spTimeline** timelines;
};

spAnimation* spAnimation_create(const char* name, int32_t timelineCapacity);
void spAnimation_dispose(spAnimation* animation);
// Poses the skeleton for the range from lastTime to time and appends fired events to events,
// counting them in eventsCount. AnimationState passes a null buffer and count when it only wants
// the pose, as it does for an entry being mixed out.
void spAnimation_apply(const spAnimation* animation, spSkeleton* skeleton, float lastTime, float time, int32_t loop,
                       spEvent** events, int32_t* eventsCount);
// Same as apply but blended by alpha. AnimationState passes mixTime / mixDuration * mix, capped at
// 1, while a previous entry is being mixed out, or the entry's own mix when it is below 1.
void spAnimation_mix(const spAnimation* animation, spSkeleton* skeleton, float lastTime, float time, int32_t loop,
                     spEvent** events, int32_t* eventsCount, float alpha);
// The most events one apply of the animation can fire: every key of its event timelines.
int32_t spAnimation_getEventKeyCount(const spAnimation* animation);

// Tag kept in spTimeline::type beside the dispatch table.
enum spTimelineType : int32_t {
  SP_TIMELINE_SCALE = 0,
  SP_TIMELINE_ROTATE,
  SP_TIMELINE_TRANSLATE,
  SP_TIMELINE_COLOR,
  SP_TIMELINE_ATTACHMENT,
  SP_TIMELINE_EVENT,
  SP_TIMELINE_DRAWORDER,
  SP_TIMELINE_FFD,
  SP_TIMELINE_IKCONSTRAINT,
  SP_TIMELINE_FLIPX,
  SP_TIMELINE_FLIPY,
};

// Per-type hooks that a timeline's vtable points at, so one apply or dispose call works for every
// timeline kind.
struct _spTimelineDispatch {
  void (*apply)(const spTimeline* timeline, spSkeleton* skeleton, float lastTime, float time, spEvent** firedEvents,
                int32_t* eventsCount, float alpha);
  void (*dispose)(spTimeline* timeline);
};

// Every concrete timeline struct starts with this as its super member, so a pointer to any of them
// can be used as an spTimeline pointer.
struct spTimeline {
  spTimelineType type;
  _spTimelineDispatch* vtable;
};

void spTimeline_dispose(spTimeline* timeline);
void spTimeline_apply(const spTimeline* timeline, spSkeleton* skeleton, float lastTime, float time,
                      spEvent** firedEvents, int32_t* eventsCount, float alpha);

enum { SP_CURVE_LINEAR = 0, SP_CURVE_STEPPED = 1, SP_CURVE_BEZIER = 2, SP_CURVE_BLOCK = 19 };

// Adds a per-frame curve array to the base timeline; it stays the first member so the struct can
// still be used as an spTimeline.
struct spCurveTimeline {
  spTimeline super;
  float* curves;
  // Frames the curve array covers (frame count - 1).
  int32_t curvesFrames;
};

// Receives the type-specific apply and dispose hooks along with the type tag and frame count.
void _spCurveTimeline_init(spCurveTimeline* timeline, spTimelineType type, int32_t frameCount,
                           void (*dispose)(spTimeline* timeline),
                           void (*apply)(const spTimeline* timeline, spSkeleton* skeleton, float lastTime,
                                         float time, spEvent** firedEvents, int32_t* eventsCount, float alpha));
void _spCurveTimeline_deinit(spCurveTimeline* timeline);
void spCurveTimeline_setStepped(spCurveTimeline* timeline, int32_t frameIndex);
void spCurveTimeline_setCurve(spCurveTimeline* timeline, int32_t frameIndex, float cx1, float cy1, float cx2,
                              float cy2);
// Maps a linear percent between frameIndex and the next frame through that frame's stored curve.
float spCurveTimeline_getCurvePercent(const spCurveTimeline* timeline, int32_t frameIndex, float percent);

// One layout shared by the rotate, translate, scale, color and IK constraint timelines. frames
// holds framesCount frames of frameSize floats each, and boneIndex is read by the apply hook.
struct spBaseTimeline {
  spCurveTimeline super;
  int32_t framesCount;
  float* frames;
  int32_t boneIndex;
};

using spRotateTimeline = spBaseTimeline;
using spTranslateTimeline = spBaseTimeline;
using spScaleTimeline = spBaseTimeline;
using spColorTimeline = spBaseTimeline;
using spIkConstraintTimeline = spBaseTimeline;

// frameSize sets how many floats one frame takes in frames, and apply becomes the new timeline's
// apply hook.
spBaseTimeline* _spBaseTimeline_create(int32_t frameCount, spTimelineType type, int32_t frameSize,
                                       void (*apply)(const spTimeline* timeline, spSkeleton* skeleton,
                                                     float lastTime, float time, spEvent** firedEvents,
                                                     int32_t* eventsCount, float alpha));

spRotateTimeline* spRotateTimeline_create(int32_t frameCount);
void spRotateTimeline_setFrame(spRotateTimeline* timeline, int32_t frameIndex, float time, float angle);
spTranslateTimeline* spTranslateTimeline_create(int32_t frameCount);
void spTranslateTimeline_setFrame(spTranslateTimeline* timeline, int32_t frameIndex, float time, float x, float y);
spScaleTimeline* spScaleTimeline_create(int32_t frameCount);
void spScaleTimeline_setFrame(spScaleTimeline* timeline, int32_t frameIndex, float time, float x, float y);
spColorTimeline* spColorTimeline_create(int32_t frameCount);
void spColorTimeline_setFrame(spColorTimeline* timeline, int32_t frameIndex, float time, float r, float g, float b,
                              float a);
spIkConstraintTimeline* spIkConstraintTimeline_create(int32_t frameCount);
void spIkConstraintTimeline_setFrame(spIkConstraintTimeline* timeline, int32_t frameIndex, float time, float mix,
                                     int32_t bendDirection);

// attachmentNames holds one name per frame, matching the times in frames.
struct spAttachmentTimeline {
  spTimeline super;
  int32_t framesCount;
  float* frames;
  int32_t slotIndex;
  char** attachmentNames;
};

spAttachmentTimeline* spAttachmentTimeline_create(int32_t frameCount);
void spAttachmentTimeline_setFrame(spAttachmentTimeline* timeline, int32_t frameIndex, float time,
                                   const char* attachmentName);

// events holds one event per key, and spAnimation_getEventKeyCount counts these keys.
struct spEventTimeline {
  spTimeline super;
  int32_t framesCount;
  float* frames;
  spEvent** events;
};

spEventTimeline* spEventTimeline_create(int32_t frameCount);
void spEventTimeline_setFrame(spEventTimeline* timeline, int32_t frameIndex, float time, spEvent* event);

// drawOrders holds one order per frame, and each order holds slotsCount indexes.
struct spDrawOrderTimeline {
  spTimeline super;
  int32_t framesCount;
  float* frames;
  int32_t** drawOrders;
  int32_t slotsCount;
};

// slotsCount sets the length of every drawOrder later passed to setFrame.
spDrawOrderTimeline* spDrawOrderTimeline_create(int32_t frameCount, int32_t slotsCount);
void spDrawOrderTimeline_setFrame(spDrawOrderTimeline* timeline, int32_t frameIndex, float time,
                                  const int32_t* drawOrder);

// frameVertices holds one vertex array per frame, each frameVerticesCount floats long, for the
// attachment in slot slotIndex.
struct spFFDTimeline {
  spCurveTimeline super;
  int32_t framesCount;
  float* frames;
  int32_t frameVerticesCount;
  float** frameVertices;
  int32_t slotIndex;
  spAttachment* attachment;
};

// frameVerticesCount sets how many floats setFrame reads from vertices.
spFFDTimeline* spFFDTimeline_create(int32_t frameCount, int32_t frameVerticesCount);
void spFFDTimeline_setFrame(spFFDTimeline* timeline, int32_t frameIndex, float time, const float* vertices);

struct spFlipTimeline {
  spTimeline super;
  int32_t x;
  int32_t framesCount;
  float* frames;
  int32_t boneIndex;
};

spFlipTimeline* spFlipTimeline_create(int32_t frameCount, int32_t x);
void spFlipTimeline_setFrame(spFlipTimeline* timeline, int32_t frameIndex, float time, int32_t flip);
