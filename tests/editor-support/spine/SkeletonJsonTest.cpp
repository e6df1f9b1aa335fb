/*
 * Checks that spine skeleton JSON reads into skeleton data: the hero fixture field by field, the
 * scale factor, attachment defaults, colour parsing, draw-order and deform keys, and the exact
 * error texts. A setup error makes readSkeleton return no data, with the error set. A fault inside
 * one animation drops only that animation and leaves its message in the error. errorOf and
 * withAnimation build small documents over a one-region atlas, so each case varies a single part.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "SpineTestSupport.h"

using namespace spine::test;

namespace {

// The hand-written hero skeleton: header, bones, IK, slots, skins, events, animations.
TEST(SpineSkeletonJson, ReadsHero) {
  AtlasPtr atlas = heroAtlas();
  ASSERT_NE(atlas, nullptr);
  std::string error;
  // The error text stays empty when the whole file is read.
  DataPtr data = readSkeleton(atlas.get(), fixtureText("hero.json"), &error);
  ASSERT_NE(data, nullptr) << error;
  EXPECT_EQ(error, "");
  EXPECT_STREQ(data->version, "2.1.27");
  EXPECT_STREQ(data->hash, "h1");
  EXPECT_EQ(data->width, 40);

  ASSERT_EQ(data->bonesCount, 5);
  EXPECT_EQ(data->bones[3]->parent, data->bones[2]);
  // Bone lookup by name is case-sensitive here, unlike JSON member lookup.
  EXPECT_EQ(spSkeletonData_findBone(data.get(), "Root"), nullptr);
  EXPECT_EQ(spSkeletonData_findBoneIndex(data.get(), "lower"), 3);

  ASSERT_EQ(data->ikConstraintsCount, 1);
  EXPECT_EQ(data->ikConstraints[0]->bendDirection, -1);
  EXPECT_EQ(data->ikConstraints[0]->bonesCount, 2);

  ASSERT_EQ(data->slotsCount, 4);
  spSlotData* front = data->slots[2];
  EXPECT_FLOAT_EQ(front->r, 1);
  EXPECT_FLOAT_EQ(front->g, 0);
  // An alpha of 128 in the slot colour gives 128/255.
  EXPECT_FLOAT_EQ(front->a, 128 / 255.0f);
  EXPECT_TRUE(data->slots[1]->additiveBlending);
  EXPECT_STREQ(data->slots[3]->attachmentName, "box");

  ASSERT_EQ(data->skinsCount, 2);
  // defaultSkin is also entry 0 of skins.
  EXPECT_EQ(data->defaultSkin, data->skins[0]);
  spAttachment* body = spSkin_getAttachment(data->defaultSkin, 2, "body");
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->type, SP_ATTACHMENT_REGION);
  spAttachment* red = spSkin_getAttachment(spSkeletonData_findSkin(data.get(), "red"), 2, "body");
  ASSERT_NE(red, nullptr);
  // In skin red, key body maps to an attachment named redbody with path glow, so key, name and
  // path can all differ.
  EXPECT_STREQ(red->name, "redbody");
  EXPECT_STREQ(reinterpret_cast<spRegionAttachment*>(red)->path, "glow");

  spEventData* step = spSkeletonData_findEvent(data.get(), "step");
  ASSERT_NE(step, nullptr);
  EXPECT_EQ(step->intValue, 3);
  EXPECT_STREQ(step->stringValue, "left");

  ASSERT_EQ(data->animationsCount, 3);
  spAnimation* walk = spSkeletonData_findAnimation(data.get(), "walk");
  ASSERT_NE(walk, nullptr);
  EXPECT_FLOAT_EQ(walk->duration, 1);
  EXPECT_EQ(walk->timelinesCount, 3);
  EXPECT_FLOAT_EQ(spSkeletonData_findAnimation(data.get(), "fade")->duration, 2);
}

// Scale multiplies lengths and positions only.
TEST(SpineSkeletonJson, ScaleAppliesToLengthsAndPositions) {
  AtlasPtr atlas = heroAtlas();
  // Scale 2, the last argument, doubles positions, lengths and attachment sizes, but not rotation
  // or the header width.
  DataPtr data = readSkeleton(atlas.get(), fixtureText("hero.json"), nullptr, 2);
  ASSERT_NE(data, nullptr);
  EXPECT_FLOAT_EQ(data->bones[1]->y, 20);
  EXPECT_FLOAT_EQ(data->bones[2]->length, 20);
  EXPECT_FLOAT_EQ(data->bones[2]->rotation, 90);
  EXPECT_EQ(data->width, 40);
  auto* back = reinterpret_cast<spRegionAttachment*>(spSkin_getAttachment(data->defaultSkin, 0, "body"));
  EXPECT_FLOAT_EQ(back->x, -16);
  EXPECT_FLOAT_EQ(back->width, 32);
  // -32 equals the scaled x of -16 minus half the scaled width of 32.
  EXPECT_FLOAT_EQ(back->offset[SP_VERTEX_X1], -32);
  auto* translate = reinterpret_cast<spBaseTimeline*>(spSkeletonData_findAnimation(data.get(), "walk")->timelines[1]);
  EXPECT_EQ(translate->super.super.type, SP_TIMELINE_TRANSLATE);
  // Translate frames hold time, x and y for each key, so index 4 is the second key's x, which is 8
  // after scaling.
  EXPECT_FLOAT_EQ(translate->frames[4], 8);
}

// An attachment given only by its key is a region of that name with the default size.
TEST(SpineSkeletonJson, AttachmentDefaults) {
  AtlasPtr atlas = atlasFromText(simpleAtlas({"key"}));
  // attachment 5 is a number, not a string, so the slot gets no attachment name. The region key
  // gets width 64 under scale 2, so its unscaled default is 32. scaleX is read from "SCALEX"
  // despite the letter case, and it is not scaled.
  DataPtr data = readSkeleton(atlas.get(),
                              R"({"bones":[{"name":"root"}],"slots":[{"name":"s","bone":"root","attachment":5}],
                                  "skins":{"default":{"s":{"key":{"SCALEX":3}}}}})",
                              nullptr, 2);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->slots[0]->attachmentName, nullptr);
  auto* region = reinterpret_cast<spRegionAttachment*>(spSkin_getAttachment(data->defaultSkin, 0, "key"));
  ASSERT_NE(region, nullptr);
  EXPECT_STREQ(region->super.name, "key");
  EXPECT_STREQ(region->path, "key");
  EXPECT_FLOAT_EQ(region->width, 64);
  EXPECT_FLOAT_EQ(region->scaleX, 3);
}

// Colour texts: eight hex digits or -1.
TEST(SpineSkeletonJson, ColorComponents) {
  // toColor(text, i) returns component i of eight hex digits over 255: FF gives 1 and 80 gives
  // 128/255.
  EXPECT_FLOAT_EQ(toColor("FF000080", 0), 1);
  EXPECT_FLOAT_EQ(toColor("FF000080", 3), 128 / 255.0f);
  // Text shorter than eight digits makes every component -1.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(toColor("FFF", i), -1);
  EXPECT_EQ(toColor("GG0000FF", 0), -1);
  // Each component is parsed on its own. The bad pair GG fails component 0 only, and FF in
  // component 3 still gives 1. A leading sign does not count as a hex digit.
  EXPECT_FLOAT_EQ(toColor("GG0000FF", 3), 1);
  EXPECT_EQ(toColor("+F0000FF", 0), -1);
}

// Reads text against an atlas holding region r and returns the error text. hasData, when given,
// reports whether data came back.
std::string errorOf(const std::string& text, bool* hasData = nullptr) {
  AtlasPtr atlas = atlasFromText(simpleAtlas({"r"}));
  std::string error;
  DataPtr data = readSkeleton(atlas.get(), text, &error);
  if (hasData) *hasData = data != nullptr;
  return error;
}

// Wraps one animation body as "broken" beside an empty "fine". The document also has bone root,
// slots a and b, region r in a's default skin, and event e, so a case's error can only come from
// the broken animation.
std::string withAnimation(const std::string& animation) {
  return R"({"bones":[{"name":"root"}],"slots":[{"name":"a","bone":"root"},{"name":"b","bone":"root"}],
            "skins":{"default":{"a":{"r":{}}}},"events":{"e":{}},"animations":{"broken":)" +
         animation + R"(,"fine":{}}})";
}

// Setup errors refuse the whole file with the exact text.
TEST(SpineSkeletonJson, SetupErrors) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"{\"bones\": [", "Invalid skeleton JSON: "},
      {"{}", "Missing required key: bones"},
      {R"({"bones":[{"x":1}]})", "Missing required key: name"},
      {R"({"bones":[{"name":"a","parent":"nope"}]})", "Parent bone not found: nope"},
      {R"({"bones":[{"name":"a"}],"ik":[{"name":"k","bones":["x"],"target":"a"}]})", "IK bone not found: x"},
      {R"({"bones":[{"name":"a"}],"ik":[{"name":"k","bones":["a"],"target":"t"}]})", "Target bone not found: t"},
      {R"({"bones":[{"name":"a"}],"ik":[{"name":"k","bones":[],"target":"a"}]})",
       "IK constraint needs one or two bones: k"},
      {R"({"bones":[{"name":"a"}],"ik":[{"name":"k","target":"a"}]})", "Missing required key: bones"},
      {R"({"bones":[{"name":"a"}],"slots":[{"name":"s","bone":"b"}]})", "Slot bone not found: b"},
      {R"({"bones":[{"name":"a"}],"slots":[{"name":"s"}]})", "Missing required key: bone"},
      {R"({"bones":[{"name":"a"}],"slots":[{"name":"s","bone":"a"}],"skins":{"default":{"t":{}}}})",
       "Slot not found: t"},
      {R"({"bones":[{"name":"a"}],"slots":[{"name":"s","bone":"a"}],"skins":{"default":{"s":{"x":{"type":"sprite"}}}}})",
       "Unknown attachment type: sprite"},
      {R"({"bones":[{"name":"a"}],"slots":[{"name":"s","bone":"a"}],"skins":{"default":{"s":{"x":{}}}}})",
       "Region not found: x"},
      {R"({"bones":[{"name":"a"}],"slots":[{"name":"s","bone":"a"}],"skins":{"default":{"s":{"x":{"type":"boundingbox"}}}}})",
       "Missing required key: vertices"},
      {R"({"bones":[{"name":"a"}],"slots":[{"name":"s","bone":"a"}],"skins":{"default":{"s":{"r":{"type":"mesh",
          "vertices":[0,0,1,1],"uvs":[0,0,1,1],"triangles":[0,1,2]}}}}})",
       "Invalid mesh: r"},
      {R"({"bones":[{"name":"a"}],"slots":[{"name":"s","bone":"a"}],"skins":{"default":{"s":{"r":{"type":"skinnedmesh",
          "vertices":[1, 3, 0, 0, 1],"uvs":[0,0],"triangles":[0,0,0]}}}}})",
       "Invalid mesh: r"},
      {R"({"bones":[{"name":"a"}],"slots":[{"name":"s","bone":"a"}],"skins":{"default":{"s":{"r":{"type":"skinnedmesh",
          "vertices":[5, 0, 0, 0, 1],"uvs":[0,0],"triangles":[0,0,0]}}}}})",
       "Invalid mesh: r"},
  };
  // In the mesh case, 2 vertices meet a triangle that uses index 2. The skinned cases name bone
  // index 3 when only one bone exists, or claim 5 influences in a list that holds one.
  for (const Case& c : cases) {
    bool hasData = true;
    const std::string error = errorOf(c.text, &hasData);
    // The JSON syntax error ends with parser details, so that case checks only its prefix. Every
    // other case must match exactly.
    EXPECT_EQ(error.compare(0, std::strlen(c.error), c.error), 0) << c.text << "\n got: " << error;
    if (std::strcmp(c.error, "Invalid skeleton JSON: ") != 0) {
      EXPECT_EQ(error, c.error) << c.text;
    }
    EXPECT_FALSE(hasData) << c.text;
  }
}

// An animation error drops that animation only; the rest is read and the text stays.
TEST(SpineSkeletonJson, AnimationErrors) {
  struct Case {
    const char* animation;
    const char* error;
  } cases[] = {
      {R"({"bones":{"ghost":{}}})", "Bone not found: ghost"},
      {R"({"bones":{"root":{"Rotate":[]}}})", "Invalid timeline type for a bone: Rotate"},
      {R"({"slots":{"ghost":{}}})", "Slot not found: ghost"},
      {R"({"slots":{"a":{"alpha":[]}}})", "Invalid timeline type for a slot: alpha"},
      {R"({"slots":{"a":{"color":[{"time":0}]}}})", "Missing required key: color"},
      {R"({"slots":{"a":{"attachment":[{"time":0}]}}})", "Missing required key: name"},
      {R"({"ffd":{"default":{"a":{"nothing":[{}]}}}})", "Attachment not found: nothing"},
      {R"({"ffd":{"other":{}}})", "Skin not found: other"},
      {R"({"ik":{"ghost":[{}]}})", "IK constraint not found: ghost"},
      {R"({"events":[{"time":0,"name":"nope"}]})", "Event not found: nope"},
      {R"({"events":[{"time":0}]})", "Missing required key: name"},
      {R"({"drawOrder":[{"offsets":[{"slot":"zz","offset":1}]}]})", "Slot not found: zz"},
      {R"({"drawOrder":[{"offsets":[{"slot":"b","offset":0},{"slot":"a","offset":1}]}]})",
       "Draw order offset out of order: a"},
      {R"({"drawOrder":[{"offsets":[{"slot":"a","offset":5}]}]})", "Draw order offset out of range: a"},
      {R"({"drawOrder":[{"offsets":[{"slot":"a","offset":-1}]}]})", "Draw order offset out of range: a"},
      {R"({"drawOrder":[{"offsets":[{"slot":"a","offset":1},{"slot":"b","offset":0}]}]})",
       "Draw order offset out of range: b"},
  };
  // Data still comes back for each case, only "fine" remains, and error holds the broken
  // animation's message. Timeline names such as "Rotate" are case-sensitive. Draw-order offsets
  // must come in slot order and land on a free place from 0 to 1. When a moves by +1 to place 1, b
  // at +0 also wants place 1 and is reported out of range.
  for (const Case& c : cases) {
    AtlasPtr atlas = atlasFromText(simpleAtlas({"r"}));
    std::string error;
    DataPtr data = readSkeleton(atlas.get(), withAnimation(c.animation), &error);
    ASSERT_NE(data, nullptr) << c.animation;
    EXPECT_EQ(error, c.error) << c.animation;
    ASSERT_EQ(data->animationsCount, 1) << c.animation;
    EXPECT_STREQ(data->animations[0]->name, "fine");
  }
}

// Timelines without keys are skipped, not kept.
TEST(SpineSkeletonJson, EmptyTimelinesSkipped) {
  AtlasPtr atlas = atlasFromText(simpleAtlas({"r"}));
  DataPtr data = readSkeleton(
      atlas.get(),
      withAnimation(R"({"bones":{"root":{"rotate":[],"translate":[]}},"slots":{"a":{"color":[]}},"events":[],
                        "drawOrder":[]})"));
  ASSERT_NE(data, nullptr);
  ASSERT_EQ(data->animationsCount, 2);
  // Every timeline in "broken" here is empty, so none is kept and its duration stays 0, yet both
  // animations are read.
  EXPECT_EQ(data->animations[0]->timelinesCount, 0);
  EXPECT_EQ(data->animations[0]->duration, 0);
}

// Draw-order offsets: b moved up by one over a, b, c gives b, a, c.
TEST(SpineSkeletonJson, DrawOrderOffsets) {
  AtlasPtr atlas = atlasFromText(simpleAtlas({"r"}));
  DataPtr data = readSkeleton(atlas.get(), R"({"bones":[{"name":"root"}],
      "slots":[{"name":"a","bone":"root"},{"name":"b","bone":"root"},{"name":"c","bone":"root"}],
      "animations":{"x":{"drawOrder":[{"time":0,"offsets":[{"slot":"b","offset":-1}]},{"time":1}]}}})");
  ASSERT_NE(data, nullptr);
  auto* timeline = reinterpret_cast<spDrawOrderTimeline*>(data->animations[0]->timelines[0]);
  ASSERT_EQ(timeline->super.type, SP_TIMELINE_DRAWORDER);
  ASSERT_NE(timeline->drawOrders[0], nullptr);
  // b at index 1 moves by -1 to place 0. Unlisted a and c fill the remaining places in order,
  // giving slot indices 1, 0, 2. The second key has no offsets and is stored as null.
  EXPECT_EQ(timeline->drawOrders[0][0], 1);
  EXPECT_EQ(timeline->drawOrders[0][1], 0);
  EXPECT_EQ(timeline->drawOrders[0][2], 2);
  EXPECT_EQ(timeline->drawOrders[1], nullptr);
}

// Deform keys: absolute for meshes (setup vertices without "vertices"), offsets for skinned meshes.
TEST(SpineSkeletonJson, DeformFrames) {
  AtlasPtr atlas = atlasFromText(simpleAtlas({"m", "w"}));
  std::string error;
  DataPtr data = readSkeleton(atlas.get(), R"({"bones":[{"name":"root"}],
      "slots":[{"name":"s","bone":"root"}],
      "skins":{"default":{"s":{
        "m":{"type":"mesh","vertices":[0,0,10,0,0,10],"uvs":[0,0,1,0,0,1],"triangles":[0,1,2]},
        "w":{"type":"skinnedmesh","vertices":[1,0,1,2,1, 1,0,3,4,1, 2,0,5,6,0.5,0,7,8,0.5],
             "uvs":[0,0,1,0,0,1],"triangles":[0,1,2]}}}},
      "animations":{"x":{"ffd":{"default":{"s":{
        "m":[{"time":0},{"time":1,"offset":2,"vertices":[1,1,9,9,9]}],
        "w":[{"time":0}]}}}}}})",
                              &error, 2);
  ASSERT_NE(data, nullptr) << error;
  EXPECT_EQ(error, "");
  spAnimation* animation = data->animations[0];
  ASSERT_EQ(animation->timelinesCount, 2);
  auto* mesh = reinterpret_cast<spFFDTimeline*>(animation->timelines[0]);
  // Scale 2 doubles the mesh setup to 0,0,20,0,0,20, and the first key has no vertices, so it
  // holds that setup. The second key's values, doubled to 2,2,18,18,18, are added from index 2:
  // 20+2, 0+2, 0+18, 20+18 fill the six checked floats.
  ASSERT_EQ(mesh->frameVerticesCount, 6);
  const float setup[6] = {0, 0, 20, 0, 0, 20};
  const float moved[6] = {0, 0, 22, 2, 18, 38};
  for (int i = 0; i < 6; ++i) {
    EXPECT_FLOAT_EQ(mesh->frameVertices[0][i], setup[i]) << i;
    EXPECT_FLOAT_EQ(mesh->frameVertices[1][i], moved[i]) << i;
  }
  auto* skinned = reinterpret_cast<spFFDTimeline*>(animation->timelines[1]);
  // w has 3 vertices with 1, 1 and 2 influences, 4 in all. So each frame holds 8 offsets, and a
  // key without vertices is all zeros.
  ASSERT_EQ(skinned->frameVerticesCount, 8);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(skinned->frameVertices[0][i], 0);
  auto* weighted = reinterpret_cast<spSkinnedMeshAttachment*>(spSkin_getAttachment(data->defaultSkin, 0, "w"));
  // bones lists each vertex's count followed by its bone indices: 3 + 4 = 7. weights holds x, y
  // and weight for each influence: 4 × 3 = 12. weights[0] is x 1 scaled to 2.
  EXPECT_EQ(weighted->bonesCount, 7);
  EXPECT_EQ(weighted->weightsCount, 12);
  EXPECT_FLOAT_EQ(weighted->weights[0], 2);
}

// Error texts are cut at 255 characters.
TEST(SpineSkeletonJson, LongErrorCut) {
  const std::string name(400, 'x');
  // A 400-character parent name would make an error text longer than the 255 characters that are
  // kept.
  const std::string error = errorOf(R"({"bones":[{"name":"a","parent":")" + name + "\"}]}");
  EXPECT_EQ(error.size(), 255u);
  EXPECT_EQ(error.compare(0, 23, "Parent bone not found: "), 0);
}

// A missing skeleton file names its path.
TEST(SpineSkeletonJson, MissingFile) {
  AtlasPtr atlas = atlasFromText(simpleAtlas({"r"}));
  spSkeletonJson* json = spSkeletonJson_create(atlas.get());
  // Reading a file that does not exist returns null data and leaves a message naming the path in
  // json->error.
  EXPECT_EQ(spSkeletonJson_readSkeletonDataFile(json, "/nonexistent/hero.json"), nullptr);
  EXPECT_STREQ(json->error, "Unable to read skeleton file: /nonexistent/hero.json");
  spSkeletonJson_dispose(json);
}

}  // namespace
