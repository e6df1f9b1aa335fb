#include <gtest/gtest.h>

#include <string>

#include "app/Director.h"
#include "editor-support/studio/Armature.h"
#include "editor-support/studio/ArmatureAnimation.h"
#include "editor-support/studio/ArmatureDataManager.h"
#include "editor-support/studio/ArmatureRecords.h"
#include "editor-support/studio/BatchNode.h"
#include "editor-support/studio/Bone.h"
#include "nodes/RenderFixture.h"
#include "nodes/Sprite.h"
#include "nodes/SpriteFrameCache.h"
#include "renderer/Renderer.h"
#include "renderer/TextureCache.h"
#include "support/ClearPool.h"

namespace kitestudio {
namespace {

using test::Records;

// Frames of 64x64 with armatures built from records; solid frames of 8 and
// 16 points in the frame cache.
class ArmatureRenderTest : public kite::test::FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    if (IsSkipped()) return;
    test::addColourFrame("red.png", {255, 0, 0, 255});
    test::addColourFrame("blue.png", {0, 0, 255, 255});
    test::addColourFrame("red16.png", {255, 0, 0, 255}, 16);
    test::addColourFrame("green16.png", {0, 255, 0, 255}, 16);
    test::addColourFrame("blue16.png", {0, 0, 255, 255}, 16);
  }
  void TearDown() override {
    FrameTest::TearDown();
    ArmatureDataManager::destroyInstance();
    kite::SpriteFrameCache::destroyInstance();
    kite::test::clearPool();
  }
  // One bone showing `frame`, its first key frame at (x, y).
  static void oneBone(const std::string& name, const std::string& frame, float x, float y) {
    Records r(name);
    r.bone("b", "", {frame});
    r.key(r.movement("pose", 0, 0, false), "b", 0, x, y);
    r.add();
  }
  // The next frame with the armature stepped by hand (the scheduler's delta is zero).
  void stepAndDraw(Armature* armature, float dt) {
    armature->update(dt);
    kite::Director::getInstance()->setNextDeltaTimeZero(true);
    nextFrame();
  }
  int red(int x, int y) const { return target->pixel(x, y)[0]; }
};

// The first key frame is what shows; the skin's blend: straight alpha gets
// the non-premultiplied function, premultiplied keeps the armature's, and a
// blend of the armature's or the bone's own is used as it is.
TEST_F(ArmatureRenderTest, FirstKeyFrameAndTheBlendRule) {
  struct Case {
    const char* what;
    kite::test::Pixel texel;
    bool premultiplied;
    const kite::BlendFunc* armatureBlend;
    const kite::BlendFunc* boneBlend;
    int wantRed;
  };
  const Case cases[] = {
      {"straight alpha", {255, 0, 0, 128}, false, nullptr, nullptr, 128},
      {"premultiplied alpha", {128, 0, 0, 128}, true, nullptr, nullptr, 128},
      {"armature blend", {255, 0, 0, 128}, false, &kite::BlendFunc::DISABLE, nullptr, 255},
      {"bone blend", {255, 0, 0, 128}, false, nullptr, &kite::BlendFunc::DISABLE, 255},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = "Blend" + std::to_string(n++);
    test::addColourFrame(name + ".png", c.texel, 8, c.premultiplied);
    oneBone(name, name + ".png", 40, 24);
    Armature* armature = Armature::create(name);
    ASSERT_NE(armature, nullptr);
    if (c.armatureBlend) armature->setBlendFunc(*c.armatureBlend);
    if (c.boneBlend) armature->getBone("b")->setBlendFunc(*c.boneBlend);
    drawFrame(armature);
    EXPECT_NEAR(red(40, 24), c.wantRed, 3);  // the bone's sprite at its first key frame
    EXPECT_EQ(red(20, 24), 0);               // left of it: nothing
  }
}

// A batch node with children armature, sprite, armature gives each armature
// run a group of its own where it stands: each later child covers the one
// before, frame after frame, with no queue made per frame.
TEST_F(ArmatureRenderTest, BatchNodeGroupsEachArmatureRun) {
  oneBone("RedBox", "red16.png", 0, 0);
  oneBone("BlueBox", "blue16.png", 0, 0);
  BatchNode* batch = BatchNode::create();
  Armature* first = Armature::create("RedBox");
  Armature* second = Armature::create("BlueBox");
  kite::Sprite* between = kite::Sprite::createWithSpriteFrameName("green16.png");
  ASSERT_TRUE(batch && first && second && between);
  first->setPosition(20, 32);
  between->setPosition(28, 32);
  second->setPosition(36, 32);
  batch->addChild(first);
  batch->addChild(between);
  batch->addChild(second);
  EXPECT_EQ(first->getBatchNode(), batch);

  drawFrame(batch);
  kite::Renderer* renderer = kite::Director::getInstance()->getRenderer();
  const size_t queues = renderer->getRenderQueueCount();
  for (int frame = 0; frame < 3; ++frame) {
    SCOPED_TRACE(frame);
    EXPECT_TRUE(pixelIs(14, 32, kite::test::kRed));    // the first armature alone
    EXPECT_TRUE(pixelIs(24, 32, kite::test::kGreen));  // the sprite over the first armature
    EXPECT_TRUE(pixelIs(32, 32, kite::test::kBlue));   // the second armature over the sprite
    EXPECT_TRUE(pixelIs(42, 32, kite::test::kBlue));   // the second armature alone
    EXPECT_EQ(renderer->getRenderQueueCount(), queues);
    nextFrame();
  }
  first->retain();
  batch->removeChild(first, true);
  EXPECT_EQ(first->getBatchNode(), nullptr);
  first->release();
}

// A looping walk cycle stepped at 1/60 s: the body goes from x 10 to 50 and
// back over 40 frames, its foot 14 points below it; every 10th frame both
// are where the key frames put them.
TEST_F(ArmatureRenderTest, WalkCycle) {
  Records r("Walk");
  r.bone("body", "", {"red.png"});
  r.bone("foot", "body", {"blue.png"});
  MovementData* walk = r.movement("walk", 41, 0, true, 40);
  r.key(walk, "body", 0, 10, 32);
  r.key(walk, "body", 20, 50, 32);
  r.key(walk, "body", 40, 10, 32);
  r.key(walk, "foot", 0, 0, -14);
  r.key(walk, "foot", 40, 0, -14);
  r.add();
  Armature* armature = Armature::create("Walk");
  ASSERT_NE(armature, nullptr);
  armature->getAnimation()->play("walk");
  kite::Director::getInstance()->setNextDeltaTimeZero(true);
  drawFrame(armature);
  for (int frame = 0; frame <= 60; ++frame) {
    if (frame > 0) stepAndDraw(armature, 1 / 60.0f);
    if (frame % 10) continue;
    SCOPED_TRACE(frame);
    const int t = frame % 40;
    const int x = t <= 20 ? 10 + 2 * t : 50 - 2 * (t - 20);
    EXPECT_TRUE(pixelIs(x, 32, kite::test::kRed));     // the body
    EXPECT_TRUE(pixelIs(x, 18, kite::test::kBlue));    // the foot below it
    EXPECT_TRUE(pixelIs(x + 8, 32, kite::test::kBlack));  // right of the body: nothing
  }
}

}  // namespace
}  // namespace kitestudio
