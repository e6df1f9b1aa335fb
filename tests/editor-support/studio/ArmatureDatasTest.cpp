/*
 * Checks the plain data records of the studio armature format through one table of cases, each a
 * lambda run under its own SCOPED_TRACE label. The cases cover default values, colour clamping,
 * FrameData and display copies, BaseData::subtract with and without angle limiting, texture-name
 * derivation, and lookups by name and index in the container records. Records made with create()
 * are autoreleased, so the loop drains the pool after every case. Reference-count checks then
 * count the pool's reference as one of the holders.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "editor-support/studio/ArmatureDatas.h"
#include "support/ClearPool.h"

namespace kitestudio {
namespace {

// One full turn in radians as a float. Limited skew differences and tweenRotation turns are
// compared against it.
constexpr float kTwoPi = 6.2831855f;

// Defaults, copying, pose subtraction and container lookups of the records.
TEST(ArmatureDatasTest, Records) {
  struct Case {
    const char* what;
    std::function<void()> check;
  };
  // Each case stands alone and shares no records with the others, so cases can be reordered or
  // added freely.
  const std::vector<Case> cases = {
      {"a new pose is identity scale with opaque white",
       [] {
         BaseData d;
         EXPECT_EQ(d.x, 0);
         EXPECT_EQ(d.skewY, 0);
         EXPECT_EQ(d.scaleX, 1);
         EXPECT_EQ(d.scaleY, 1);
         EXPECT_FALSE(d.useColorInfo);
         const kite::Color4B c = d.getColor();
         EXPECT_EQ(c.r, 255);
         EXPECT_EQ(c.a, 255);
         FrameData f;
         EXPECT_EQ(f.duration, 1);
         EXPECT_TRUE(f.tweenFrame);
         EXPECT_EQ(f.blendFunc.src, kite::BlendFunc::ALPHA_PREMULTIPLIED.src);
         EXPECT_EQ(f.blendFunc.dst, kite::BlendFunc::ALPHA_PREMULTIPLIED.dst);
         EXPECT_EQ(SpriteDisplayData().displayType, KT_DISPLAY_SPRITE);
         EXPECT_EQ(ArmatureDisplayData().displayType, KT_DISPLAY_ARMATURE);
         EXPECT_EQ(ParticleDisplayData().displayType, KT_DISPLAY_PARTICLE);
         EXPECT_EQ(DisplayData().displayType, KT_DISPLAY_NONE);
         EXPECT_FLOAT_EQ(ArmatureData().dataVersion, 0.1f);
         EXPECT_FLOAT_EQ(TextureData().pivotX, 0.5f);
       }},
      {"colours saturate, stored integers stay as read",
       [] {
         BaseData d;
         // These values lie outside 0–255. getColor clamps r 355 and a 256 to 255 and g -20 to 0,
         // and passes b 128 through. The stored integers keep their raw values.
         d.r = 355;
         d.g = -20;
         d.b = 128;
         d.a = 256;
         const kite::Color4B c = d.getColor();
         EXPECT_EQ(c.r, 255);
         EXPECT_EQ(c.g, 0);
         EXPECT_EQ(c.b, 128);
         EXPECT_EQ(c.a, 255);
         EXPECT_EQ(d.r, 355);
         // setColor writes the four components but leaves useColorInfo false.
         d.setColor(kite::Color4B(1, 2, 3, 4));
         EXPECT_EQ(d.g, 2);
         EXPECT_EQ(d.a, 4);
         EXPECT_FALSE(d.useColorInfo);
       }},
      {"a frame copy owns its easing array and keeps its own index and names",
       [] {
         FrameData from;
         from.x = 3;
         from.duration = 7;
         from.displayIndex = -1;
         from.tweenEasing = 2;
         from.tweenFrame = false;
         from.frameIndex = 9;
         from.eventName = "hit";
         from.easingParamCount = 3;
         from.easingParams = new float[3]{0.1f, 0.2f, 0.3f};
         FrameData to;
         to.frameIndex = 4;
         to.soundName = "step";
         to.easingParamCount = 1;
         to.easingParams = new float[1]{9};
         // The copy takes the pose, duration, displayIndex, easing, tweenFrame and a separate
         // three-value easing array. The receiver keeps its frameIndex 4 and soundName "step", and
         // the source's eventName "hit" is not taken over.
         to.copy(&from);
         EXPECT_EQ(to.x, 3);
         EXPECT_EQ(to.duration, 7);
         EXPECT_EQ(to.displayIndex, -1);
         EXPECT_EQ(to.tweenEasing, 2);
         EXPECT_FALSE(to.tweenFrame);
         ASSERT_EQ(to.easingParamCount, 3);
         ASSERT_NE(to.easingParams, from.easingParams);
         EXPECT_FLOAT_EQ(to.easingParams[2], 0.3f);
         EXPECT_EQ(to.frameIndex, 4);
         EXPECT_EQ(to.eventName, "");
         EXPECT_EQ(to.soundName, "step");
         // From a plain pose only the pose and colour change.
         BaseData pose;
         pose.y = 5;
         pose.a = 10;
         // A BaseData source has no frame fields, so duration 7 and the three easing parameters
         // stay while y and a change.
         to.copy(&pose);
         EXPECT_EQ(to.y, 5);
         EXPECT_EQ(to.a, 10);
         EXPECT_EQ(to.duration, 7);
         EXPECT_EQ(to.easingParamCount, 3);
         // From a frame without parameters the array goes.
         FrameData plain;
         // A source with no easing parameters leaves the receiver with a count of 0 and a null
         // array.
         to.copy(&plain);
         EXPECT_EQ(to.easingParamCount, 0);
         EXPECT_EQ(to.easingParams, nullptr);
       }},
      {"a sprite display copies its skin only from another sprite display",
       [] {
         SpriteDisplayData from;
         from.displayName = "arm.png";
         from.skinData.x = 12;
         SpriteDisplayData to;
         to.copy(&from);
         EXPECT_EQ(to.displayName, "arm.png");
         EXPECT_EQ(to.skinData.x, 12);
         ArmatureDisplayData nested;
         nested.displayName = "horse";
         // The displayType follows the armature source, but skinData.x stays 12 because the source
         // is not a sprite display.
         to.copy(&nested);
         EXPECT_EQ(to.displayType, KT_DISPLAY_ARMATURE);
         EXPECT_EQ(to.skinData.x, 12);
       }},
      {"subtract without colour gives zero colour; a coloured receiver keeps the flag",
       [] {
         BaseData from, to, diff;
         from.x = 1;
         to.x = 4;
         to.scaleY = 3;
         // The result is to minus from, so x = 4 - 1 = 3 and scaleY = 3 - 1 = 2. With no colour on
         // either side the colour fields come out 0.
         diff.subtract(&from, &to, false);
         EXPECT_EQ(diff.x, 3);
         EXPECT_EQ(diff.scaleY, 2);
         EXPECT_EQ(diff.a, 0);
         EXPECT_EQ(diff.r, 0);
         EXPECT_FALSE(diff.useColorInfo);
         BaseData coloured;
         coloured.useColorInfo = true;
         to.r = 100;
         // With a coloured receiver, colours subtract too: r = 100 - 255 = -155 and a = 255 - 255
         // = 0.
         coloured.subtract(&from, &to, false);
         EXPECT_TRUE(coloured.useColorInfo);
         EXPECT_EQ(coloured.r, -155);
         EXPECT_EQ(coloured.a, 0);
       }},
      {"subtract with limit takes the short way round",
       [] {
         BaseData from, to, diff;
         from.skewX = 3.0f;
         to.skewX = -3.0f;
         from.skewY = -3.0f;
         to.skewY = 3.0f;
         // The raw skewX difference is -6, which is shorter the other way round. Limiting adds 2π,
         // giving about 0.283, and turns skewY's +6 into about -0.283. Without limiting, -6 stays.
         diff.subtract(&from, &to, true);
         EXPECT_NEAR(diff.skewX, -6.0f + kTwoPi, 1e-5);
         EXPECT_NEAR(diff.skewY, 6.0f - kTwoPi, 1e-5);
         diff.subtract(&from, &to, false);
         EXPECT_FLOAT_EQ(diff.skewX, -6.0f);
       }},
      {"tweenRotation of the target adds whole turns after limiting",
       [] {
         BaseData from, to, diff;
         to.tweenRotation = 1;
         to.skewX = 0.5f;
         diff.zOrder = 5;
         // After limiting, one tweenRotation turn gives skewX 0.5 + 2π and skewY 0 - 2π. The
         // receiver's zOrder 5 is left alone and the result's tweenRotation is 0.
         diff.subtract(&from, &to, true);
         EXPECT_NEAR(diff.skewX, 0.5f + kTwoPi, 1e-5);
         EXPECT_NEAR(diff.skewY, -kTwoPi, 1e-5);
         EXPECT_EQ(diff.zOrder, 5);
         EXPECT_EQ(diff.tweenRotation, 0);
       }},
      {"changeDisplayToTexture cuts from the last dot",
       [] {
         EXPECT_EQ(DisplayData::changeDisplayToTexture("hero/arm.png"), "hero/arm");
         EXPECT_EQ(DisplayData::changeDisplayToTexture("a.b.png"), "a.b");
         // The cut ignores path separators, so a dot in a directory name becomes the cut point and
         // "a.b/c" gives "a".
         EXPECT_EQ(DisplayData::changeDisplayToTexture("a.b/c"), "a");
         EXPECT_EQ(DisplayData::changeDisplayToTexture("body"), "body");
       }},
      {"containers look records up by name and index",
       [] {
         // The armature holds the bone, and the bone holds its two displays. Index 1 is the second
         // display added.
         ArmatureData* armature = ArmatureData::create();
         BoneData* bone = BoneData::create();
         bone->name = "arm";
         armature->addBoneData(bone);
         EXPECT_EQ(armature->getBoneData("arm"), bone);
         EXPECT_EQ(armature->getBoneData("leg"), nullptr);
         bone->addDisplayData(SpriteDisplayData::create());
         bone->addDisplayData(ArmatureDisplayData::create());
         EXPECT_EQ(bone->getDisplayData(1)->displayType, KT_DISPLAY_ARMATURE);

         MovementData* movement = MovementData::create();
         MovementBoneData* track = MovementBoneData::create();
         track->name = "arm";
         FrameData* frame = FrameData::create();
         track->addFrameData(frame);
         movement->addMovementBoneData(track);
         EXPECT_EQ(movement->getMovementBoneData("arm")->getFrameData(0), frame);
         EXPECT_EQ(movement->getMovementBoneData("leg"), nullptr);

         TextureData* texture = TextureData::create();
         ContourData* contour = ContourData::create();
         kite::Vec2 v(1, 2);
         contour->addVertex(v);
         texture->addContourData(contour);
         EXPECT_EQ(texture->getContourData(0)->vertexList.size(), 1u);
         // A movement lookup on an animation with no movements gives null rather than failing.
         EXPECT_EQ(AnimationData::create()->getMovement("run"), nullptr);
       }},
      {"two movements of one name: the second is kept, the name listed twice",
       [] {
         AnimationData* animation = AnimationData::create();
         MovementData* first = MovementData::create();
         first->name = "run";
         MovementData* second = MovementData::create();
         second->name = "run";
         // Retained so it outlives its replacement in the movement map and its count can be read
         // afterwards.
         first->retain();
         animation->addMovement(first);
         animation->addMovement(second);
         EXPECT_EQ(animation->getMovement("run"), second);
         EXPECT_EQ(animation->getMovementCount(), 1);
         // The map keeps one entry per name, while movementNames records every add, duplicates
         // included.
         EXPECT_EQ(animation->movementNames, (std::vector<std::string>{"run", "run"}));
         // The replaced movement was released by the map: only our reference is left.
         EXPECT_EQ(first->getReferenceCount(), 2u);  // ours and the pool's
         first->release();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.check();
    // Drains the autoreleased records of this case so the next case starts with an empty pool.
    kite::test::clearPool();
  }
}

}  // namespace
}  // namespace kitestudio
