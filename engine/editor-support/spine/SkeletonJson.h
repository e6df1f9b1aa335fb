// Reads skeleton files (JSON) into skeleton data.
#pragma once

#include <cstdint>

struct spAtlas;
struct spAttachmentLoader;
struct spSkeletonData;

struct spSkeletonJson {
  float scale;
  spAttachmentLoader* attachmentLoader;
  char* error;
  int32_t ownsLoader;
};

spSkeletonJson* spSkeletonJson_createWithLoader(spAttachmentLoader* attachmentLoader);
spSkeletonJson* spSkeletonJson_create(spAtlas* atlas);
void spSkeletonJson_dispose(spSkeletonJson* json);
spSkeletonData* spSkeletonJson_readSkeletonData(spSkeletonJson* json, const char* text);
spSkeletonData* spSkeletonJson_readSkeletonDataFile(spSkeletonJson* json, const char* path);

struct Json;
struct spCurveTimeline;

// Colour component 0 (red) to 3 (alpha) of an RRGGBBAA text; -1 when it is not one.
float toColor(const char* value, int index);
// Applies a key's "curve" to the timeline.
void readCurve(spCurveTimeline* timeline, int32_t frameIndex, Json* frame);
