/*
 * Parses a Spine skeleton JSON document into an spSkeletonData, scaling positional values by the
 * reader's scale and creating attachments through the configured attachment loader. The entry
 * point clears any previous error, parses the text and reads the optional "skeleton" header. It
 * then reads bones, IK constraints, slots and skins in that order, then events, then each
 * animation. Later sections find items by name among earlier ones, so the order of these steps
 * matters. Problems are reported through setError into self->error, with the partly built objects
 * disposed. A failed animation is only left out, while its error text stays on self.
 */
#include "editor-support/spine/SkeletonJson.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include "editor-support/spine/Animation.h"
#include "editor-support/spine/Attachments.h"
#include "editor-support/spine/Extension.h"
#include "editor-support/spine/Json.h"
#include "editor-support/spine/SkeletonData.h"

namespace {

// Builds the error text in a 256-byte buffer and stores a copy on self. The message goes first,
// then as much of the detail as still fits. For example, a 22-character message leaves room for at
// most 233 detail characters. When a parsed root is passed in, it is also disposed, so callers can
// report and clean up in one call.
void setError(spSkeletonJson* self, Json* root, const char* message, const char* detail) {
  char buffer[256];
  std::snprintf(buffer, sizeof(buffer), "%s", message);
  // Measured after the first snprintf, so an over-long message is already cut to 255 characters
  // here, and no detail gets appended.
  const size_t length = std::strlen(buffer);
  if (detail && length < 255) std::snprintf(buffer + length, sizeof(buffer) - length, "%.*s",
                                            static_cast<int>(255 - length), detail);
  _spSetString(&self->error, buffer);
  if (root) Json_dispose(root);
}

// Value of one hexadecimal character, or -1 for anything else, so that toColor can reject a bad
// colour string.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads an integer flag, treating any non-zero value as true. The default is used when the key is
// absent.
bool isTrue(Json* map, const char* name, int32_t defaultValue) { return Json_getInt(map, name, defaultValue) != 0; }

// A required child; false (with the error set) when it is missing.
struct Reader {
  // Owner of the error string that fail() writes into.
  spSkeletonJson* self;
  // Skeleton being filled. Lookups by name for bones, slots, skins and events go against it.
  spSkeletonData* data;

  // Always returns false, so callers can write "return reader.fail(...)". Inside readAnimation it
  // is joined by a comma with abandon(), which makes the returned value nullptr.
  bool fail(const char* message, const char* detail) {
    setError(self, nullptr, message, detail);
    return false;
  }
  // Looks up a child by name. A type of -1 accepts any JSON type, and any other value must match
  // the child's type exactly. When the child is absent or of the wrong type, the error names the
  // key and nullptr comes back.
  Json* require(Json* map, const char* name, int32_t type) {
    Json* item = Json_getItem(map, name);
    if (!item || (type >= 0 && item->type != type)) {
      fail("Missing required key: ", name);
      return nullptr;
    }
    return item;
  }
  // A string child, or nullptr with the error set when the child is absent or not a string.
  const char* requireString(Json* map, const char* name) {
    Json* item = require(map, name, Json_String);
    return item ? item->valueString : nullptr;
  }
};

// Numbers of an array (integer parts when asked), or false when an element is not a number.
bool readFloats(Json* array, float scale, std::vector<float>& out) {
  // Clears any earlier contents, because the vector is reused across calls. Each number is
  // multiplied by scale as it is appended. On a non-number, false is returned and out keeps the
  // values read before it.
  out.clear();
  out.reserve(array->size > 0 ? static_cast<size_t>(array->size) : 0);
  for (Json* value = array->child; value; value = value->next) {
    if (value->type != Json_Number) return false;
    out.push_back(value->valueFloat * scale);
  }
  return true;
}

float* copyFloats(const std::vector<float>& values) {
  // Asks for at least one element, so an empty list still requests a block rather than a zero-size
  // one.
  float* out = SP_MALLOC(float, values.empty() ? 1 : values.size());
  if (out && !values.empty()) std::memcpy(out, values.data(), sizeof(float) * values.size());
  return out;
}

int32_t* copyInts(const std::vector<float>& values) {
  // Each value is cast to int32_t, which truncates toward zero, so 2.7 becomes 2. The values were
  // read as floats because readFloats is shared with the float arrays.
  int32_t* out = SP_MALLOC(int32_t, values.empty() ? 1 : values.size());
  if (!out) return nullptr;
  for (size_t i = 0; i < values.size(); ++i) out[i] = static_cast<int32_t>(values[i]);
  return out;
}

// Triangle indices must name vertices of the mesh.
bool validTriangles(const std::vector<float>& triangles, int32_t vertexCount) {
  // Triangles come in whole groups of three. Each index must lie in [0, vertexCount), so with 4
  // vertices an index of 4 fails. The test !(index >= 0) also rejects NaN.
  if (triangles.size() % 3 != 0) return false;
  for (float index : triangles)
    if (!(index >= 0) || index >= static_cast<float>(vertexCount)) return false;
  return true;
}

// Declared early because toColor and readCurve, which sit outside this namespace, come before its
// definition.
void readColor(Json* map, float* r, float* g, float* b, float* a);

// Time of the last frame when each frame takes step floats with the time first. For example, a
// colour timeline with step 5 and 3 frames has framesCount 15, and the time sits at frames[10]. An
// empty array gives 0.
float lastTime(const float* frames, int32_t framesCount, int32_t step) {
  return framesCount >= step ? frames[framesCount - step] : 0;
}

}  // namespace

float toColor(const char* value, int index) {
  // The string must hold exactly 8 characters, two hex digits for each of the four channels, and
  // index picks the channel. Any other input gives -1.
  if (!value || std::strlen(value) != 8 || index < 0 || index > 3) return -1;
  const int high = hexDigit(value[index * 2]), low = hexDigit(value[index * 2 + 1]);
  if (high < 0 || low < 0) return -1;
  // The channel's byte is mapped to 0..1. For example, the channel text "80" gives 128 / 255,
  // which is about 0.502.
  return static_cast<float>(high * 16 + low) / 255.0f;
}

// Gives a frame its interpolation. The string "stepped" marks the frame stepped, and an array of
// at least four numbers passes its first four values in order to spCurveTimeline_setCurve. Any
// other curve value, or none at all, leaves the frame as it is.
void readCurve(spCurveTimeline* timeline, int32_t frameIndex, Json* frame) {
  Json* curve = Json_getItem(frame, "curve");
  if (!curve) return;
  if (curve->type == Json_String && curve->valueString && std::strcmp(curve->valueString, "stepped") == 0) {
    spCurveTimeline_setStepped(timeline, frameIndex);
  } else if (curve->type == Json_Array && curve->size >= 4) {
    float points[4];
    Json* child = curve->child;
    for (int i = 0; i < 4; ++i, child = child->next) points[i] = child->valueFloat;
    spCurveTimeline_setCurve(timeline, frameIndex, points[0], points[1], points[2], points[3]);
  }
}

namespace {

void readColor(Json* map, float* r, float* g, float* b, float* a) {
  // Without a "color" key, the channels keep whatever values they already hold. A malformed colour
  // string stores -1 in each channel, because toColor returns -1 for it.
  const char* color = Json_getString(map, "color", nullptr);
  if (!color) return;
  *r = toColor(color, 0);
  *g = toColor(color, 1);
  *b = toColor(color, 2);
  *a = toColor(color, 3);
}

// Colour, hull, edges and size, shared by both mesh kinds.
template <typename Mesh>
void readMeshTail(Mesh* mesh, Json* map, float scale) {
  // Runs after the vertex data is set, for both mesh types. A missing "hull" gives 0.
  readColor(map, &mesh->r, &mesh->g, &mesh->b, &mesh->a);
  mesh->hullLength = Json_getInt(map, "hull", 0);
  std::vector<float> values;
  // Edges are read only when present as an array made up entirely of numbers. Otherwise edgesCount
  // and edges are left untouched.
  if (Json* edges = Json_getItem(map, "edges"); edges && edges->type == Json_Array && readFloats(edges, 1, values)) {
    mesh->edgesCount = static_cast<int32_t>(values.size());
    mesh->edges = copyInts(values);
  }
  // Width and height default to 32 units before scaling, the same as for region attachments.
  mesh->width = Json_getFloat(map, "width", 32) * scale;
  mesh->height = Json_getFloat(map, "height", 32) * scale;
}

// Disposes a partly built animation and yields nullptr, so that failure paths can end in one
// expression.
spAnimation* abandon(spAnimation* animation) {
  spAnimation_dispose(animation);
  return nullptr;
}

// Appends a timeline and raises the animation's duration to the timeline's last frame time. The
// duration never goes down. There are no bounds checks here, so the capacity counted in
// readAnimation must cover every call.
void addTimeline(spAnimation* animation, spTimeline* timeline, float end) {
  animation->timelines[animation->timelinesCount++] = timeline;
  if (end > animation->duration) animation->duration = end;
}

// Adds up the sizes of each child of map. For example, bones holding {"hip": {rotate, translate},
// "leg": {rotate}} gives 2 + 1 = 3. A null map gives 0.
int32_t countChildrenOfChildren(Json* map) {
  int32_t count = 0;
  for (Json* child = map ? map->child : nullptr; child; child = child->next) count += child->size;
  return count;
}

spAnimation* readAnimation(Reader& reader, Json* root) {
  spSkeletonJson* self = reader.self;
  spSkeletonData* data = reader.data;
  Json* bones = Json_getItem(root, "bones");
  Json* slots = Json_getItem(root, "slots");
  Json* ik = Json_getItem(root, "ik");
  Json* ffd = Json_getItem(root, "ffd");
  Json* drawOrder = Json_getItem(root, "drawOrder");
  Json* events = Json_getItem(root, "events");
  Json* flipX = Json_getItem(root, "flipx");
  Json* flipY = Json_getItem(root, "flipy");

  // Timeline slots are counted before anything is created. Bones and slots give one per named
  // timeline, IK gives one per constraint entry, and deform gives one per attachment entry under
  // each skin and slot.
  int32_t capacity = countChildrenOfChildren(bones) + countChildrenOfChildren(slots) + (ik ? ik->size : 0);
  for (Json* skin = ffd ? ffd->child : nullptr; skin; skin = skin->next) capacity += countChildrenOfChildren(skin);
  // Draw order and events add one timeline each. The "flipx" and "flipy" keys only add room to the
  // count, and nothing below reads them.
  capacity += (drawOrder ? 1 : 0) + (events ? 1 : 0) + (flipX ? 1 : 0) + (flipY ? 1 : 0);

  spAnimation* animation = spAnimation_create(root->name, capacity);
  // Creation fails when either the animation or its timeline array could not be made.
  if (!animation || !animation->timelines) return abandon(animation);
  // Reset to zero, because addTimeline uses it as the next free position.
  animation->timelinesCount = 0;

  // Slot timelines.
  for (Json* slotMap = slots ? slots->child : nullptr; slotMap; slotMap = slotMap->next) {
    const int32_t slotIndex = spSkeletonData_findSlotIndex(data, slotMap->name);
    // An unknown slot name rejects the whole animation. The error text names the slot.
    if (slotIndex == -1) return reader.fail("Slot not found: ", slotMap->name), abandon(animation);
    for (Json* timelineArray = slotMap->child; timelineArray; timelineArray = timelineArray->next) {
      const int32_t frames = timelineArray->size;
      const char* name = timelineArray->name ? timelineArray->name : "";
      if (std::strcmp(name, "color") == 0) {
        // An empty timeline is skipped and adds no timeline. The capacity already counted it, so
        // some room may go unused.
        if (frames <= 0) continue;
        spColorTimeline* timeline = spColorTimeline_create(frames);
        timeline->boneIndex = slotIndex;
        int32_t i = 0;
        for (Json* frame = timelineArray->child; frame; frame = frame->next, ++i) {
          const char* color = reader.requireString(frame, "color");
          // A frame without a colour string discards the timeline built so far, because it has not
          // yet been handed to the animation.
          if (!color) return spTimeline_dispose(&timeline->super.super), abandon(animation);
          spColorTimeline_setFrame(timeline, i, Json_getFloat(frame, "time", 0), toColor(color, 0), toColor(color, 1),
                                   toColor(color, 2), toColor(color, 3));
          readCurve(&timeline->super, i, frame);
        }
        // Colour frames are stored as time, r, g, b, a, so the stride passed is 5.
        addTimeline(animation, &timeline->super.super, lastTime(timeline->frames, timeline->framesCount, 5));
      } else if (std::strcmp(name, "attachment") == 0) {
        if (frames <= 0) continue;
        spAttachmentTimeline* timeline = spAttachmentTimeline_create(frames);
        timeline->slotIndex = slotIndex;
        int32_t i = 0;
        for (Json* frame = timelineArray->child; frame; frame = frame->next, ++i) {
          // Any JSON type is accepted for "name". A non-string value, such as null, is stored as
          // nullptr for that frame.
          Json* nameItem = reader.require(frame, "name", -1);
          if (!nameItem) return spTimeline_dispose(&timeline->super), abandon(animation);
          spAttachmentTimeline_setFrame(timeline, i, Json_getFloat(frame, "time", 0),
                                        nameItem->type == Json_String ? nameItem->valueString : nullptr);
        }
        // Attachment frames keep one time value each, so the stride is 1.
        addTimeline(animation, &timeline->super, lastTime(timeline->frames, timeline->framesCount, 1));
      } else {
        return reader.fail("Invalid timeline type for a slot: ", name), abandon(animation);
      }
    }
  }

  // Bone timelines.
  for (Json* boneMap = bones ? bones->child : nullptr; boneMap; boneMap = boneMap->next) {
    const int32_t boneIndex = spSkeletonData_findBoneIndex(data, boneMap->name);
    if (boneIndex == -1) return reader.fail("Bone not found: ", boneMap->name), abandon(animation);
    for (Json* timelineArray = boneMap->child; timelineArray; timelineArray = timelineArray->next) {
      const int32_t frames = timelineArray->size;
      const char* name = timelineArray->name ? timelineArray->name : "";
      // The name is checked before the frame count, so an unknown name fails even when its array
      // is empty.
      const bool rotate = std::strcmp(name, "rotate") == 0;
      const bool translate = std::strcmp(name, "translate") == 0;
      const bool scale = std::strcmp(name, "scale") == 0;
      const bool flipXTimeline = std::strcmp(name, "flipX") == 0;
      const bool flipYTimeline = std::strcmp(name, "flipY") == 0;
      if (!rotate && !translate && !scale && !flipXTimeline && !flipYTimeline)
        return reader.fail("Invalid timeline type for a bone: ", name), abandon(animation);
      if (frames <= 0) continue;
      if (rotate) {
        spRotateTimeline* timeline = spRotateTimeline_create(frames);
        timeline->boneIndex = boneIndex;
        int32_t i = 0;
        for (Json* frame = timelineArray->child; frame; frame = frame->next, ++i) {
          // A missing angle gives 0. Rotate frames use a stride of 2 (time and angle).
          spRotateTimeline_setFrame(timeline, i, Json_getFloat(frame, "time", 0), Json_getFloat(frame, "angle", 0));
          readCurve(&timeline->super, i, frame);
        }
        addTimeline(animation, &timeline->super.super, lastTime(timeline->frames, timeline->framesCount, 2));
      } else if (translate || scale) {
        // Translate and scale frames both have the shape time, x, y, so one creation call chosen
        // by name and one setFrame call serve both.
        spBaseTimeline* timeline = translate ? spTranslateTimeline_create(frames) : spScaleTimeline_create(frames);
        timeline->boneIndex = boneIndex;
        // Only translation values are multiplied by the skeleton scale. Scale factors are read as
        // given.
        const float timelineScale = translate ? self->scale : 1;
        int32_t i = 0;
        for (Json* frame = timelineArray->child; frame; frame = frame->next, ++i) {
          spTranslateTimeline_setFrame(timeline, i, Json_getFloat(frame, "time", 0),
                                       Json_getFloat(frame, "x", 0) * timelineScale,
                                       Json_getFloat(frame, "y", 0) * timelineScale);
          readCurve(&timeline->super, i, frame);
        }
        // Frames of time, x and y give a stride of 3.
        addTimeline(animation, &timeline->super.super, lastTime(timeline->frames, timeline->framesCount, 3));
      } else {
        spFlipTimeline* timeline = spFlipTimeline_create(frames, flipXTimeline ? 1 : 0);
        timeline->boneIndex = boneIndex;
        const char* field = flipXTimeline ? "x" : "y";
        int32_t i = 0;
        for (Json* frame = timelineArray->child; frame; frame = frame->next, ++i)
          spFlipTimeline_setFrame(timeline, i, Json_getFloat(frame, "time", 0), Json_getInt(frame, field, 0));
        // Flip frames hold time and flag, so the stride is 2.
        addTimeline(animation, &timeline->super, lastTime(timeline->frames, timeline->framesCount, 2));
      }
    }
  }

  // IK constraint timelines.
  for (Json* ikMap = ik ? ik->child : nullptr; ikMap; ikMap = ikMap->next) {
    // The constraint's index within the skeleton data, found by its name.
    const int32_t index = spSkeletonData_findIkConstraintIndex(data, ikMap->name);
    if (index == -1) return reader.fail("IK constraint not found: ", ikMap->name), abandon(animation);
    // A constraint entry with no frames is skipped after its name has been checked.
    if (ikMap->size <= 0) continue;
    spIkConstraintTimeline* timeline = spIkConstraintTimeline_create(ikMap->size);
    timeline->boneIndex = index;
    int32_t i = 0;
    for (Json* frame = ikMap->child; frame; frame = frame->next, ++i) {
      spIkConstraintTimeline_setFrame(timeline, i, Json_getFloat(frame, "time", 0), Json_getFloat(frame, "mix", 0),
                                      isTrue(frame, "bendPositive", 1) ? 1 : -1);
      readCurve(&timeline->super, i, frame);
    }
    // IK frames hold time, mix and bend direction, so the stride is 3.
    addTimeline(animation, &timeline->super.super, lastTime(timeline->frames, timeline->framesCount, 3));
  }

  // Deform timelines.
  std::vector<float> values;
  for (Json* ffdMap = ffd ? ffd->child : nullptr; ffdMap; ffdMap = ffdMap->next) {
    spSkin* skin = spSkeletonData_findSkin(data, ffdMap->name);
    if (!skin) return reader.fail("Skin not found: ", ffdMap->name), abandon(animation);
    for (Json* slotMap = ffdMap->child; slotMap; slotMap = slotMap->next) {
      const int32_t slotIndex = spSkeletonData_findSlotIndex(data, slotMap->name);
      if (slotIndex == -1) return reader.fail("Slot not found: ", slotMap->name), abandon(animation);
      for (Json* timelineArray = slotMap->child; timelineArray; timelineArray = timelineArray->next) {
        // The attachment is looked up in the named skin, by slot index and by the key of the
        // timeline array.
        spAttachment* attachment = spSkin_getAttachment(skin, slotIndex, timelineArray->name);
        if (!attachment) return reader.fail("Attachment not found: ", timelineArray->name), abandon(animation);
        // The attachment is checked to exist before the empty-frame skip, so a name that matches
        // nothing still fails.
        if (timelineArray->size <= 0) continue;
        // Only plain meshes have setup vertices that can be added back in. Skinned meshes and
        // other types are handled through vertexCount below.
        const spMeshAttachment* mesh =
            attachment->type == SP_ATTACHMENT_MESH ? reinterpret_cast<spMeshAttachment*>(attachment) : nullptr;
        int32_t vertexCount = 0;
        if (mesh)
          vertexCount = mesh->verticesCount;
        else if (attachment->type == SP_ATTACHMENT_SKINNED_MESH)
          vertexCount = reinterpret_cast<spSkinnedMeshAttachment*>(attachment)->weightsCount / 3 * 2;

        spFFDTimeline* timeline = spFFDTimeline_create(timelineArray->size, vertexCount);
        timeline->slotIndex = slotIndex;
        timeline->attachment = attachment;
        // One buffer of the attachment's vertex length is reused for every frame.
        std::vector<float> frameVertices(static_cast<size_t>(vertexCount));
        int32_t i = 0;
        for (Json* frame = timelineArray->child; frame; frame = frame->next, ++i) {
          Json* vertices = Json_getItem(frame, "vertices");
          if (vertices) {
            // Positions that the "offset" window does not reach stay at zero before the setup
            // vertices are added.
            std::fill(frameVertices.begin(), frameVertices.end(), 0.0f);
            // A "vertices" key that is not an array of numbers disposes the timeline and fails the
            // animation.
            if (vertices->type != Json_Array || !readFloats(vertices, self->scale, values))
              return spTimeline_dispose(&timeline->super.super), reader.fail("Missing required key: ", "vertices"),
                     abandon(animation);
            // Values outside the mesh's vertices are dropped.
            const int32_t offset = Json_getInt(frame, "offset", 0);
            // For example, with offset 2, three values and vertexCount 4, values 0 and 1 land at
            // positions 2 and 3, and value 2 is dropped. The sum is done in 64 bits, so a huge
            // offset cannot wrap around.
            for (size_t v = 0; v < values.size(); ++v) {
              const int64_t at = static_cast<int64_t>(offset) + static_cast<int64_t>(v);
              if (at >= 0 && at < vertexCount) frameVertices[static_cast<size_t>(at)] = values[v];
            }
            // For plain meshes, the JSON holds offsets from the setup pose, so the setup vertices
            // are added to give absolute positions. Skinned meshes keep the offsets alone.
            if (mesh)
              for (int32_t v = 0; v < vertexCount; ++v) frameVertices[v] += mesh->vertices[v];
          } else if (mesh) {
            // A frame with no vertices is the setup pose itself for a plain mesh, and all zeros
            // otherwise.
            std::copy(mesh->vertices, mesh->vertices + vertexCount, frameVertices.begin());
          } else {
            std::fill(frameVertices.begin(), frameVertices.end(), 0.0f);
          }
          spFFDTimeline_setFrame(timeline, i, Json_getFloat(frame, "time", 0), frameVertices.data());
          readCurve(&timeline->super, i, frame);
        }
        addTimeline(animation, &timeline->super.super, lastTime(timeline->frames, timeline->framesCount, 1));
      }
    }
  }

  // Draw order timeline.
  if (drawOrder && drawOrder->size > 0) {
    // Each draw order frame gives every slot of the skeleton a place.
    const int32_t slotCount = data->slotsCount;
    spDrawOrderTimeline* timeline = spDrawOrderTimeline_create(drawOrder->size, slotCount);
    // order[target] holds the slot drawn at that place, and -1 marks a free place. unchanged
    // collects the slots that no offset moves, in setup order.
    std::vector<int32_t> order(static_cast<size_t>(slotCount));
    std::vector<int32_t> unchanged;
    unchanged.reserve(static_cast<size_t>(slotCount));
    int32_t i = 0;
    for (Json* frame = drawOrder->child; frame; frame = frame->next, ++i) {
      Json* offsets = Json_getItem(frame, "offsets");
      if (!offsets) {
        // A frame without offsets passes null in place of an order array.
        spDrawOrderTimeline_setFrame(timeline, i, Json_getFloat(frame, "time", 0), nullptr);
        continue;
      }
      std::fill(order.begin(), order.end(), -1);
      unchanged.clear();
      // Walks the slots in setup order. Every slot skipped before the next listed slot goes into
      // unchanged.
      int32_t originalIndex = 0;
      for (Json* offsetMap = offsets->child; offsetMap; offsetMap = offsetMap->next) {
        const char* slotName = reader.requireString(offsetMap, "slot");
        if (!slotName) return spTimeline_dispose(&timeline->super), abandon(animation);
        const int32_t slotIndex = spSkeletonData_findSlotIndex(data, slotName);
        if (slotIndex == -1)
          return spTimeline_dispose(&timeline->super), reader.fail("Slot not found: ", slotName), abandon(animation);
        // Offsets must come in setup order and move each slot to a free place in the list.
        if (slotIndex < originalIndex)
          return spTimeline_dispose(&timeline->super), reader.fail("Draw order offset out of order: ", slotName),
                 abandon(animation);
        while (originalIndex != slotIndex) unchanged.push_back(originalIndex++);
        // For example, with 3 slots and one offset {slot 2, offset -2}, slots 0 and 1 go to
        // unchanged, target is 0, and order becomes [2, -1, -1].
        const int64_t target = static_cast<int64_t>(originalIndex) + Json_getInt(offsetMap, "offset", 0);
        // The target must fall inside the list and must not already be taken by another moved
        // slot.
        if (target < 0 || target >= slotCount || order[static_cast<size_t>(target)] != -1)
          return spTimeline_dispose(&timeline->super), reader.fail("Draw order offset out of range: ", slotName),
                 abandon(animation);
        // The increment moves past the placed slot, so the next offset must name a later slot.
        order[static_cast<size_t>(target)] = originalIndex++;
      }
      while (originalIndex < slotCount) unchanged.push_back(originalIndex++);
      // Free places are filled from the back with the unmoved slots, taken from the end of the
      // list. In the example, order[2] gets 1 and order[1] gets 0, which gives [2, 0, 1]. The
      // counts match, so unchanged ends up empty.
      for (int32_t ii = slotCount - 1; ii >= 0; --ii)
        if (order[ii] == -1) {
          order[ii] = unchanged.back();
          unchanged.pop_back();
        }
      spDrawOrderTimeline_setFrame(timeline, i, Json_getFloat(frame, "time", 0), order.data());
    }
    addTimeline(animation, &timeline->super, lastTime(timeline->frames, timeline->framesCount, 1));
  }

  // Event timeline.
  if (events && events->size > 0) {
    spEventTimeline* timeline = spEventTimeline_create(events->size);
    int32_t i = 0;
    for (Json* frame = events->child; frame; frame = frame->next, ++i) {
      const char* name = reader.requireString(frame, "name");
      // A frame without a string name, or with a name that is not a known event, discards the
      // whole timeline and fails the animation.
      if (!name) return spTimeline_dispose(&timeline->super), abandon(animation);
      spEventData* eventData = spSkeletonData_findEvent(data, name);
      if (!eventData)
        return spTimeline_dispose(&timeline->super), reader.fail("Event not found: ", name), abandon(animation);
      spEvent* event = spEvent_create(eventData);
      // Each frame's int, float and string fall back to the event's declared values. The string is
      // copied into the new event.
      event->intValue = Json_getInt(frame, "int", eventData->intValue);
      event->floatValue = Json_getFloat(frame, "float", eventData->floatValue);
      event->stringValue = _spCopyString(Json_getString(frame, "string", eventData->stringValue));
      // Events are created one per frame and handed to the timeline.
      spEventTimeline_setFrame(timeline, i, Json_getFloat(frame, "time", 0), event);
    }
    addTimeline(animation, &timeline->super, lastTime(timeline->frames, timeline->framesCount, 1));
  }
  // Every timeline that was read has been added, and the duration is the latest last-frame time
  // among them.
  return animation;
}

bool readAttachment(Reader& reader, spSkin* skin, int32_t slotIndex, Json* attachmentMap) {
  spSkeletonJson* self = reader.self;
  const char* key = attachmentMap->name;
  // The name falls back to the map key, and the path falls back to the name. The null checks that
  // follow cover a default of null being returned.
  const char* name = Json_getString(attachmentMap, "name", key);
  if (!name) name = key;
  const char* path = Json_getString(attachmentMap, "path", name);
  if (!path) path = name;
  // A map with no "type" is read as a region attachment.
  const char* typeString = Json_getString(attachmentMap, "type", "region");
  if (!typeString) typeString = "";
  spAttachmentType type;
  if (std::strcmp(typeString, "region") == 0)
    type = SP_ATTACHMENT_REGION;
  else if (std::strcmp(typeString, "boundingbox") == 0)
    type = SP_ATTACHMENT_BOUNDING_BOX;
  else if (std::strcmp(typeString, "mesh") == 0)
    type = SP_ATTACHMENT_MESH;
  else if (std::strcmp(typeString, "skinnedmesh") == 0)
    type = SP_ATTACHMENT_SKINNED_MESH;
  else
    return reader.fail("Unknown attachment type: ", typeString);

  // Required arrays are checked before the loader is asked, so nothing is made for nothing.
  Json* vertices = nullptr;
  Json* uvs = nullptr;
  Json* triangles = nullptr;
  // Every non-region type needs a "vertices" array, and both mesh kinds also need "uvs" and
  // "triangles". A missing array fails before the loader is called.
  if (type != SP_ATTACHMENT_REGION) {
    if (!(vertices = reader.require(attachmentMap, "vertices", Json_Array))) return false;
  }
  if (type == SP_ATTACHMENT_MESH || type == SP_ATTACHMENT_SKINNED_MESH) {
    if (!(uvs = reader.require(attachmentMap, "uvs", Json_Array))) return false;
    if (!(triangles = reader.require(attachmentMap, "triangles", Json_Array))) return false;
  }

  spAttachmentLoader* loader = self->attachmentLoader;
  // The loader creates the attachment object. This reader only fills in the fields afterwards.
  spAttachment* attachment = spAttachmentLoader_newAttachment(loader, skin, type, name, path);
  if (!attachment) {
    // A null result with no loader error skips this attachment but lets reading go on. A loader
    // error aborts reading with the loader's two texts.
    if (loader->error1) return reader.fail(loader->error1, loader->error2);
    return true;
  }

  const float scale = self->scale;
  std::vector<float> values, uvValues, triangleValues;
  // Once the attachment exists, each validation failure disposes it before reporting, because it
  // has not been added to the skin yet.
  auto invalid = [&](const char* what) {
    spAttachment_dispose(attachment);
    return reader.fail(what, name);
  };
  switch (type) {
    case SP_ATTACHMENT_REGION: {
      auto* region = reinterpret_cast<spRegionAttachment*>(attachment);
      _spSetString(&region->path, path);
      // Only position and size are multiplied by the skeleton scale. Scale factors and rotation
      // are read as given.
      region->x = Json_getFloat(attachmentMap, "x", 0) * scale;
      region->y = Json_getFloat(attachmentMap, "y", 0) * scale;
      region->scaleX = Json_getFloat(attachmentMap, "scaleX", 1);
      region->scaleY = Json_getFloat(attachmentMap, "scaleY", 1);
      region->rotation = Json_getFloat(attachmentMap, "rotation", 0);
      region->width = Json_getFloat(attachmentMap, "width", 32) * scale;
      region->height = Json_getFloat(attachmentMap, "height", 32) * scale;
      readColor(attachmentMap, &region->r, &region->g, &region->b, &region->a);
      // Called after the placement fields have been filled in from the map.
      spRegionAttachment_updateOffset(region);
      break;
    }
    case SP_ATTACHMENT_BOUNDING_BOX: {
      auto* box = reinterpret_cast<spBoundingBoxAttachment*>(attachment);
      // Bounding box vertices are scaled x, y pairs, so an odd count is rejected.
      if (!readFloats(vertices, scale, values) || values.size() % 2) return invalid("Invalid vertices: ");
      box->verticesCount = static_cast<int32_t>(values.size());
      box->vertices = copyFloats(values);
      break;
    }
    case SP_ATTACHMENT_MESH: {
      auto* mesh = reinterpret_cast<spMeshAttachment*>(attachment);
      _spSetString(&mesh->path, path);
      // Vertices must be x, y pairs, the uvs must have the same length, and each triangle index
      // must name one of the values.size() / 2 vertices. For example, 8 vertex floats allow
      // indices 0 to 3.
      if (!readFloats(vertices, scale, values) || values.size() % 2 || !readFloats(uvs, 1, uvValues) ||
          uvValues.size() != values.size() || !readFloats(triangles, 1, triangleValues) ||
          !validTriangles(triangleValues, static_cast<int32_t>(values.size() / 2)))
        return invalid("Invalid mesh: ");
      mesh->verticesCount = static_cast<int32_t>(values.size());
      mesh->vertices = copyFloats(values);
      mesh->trianglesCount = static_cast<int32_t>(triangleValues.size());
      mesh->triangles = copyInts(triangleValues);
      mesh->regionUVs = copyFloats(uvValues);
      // Runs after regionUVs has been set.
      spMeshAttachment_updateUVs(mesh);
      readMeshTail(mesh, attachmentMap, scale);
      break;
    }
    case SP_ATTACHMENT_SKINNED_MESH: {
      auto* mesh = reinterpret_cast<spSkinnedMeshAttachment*>(attachment);
      _spSetString(&mesh->path, path);
      // Skinned vertices are read unscaled, because they mix bone indices and weights with
      // positions. Only the x and y parts are scaled in the loop below.
      if (!readFloats(uvs, 1, uvValues) || uvValues.size() % 2 || !readFloats(vertices, 1, values) ||
          !readFloats(triangles, 1, triangleValues))
        return invalid("Invalid mesh: ");
      // Per vertex: bone count n, then n of (bone index, x, y, weight).
      std::vector<float> bones, weights;
      int32_t vertexCount = 0;
      // For example, [2, 0, 10, 20, 0.6, 1, 10, 25, 0.4] is one vertex with two influences. It
      // gives bones [2, 0, 1] and weights [10s, 20s, 0.6, 10s, 25s, 0.4], where s is the scale,
      // and i advances by 9.
      for (size_t i = 0; i < values.size();) {
        const float countValue = values[i];
        // The count must fit in the values that remain. In the example, (9 - 0 - 1) / 4 = 2 allows
        // exactly two influences. This check keeps values[at + 3] inside the array. It also
        // rejects negative counts and NaN.
        if (!(countValue >= 0) || countValue > static_cast<float>((values.size() - i - 1) / 4))
          return invalid("Invalid mesh: ");
        // Truncated toward zero, so a fractional count reads fewer influences.
        const size_t n = static_cast<size_t>(countValue);
        bones.push_back(static_cast<float>(n));
        for (size_t k = 0, at = i + 1; k < n; ++k, at += 4) {
          const float bone = values[at];
          // Bone indices must name a bone already read into the skeleton data.
          if (!(bone >= 0) || bone >= static_cast<float>(reader.data->bonesCount)) return invalid("Invalid mesh: ");
          bones.push_back(bone);
          weights.push_back(values[at + 1] * scale);
          weights.push_back(values[at + 2] * scale);
          weights.push_back(values[at + 3]);
        }
        i += 1 + 4 * n;
        ++vertexCount;
      }
      // Each vertex needs one uv pair, and the triangles must index the counted vertices.
      if (static_cast<size_t>(vertexCount) * 2 != uvValues.size() || !validTriangles(triangleValues, vertexCount))
        return invalid("Invalid mesh: ");
      // The bones array mixes each vertex's influence count with its bone indices, in the order
      // they were read.
      mesh->bonesCount = static_cast<int32_t>(bones.size());
      mesh->bones = copyInts(bones);
      mesh->weightsCount = static_cast<int32_t>(weights.size());
      mesh->weights = copyFloats(weights);
      mesh->trianglesCount = static_cast<int32_t>(triangleValues.size());
      mesh->triangles = copyInts(triangleValues);
      mesh->uvsCount = static_cast<int32_t>(uvValues.size());
      mesh->regionUVs = copyFloats(uvValues);
      spSkinnedMeshAttachment_updateUVs(mesh);
      readMeshTail(mesh, attachmentMap, scale);
      break;
    }
  }
  // Stored under the map key, not the "name" value, and only after all validation has passed.
  spSkin_addAttachment(skin, slotIndex, key, attachment);
  return true;
}

// Bones, IK constraints, slots and skins; false (error set) on the first problem.
bool readSetup(Reader& reader, Json* root) {
  // Fills the skeleton in dependency order. A bone's parent must appear earlier in the bones
  // array, IK and slots look up bones, and skins look up slots.
  spSkeletonJson* self = reader.self;
  spSkeletonData* data = reader.data;

  Json* bones = reader.require(root, "bones", Json_Array);
  if (!bones) return false;
  // Each array is sized from the JSON child count, with at least one entry, and filled through the
  // matching count field.
  data->bones = SP_CALLOC(spBoneData*, bones->size > 0 ? bones->size : 1);
  if (!data->bones) return reader.fail("Out of memory: ", "bones");
  for (Json* boneMap = bones->child; boneMap; boneMap = boneMap->next) {
    const char* name = reader.requireString(boneMap, "name");
    if (!name) return false;
    spBoneData* parent = nullptr;
    if (const char* parentName = Json_getString(boneMap, "parent", nullptr)) {
      // Only bones already read can be found, so a parent listed after its child fails.
      parent = spSkeletonData_findBone(data, parentName);
      if (!parent) return reader.fail("Parent bone not found: ", parentName);
    }
    spBoneData* bone = spBoneData_create(name, parent);
    if (!bone) return reader.fail("Out of memory: ", name);
    // Length and position are multiplied by the skeleton scale. Rotation and scale factors are
    // not.
    bone->length = Json_getFloat(boneMap, "length", 0) * self->scale;
    bone->x = Json_getFloat(boneMap, "x", 0) * self->scale;
    bone->y = Json_getFloat(boneMap, "y", 0) * self->scale;
    bone->rotation = Json_getFloat(boneMap, "rotation", 0);
    bone->scaleX = Json_getFloat(boneMap, "scaleX", 1);
    bone->scaleY = Json_getFloat(boneMap, "scaleY", 1);
    // Both inherit flags default to true, and both flip flags default to false.
    bone->inheritScale = isTrue(boneMap, "inheritScale", 1);
    bone->inheritRotation = isTrue(boneMap, "inheritRotation", 1);
    bone->flipX = isTrue(boneMap, "flipX", 0);
    bone->flipY = isTrue(boneMap, "flipY", 0);
    data->bones[data->bonesCount++] = bone;
  }

  if (Json* ik = Json_getItem(root, "ik")) {
    data->ikConstraints = SP_CALLOC(spIkConstraintData*, ik->size > 0 ? ik->size : 1);
    if (!data->ikConstraints) return reader.fail("Out of memory: ", "ik");
    for (Json* ikMap = ik->child; ikMap; ikMap = ikMap->next) {
      const char* name = reader.requireString(ikMap, "name");
      if (!name) return false;
      Json* boneNames = reader.require(ikMap, "bones", Json_Array);
      if (!boneNames) return false;
      const char* targetName = reader.requireString(ikMap, "target");
      if (!targetName) return false;
      // A constraint must list exactly one or two bones.
      if (boneNames->size < 1 || boneNames->size > 2) return reader.fail("IK constraint needs one or two bones: ", name);
      spIkConstraintData* constraint = spIkConstraintData_create(name);
      if (!constraint) return reader.fail("Out of memory: ", name);
      // The constraint is stored in the data before its bones are resolved, so it stays reachable
      // from the data if a later lookup fails.
      data->ikConstraints[data->ikConstraintsCount++] = constraint;
      constraint->bones = SP_CALLOC(spBoneData*, boneNames->size);
      if (!constraint->bones) return reader.fail("Out of memory: ", name);
      for (Json* boneName = boneNames->child; boneName; boneName = boneName->next) {
        // A bone name that is not a string is looked up as the empty string.
        const char* text = boneName->type == Json_String ? boneName->valueString : "";
        spBoneData* bone = spSkeletonData_findBone(data, text);
        if (!bone) return reader.fail("IK bone not found: ", text);
        constraint->bones[constraint->bonesCount++] = bone;
      }
      constraint->target = spSkeletonData_findBone(data, targetName);
      if (!constraint->target) return reader.fail("Target bone not found: ", targetName);
      // A missing bendPositive gives a bend direction of 1, and a false value gives -1. The mix
      // defaults to 1.
      constraint->bendDirection = isTrue(ikMap, "bendPositive", 1) ? 1 : -1;
      constraint->mix = Json_getFloat(ikMap, "mix", 1);
    }
  }

  if (Json* slots = Json_getItem(root, "slots")) {
    data->slots = SP_CALLOC(spSlotData*, slots->size > 0 ? slots->size : 1);
    if (!data->slots) return reader.fail("Out of memory: ", "slots");
    for (Json* slotMap = slots->child; slotMap; slotMap = slotMap->next) {
      const char* name = reader.requireString(slotMap, "name");
      if (!name) return false;
      const char* boneName = reader.requireString(slotMap, "bone");
      if (!boneName) return false;
      spBoneData* bone = spSkeletonData_findBone(data, boneName);
      if (!bone) return reader.fail("Slot bone not found: ", boneName);
      spSlotData* slot = spSlotData_create(name, bone);
      if (!slot) return reader.fail("Out of memory: ", name);
      readColor(slotMap, &slot->r, &slot->g, &slot->b, &slot->a);
      // Only a string value names a setup attachment. Any other type leaves the slot without one.
      if (Json* attachment = Json_getItem(slotMap, "attachment"); attachment && attachment->type == Json_String)
        spSlotData_setAttachmentName(slot, attachment->valueString);
      // Additive blending is off unless the "additive" flag is non-zero.
      slot->additiveBlending = isTrue(slotMap, "additive", 0);
      data->slots[data->slotsCount++] = slot;
    }
  }

  if (Json* skins = Json_getItem(root, "skins")) {
    data->skins = SP_CALLOC(spSkin*, skins->size > 0 ? skins->size : 1);
    if (!data->skins) return reader.fail("Out of memory: ", "skins");
    for (Json* skinMap = skins->child; skinMap; skinMap = skinMap->next) {
      spSkin* skin = spSkin_create(skinMap->name);
      if (!skin) return reader.fail("Out of memory: ", skinMap->name);
      data->skins[data->skinsCount++] = skin;
      // The skin named "default" is also kept as the skeleton's default skin.
      if (skinMap->name && std::strcmp(skinMap->name, "default") == 0) data->defaultSkin = skin;
      for (Json* slotMap = skinMap->child; slotMap; slotMap = slotMap->next) {
        // Slot names under a skin must match slots already read.
        const int32_t slotIndex = spSkeletonData_findSlotIndex(data, slotMap->name);
        if (slotIndex == -1) return reader.fail("Slot not found: ", slotMap->name);
        for (Json* attachmentMap = slotMap->child; attachmentMap; attachmentMap = attachmentMap->next)
          if (!readAttachment(reader, skin, slotIndex, attachmentMap)) return false;
      }
    }
  }
  return true;
}

}  // namespace

spSkeletonJson* spSkeletonJson_createWithLoader(spAttachmentLoader* attachmentLoader) {
  auto* self = SP_NEW(spSkeletonJson);
  if (!self) return nullptr;
  // Scale starts at 1. Callers change it before reading, because every positional value is
  // multiplied by it as it is read.
  self->scale = 1;
  // ownsLoader is not set here, so dispose does not free a loader passed in by the caller.
  self->attachmentLoader = attachmentLoader;
  return self;
}

spSkeletonJson* spSkeletonJson_create(spAtlas* atlas) {
  spAtlasAttachmentLoader* loader = spAtlasAttachmentLoader_create(atlas);
  if (!loader) return nullptr;
  spSkeletonJson* self = spSkeletonJson_createWithLoader(&loader->super);
  if (!self) {
    // The loader made here is disposed again when the reader cannot be created.
    spAttachmentLoader_dispose(&loader->super);
    return nullptr;
  }
  // This reader made its own loader, so dispose frees it.
  self->ownsLoader = 1;
  return self;
}

void spSkeletonJson_dispose(spSkeletonJson* self) {
  if (!self) return;
  // Accepts null. A loader is disposed only when this reader created it.
  if (self->ownsLoader) spAttachmentLoader_dispose(self->attachmentLoader);
  SP_FREE(self->error);
  SP_FREE(self);
}

spSkeletonData* spSkeletonJson_readSkeletonDataFile(spSkeletonJson* self, const char* path) {
  int length = 0;
  // The file text is freed right after parsing, whether or not parsing succeeds.
  char* text = _spUtil_readFile(path, &length);
  if (!text) {
    setError(self, nullptr, "Unable to read skeleton file: ", path);
    return nullptr;
  }
  spSkeletonData* data = spSkeletonJson_readSkeletonData(self, text);
  SP_FREE(text);
  return data;
}

spSkeletonData* spSkeletonJson_readSkeletonData(spSkeletonJson* self, const char* text) {
  // Any error from an earlier read is cleared first, so a stale message cannot outlive a
  // successful read.
  SP_FREE(self->error);
  self->error = nullptr;
  Json* root = Json_create(text);
  if (!root) {
    setError(self, nullptr, "Invalid skeleton JSON: ", Json_getError());
    return nullptr;
  }
  spSkeletonData* data = spSkeletonData_create();
  if (!data) {
    // setError also disposes the parsed root here.
    setError(self, root, "Out of memory: ", "skeleton data");
    return nullptr;
  }
  if (Json* header = Json_getItem(root, "skeleton")) {
    // Header values are optional. Hash and version are stored as copies, and width and height
    // default to 0.
    data->hash = _spCopyString(Json_getString(header, "hash", nullptr));
    data->version = _spCopyString(Json_getString(header, "spine", nullptr));
    data->width = Json_getFloat(header, "width", 0);
    data->height = Json_getFloat(header, "height", 0);
  }

  Reader reader{self, data};
  // Setup errors abort the whole read, and the partly filled data and the JSON tree are both
  // freed.
  if (!readSetup(reader, root)) {
    spSkeletonData_dispose(data);
    Json_dispose(root);
    return nullptr;
  }

  // Events are read before animations, because event timelines look them up by name.
  if (Json* events = Json_getItem(root, "events")) {
    data->events = SP_CALLOC(spEventData*, events->size > 0 ? events->size : 1);
    for (Json* eventMap = data->events ? events->child : nullptr; eventMap; eventMap = eventMap->next) {
      spEventData* event = spEventData_create(eventMap->name);
      // Reading events stops at the first event that cannot be created, and the events already
      // read are kept.
      if (!event) break;
      event->intValue = Json_getInt(eventMap, "int", 0);
      event->floatValue = Json_getFloat(eventMap, "float", 0);
      event->stringValue = _spCopyString(Json_getString(eventMap, "string", nullptr));
      data->events[data->eventsCount++] = event;
    }
  }

  if (Json* animations = Json_getItem(root, "animations")) {
    data->animations = SP_CALLOC(spAnimation*, animations->size > 0 ? animations->size : 1);
    for (Json* animationMap = data->animations ? animations->child : nullptr; animationMap;
         animationMap = animationMap->next) {
      // An animation that fails to read is left out and does not stop the rest. Its error text
      // stays on self even though the data is returned.
      if (spAnimation* animation = readAnimation(reader, animationMap))
        data->animations[data->animationsCount++] = animation;
    }
  }

  // The JSON tree is freed once everything has been read.
  Json_dispose(root);
  return data;
}
