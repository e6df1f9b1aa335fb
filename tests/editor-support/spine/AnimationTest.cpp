#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "SpineTestSupport.h"

using namespace spine::test;

namespace {

float fromBits(uint32_t bits) {
  float value;
  std::memcpy(&value, &bits, sizeof(value));
  return value;
}

struct Hero {
  Hero() : atlas(heroAtlas()), data(readSkeleton(atlas.get(), fixtureText("hero.json"))) {
    skeleton.reset(spSkeleton_create(data.get()));
  }
  spAnimation* animation(const char* name) { return spSkeletonData_findAnimation(data.get(), name); }
  AtlasPtr atlas;
  DataPtr data;
  SkeletonPtr skeleton;
};

// Bézier points are the forward differences with the single-precision constants, bit for bit.
TEST(SpineAnimation, BezierConstantsBitExact) {
  spRotateTimeline* timeline = spRotateTimeline_create(2);
  const float cx1 = 0.25f, cy1 = 0.1f, cx2 = 0.75f, cy2 = 0.9f;
  spCurveTimeline_setCurve(&timeline->super, 0, cx1, cy1, cx2, cy2);
  const float k1 = fromBits(0x3E99999A), k2 = fromBits(0x3CF5C290), k3 = fromBits(0x3A83126F),
              k4 = fromBits(0x3D75C290), k5 = fromBits(0x3BC49BA6);
  const float tmp1x = -2 * cx1 + cx2, tmp1y = -2 * cy1 + cy2;
  const float tmp2x = (cx1 - cx2) * 3 + 1, tmp2y = (cy1 - cy2) * 3 + 1;
  float dfx = cx1 * k1 + tmp1x * k2 + tmp2x * k3, dfy = cy1 * k1 + tmp1y * k2 + tmp2y * k3;
  float ddfx = tmp1x * k4 + tmp2x * k5, ddfy = tmp1y * k4 + tmp2y * k5;
  const float dddfx = tmp2x * k5, dddfy = tmp2y * k5;
  float x = dfx, y = dfy;
  const float* curves = timeline->super.curves;
  EXPECT_EQ(curves[0], SP_CURVE_BEZIER);
  for (int i = 0; i < 9; ++i) {
    uint32_t gotX, gotY, wantX, wantY;
    std::memcpy(&gotX, &curves[1 + 2 * i], 4);
    std::memcpy(&gotY, &curves[2 + 2 * i], 4);
    std::memcpy(&wantX, &x, 4);
    std::memcpy(&wantY, &y, 4);
    EXPECT_EQ(gotX, wantX) << i;
    EXPECT_EQ(gotY, wantY) << i;
    dfx += ddfx, dfy += ddfy, ddfx += dddfx, ddfy += dddfy, x += dfx, y += dfy;
  }
  // The straight curve eases like the linear one; stepped holds.
  spCurveTimeline_setCurve(&timeline->super, 0, 0, 0, 1, 1);
  for (float p : {0.05f, 0.3f, 0.5f, 0.95f})
    EXPECT_NEAR(spCurveTimeline_getCurvePercent(&timeline->super, 0, p), p, 1e-5);
  spCurveTimeline_setStepped(&timeline->super, 0);
  EXPECT_EQ(spCurveTimeline_getCurvePercent(&timeline->super, 0, 0.7f), 0);
  // A curve on the last key has nowhere to go.
  spCurveTimeline_setCurve(&timeline->super, 1, 0, 0, 1, 1);
  spTimeline_dispose(&timeline->super.super);
}

// The rotation from 350 to 10 goes the short way through 360; stepped keys hold.
TEST(SpineAnimation, RotateAndTranslate) {
  Hero hero;
  spBone* hip = hero.skeleton->bones[1];
  spAnimation* walk = hero.animation("walk");
  spAnimation_apply(walk, hero.skeleton.get(), -1, 0.5f, 0, nullptr, nullptr);
  EXPECT_NEAR(hip->rotation, 0, 1e-4);
  EXPECT_FLOAT_EQ(hip->x, 0);
  EXPECT_FLOAT_EQ(hip->y, 10);

  spSkeleton_setToSetupPose(hero.skeleton.get());
  spAnimation_apply(walk, hero.skeleton.get(), -1, 0.25f, 0, nullptr, nullptr);
  EXPECT_NEAR(hip->rotation, -5, 1e-4);

  spSkeleton_setToSetupPose(hero.skeleton.get());
  spAnimation_apply(walk, hero.skeleton.get(), -1, 1, 0, nullptr, nullptr);
  EXPECT_FLOAT_EQ(hip->x, 4);
  EXPECT_FLOAT_EQ(hip->y, 12);
  EXPECT_NEAR(hip->rotation, 10, 1e-4);

  // Looped: 2.25 in a one-second animation is 0.25.
  spSkeleton_setToSetupPose(hero.skeleton.get());
  spAnimation_apply(walk, hero.skeleton.get(), -1, 2.25f, 1, nullptr, nullptr);
  EXPECT_NEAR(hip->rotation, -5, 1e-3);

  // Half an alpha moves half way.
  spSkeleton_setToSetupPose(hero.skeleton.get());
  spAnimation_mix(walk, hero.skeleton.get(), -1, 1, 0, nullptr, nullptr, 0.5f);
  EXPECT_FLOAT_EQ(hip->x, 2);
}

struct Fired {
  std::vector<spEvent*> events = std::vector<spEvent*>(16);
  int32_t count = 0;
  void apply(spAnimation* animation, spSkeleton* skeleton, float last, float time, int loop) {
    count = 0;
    spAnimation_apply(animation, skeleton, last, time, loop, events.data(), &count);
  }
};

// Events fire in (last, time], together per key, and again after a loop.
TEST(SpineAnimation, EventsAcrossLoops) {
  Hero hero;
  spAnimation* walk = hero.animation("walk");
  Fired fired;
  fired.apply(walk, hero.skeleton.get(), -1, 0, 1);
  ASSERT_EQ(fired.count, 1);
  EXPECT_STREQ(fired.events[0]->data->name, "step");
  EXPECT_EQ(fired.events[0]->intValue, 3);
  EXPECT_STREQ(fired.events[0]->stringValue, "left");

  fired.apply(walk, hero.skeleton.get(), 0, 0.4f, 1);
  EXPECT_EQ(fired.count, 0);
  fired.apply(walk, hero.skeleton.get(), 0.4f, 0.6f, 1);
  ASSERT_EQ(fired.count, 2);
  EXPECT_EQ(fired.events[0]->intValue, 7);
  EXPECT_STREQ(fired.events[0]->stringValue, "right");
  EXPECT_STREQ(fired.events[1]->data->name, "shout");

  fired.apply(walk, hero.skeleton.get(), 0.9f, 1.1f, 1);
  ASSERT_EQ(fired.count, 1);
  EXPECT_EQ(fired.events[0]->intValue, 3);
  // Times are taken within the loop: 0.4 to 1.6 is 0.4 to 0.6.
  fired.apply(walk, hero.skeleton.get(), 0.4f, 1.6f, 1);
  EXPECT_EQ(fired.count, 2);
}

// Attachment keys fire once, again after a loop; colour, Bézier and draw order.
TEST(SpineAnimation, SlotTimelines) {
  Hero hero;
  spAnimation* fade = hero.animation("fade");
  spSkeleton* skeleton = hero.skeleton.get();
  spSlot* front = skeleton->slots[2];
  spAttachment* body = front->attachment;
  ASSERT_NE(body, nullptr);

  spAnimation_apply(fade, skeleton, -1, 1, 1, nullptr, nullptr);
  EXPECT_EQ(front->attachment, nullptr);
  EXPECT_EQ(skeleton->drawOrder[0], front);
  EXPECT_EQ(skeleton->drawOrder[1], skeleton->slots[0]);
  EXPECT_EQ(skeleton->drawOrder[3], skeleton->slots[3]);
  // Halfway in time is halfway in alpha through the symmetric ease.
  EXPECT_NEAR(front->a, 0.5f, 1e-3);

  spSlot_setAttachment(front, body);
  spAnimation_apply(fade, skeleton, 1.2f, 1.5f, 1, nullptr, nullptr);
  EXPECT_EQ(front->attachment, body);
  spAnimation_apply(fade, skeleton, 1.5f, 0.2f, 1, nullptr, nullptr);
  EXPECT_EQ(front->attachment, body);
  spAnimation_apply(fade, skeleton, 0.5f, 0.2f, 1, nullptr, nullptr);
  EXPECT_EQ(front->attachment, nullptr);

  // At a key's time the value is the key's.
  spAnimation_apply(fade, skeleton, -1, 0, 0, nullptr, nullptr);
  EXPECT_FLOAT_EQ(front->a, 1);
  spAnimation_apply(fade, skeleton, -1, 2, 0, nullptr, nullptr);
  EXPECT_FLOAT_EQ(front->a, 0);
}

// Deform keys: only for the slot's own attachment, the first one at full alpha.
TEST(SpineAnimation, DeformTimeline) {
  AtlasPtr atlas = atlasFromText(simpleAtlas({"m"}));
  DataPtr data = readSkeleton(atlas.get(), R"({"bones":[{"name":"root"}],
      "slots":[{"name":"s","bone":"root","attachment":"m"}],
      "skins":{"default":{"s":{"m":{"type":"mesh","vertices":[0,0,10,0],"uvs":[0,0,1,1],"triangles":[0,1,1]},
                                "n":{"type":"mesh","path":"m","vertices":[0,0],"uvs":[0,0],"triangles":[0,0,0]}}}},
      "animations":{"x":{"ffd":{"default":{"s":{"m":[{"time":0,"vertices":[2,2,2,2]},
                                                    {"time":1,"vertices":[4,4,4,4]}]}}}}}})");
  ASSERT_NE(data, nullptr);
  SkeletonPtr skeleton(spSkeleton_create(data.get()));
  spSlot* slot = skeleton->slots[0];
  spAnimation* animation = data->animations[0];
  spAnimation_mix(animation, skeleton.get(), -1, 0.5f, 0, nullptr, nullptr, 0.5f);
  ASSERT_EQ(slot->attachmentVerticesCount, 4);
  EXPECT_FLOAT_EQ(slot->attachmentVertices[0], 3);
  EXPECT_FLOAT_EQ(slot->attachmentVertices[2], 13);
  spAnimation_mix(animation, skeleton.get(), -1, 1, 0, nullptr, nullptr, 0.5f);
  EXPECT_FLOAT_EQ(slot->attachmentVertices[0], 3.5f);

  spSlot_setAttachment(slot, spSkin_getAttachment(data->defaultSkin, 0, "n"));
  spAnimation_apply(animation, skeleton.get(), -1, 1, 0, nullptr, nullptr);
  EXPECT_EQ(slot->attachmentVerticesCount, 0);
}

// Keys before the first one, and timelines over a skeleton with fewer bones, do nothing.
TEST(SpineAnimation, BoundsOfApply) {
  Hero hero;
  spRotateTimeline* timeline = spRotateTimeline_create(1);
  spRotateTimeline_setFrame(timeline, 0, 1, 90);
  timeline->boneIndex = 1;
  spTimeline_apply(&timeline->super.super, hero.skeleton.get(), -1, 0.5f, nullptr, nullptr, 1);
  EXPECT_EQ(hero.skeleton->bones[1]->rotation, 0);
  spTimeline_apply(&timeline->super.super, hero.skeleton.get(), -1, 2, nullptr, nullptr, 1);
  EXPECT_FLOAT_EQ(hero.skeleton->bones[1]->rotation, 90);
  timeline->boneIndex = 99;
  spTimeline_apply(&timeline->super.super, hero.skeleton.get(), -1, 2, nullptr, nullptr, 1);
  // A huge angle from a file wraps instead of looping for ever.
  timeline->boneIndex = 1;
  spRotateTimeline_setFrame(timeline, 0, 0, 1e30f);
  spTimeline_apply(&timeline->super.super, hero.skeleton.get(), -1, 2, nullptr, nullptr, 1);
  spTimeline_dispose(&timeline->super.super);
}

}  // namespace
