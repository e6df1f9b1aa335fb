#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "editor-support/studio/Armature.h"
#include "editor-support/studio/ArmatureAnimation.h"
#include "editor-support/studio/ArmatureRecords.h"
#include "editor-support/studio/Bone.h"
#include "editor-support/studio/DecorativeDisplay.h"
#include "editor-support/studio/DisplayManager.h"
#include "support/LogCapture.h"

namespace kitestudio {
namespace {

using test::Records;

constexpr float kFrameStep = 1.0f / 60;
constexpr float kQuarterTurn = 1.5707964f;

class ArmatureAnimationTest : public test::ArmatureTestBase {
 protected:
  static float x(Armature* armature, const char* bone = "b") { return armature->getBone(bone)->getWorldInfo()->x; }
  // Steps n frames of 1/60 s and returns the bone's world x after each.
  static std::vector<float> run(Armature* armature, int n, const char* bone = "b") {
    std::vector<float> xs;
    for (int i = 0; i < n; ++i) {
      armature->update(kFrameStep);
      xs.push_back(x(armature, bone));
    }
    return xs;
  }
  static void expectTrace(const std::vector<float>& got, const std::vector<float>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-3f) << "step " << i;
  }
  // "frame:<bone>:<event>" and "<start|complete|loop>:<movement>" in the order delivered.
  void listen(Armature* armature) {
    armature->getAnimation()->setFrameEventCallFunc([this](Bone* bone, const std::string& name, int, int) {
      events.push_back("frame:" + bone->getName() + ":" + name);
    });
    armature->getAnimation()->setMovementEventCallFunc(
        [this](Armature*, MovementEventType type, const std::string& id) {
          static const char* const kinds[] = {"start", "complete", "loop"};
          events.push_back(std::string(kinds[type]) + ":" + id);
        });
  }
  int count(const std::string& event) const { return static_cast<int>(std::count(events.begin(), events.end(), event)); }
  std::vector<std::string> events;
};

// The clock through the armature: a single frame shows at once, a looping
// movement blends over durationTo with a sine progress and then loops, a
// delta above one second is ignored, and a once movement completes and holds.
TEST_F(ArmatureAnimationTest, BlendLoopAndOnce) {
  Records r("Mover");
  r.bone("b", "", {"red.png"});
  r.key(r.movement("stand", 0, 0, false), "b", 0, 50);
  MovementData* loop = r.movement("loop", 11, 4, true, 10);
  r.key(loop, "b", 0, 0);
  r.key(loop, "b", 10, 100);
  MovementData* once = r.movement("once", 11, 0, false, 10);
  r.key(once, "b", 0, 0);
  r.key(once, "b", 10, 100);
  r.add();
  Armature* armature = make("Mover");
  ArmatureAnimation* animation = armature->getAnimation();

  animation->play("stand");
  EXPECT_FLOAT_EQ(x(armature), 50);
  animation->play("loop");
  const float s1 = std::sin(0.25f * kQuarterTurn), s2 = std::sin(0.5f * kQuarterTurn),
              s3 = std::sin(0.75f * kQuarterTurn);
  std::vector<float> xs = run(armature, 2);
  armature->update(1.5f);  // a stalled frame is skipped
  EXPECT_FLOAT_EQ(x(armature), xs.back());
  for (float v : run(armature, 14)) xs.push_back(v);
  expectTrace(xs, {50 - 50 * s1, 50 - 50 * s2, 50 - 50 * s3, 0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 10, 20});
  EXPECT_EQ(animation->getCurrentMovementID(), "loop");

  animation->play("once", 0);
  EXPECT_FLOAT_EQ(x(armature), 0);
  std::vector<float> want;
  for (int i = 1; i <= 12; ++i) want.push_back(std::min(10.0f * i, 100.0f));
  expectTrace(run(armature, 12), want);
  EXPECT_TRUE(animation->isComplete());
  EXPECT_EQ(animation->getCurrentMovementID(), "");
}

// Per-key-frame easing, the hold value, whole turns of tweenRotation, a
// looping track's delay, and display switches (a -1 index hides) at key frames.
TEST_F(ArmatureAnimationTest, KeyFramesDriveThePose) {
  struct Case {
    const char* what;
    int easing;       // of the first key frame
    float rotation;   // tweenRotation of the second
    float delay;      // of the track
    float atFrame5;   // world x, or skew x for the rotation case
  };
  const Case cases[] = {
      {"linear", 0, 0, 0, 50},
      {"quad in", 4, 0, 0, 25},
      {"hold", 10000, 0, 0, 0},
      {"one turn", 0, 1, 0, 3.14159265f},
      {"delay", 0, 0, 0.5f, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Records r("Keys");
    r.bone("b", "", {"red.png"});
    MovementData* move = r.movement("move", 11, 0, c.delay != 0, 10);
    r.key(move, "b", 0, 0)->tweenEasing = c.easing;
    FrameData* last = r.key(move, "b", 10, c.rotation ? 0 : 100);
    last->tweenRotation = c.rotation;
    r.track(move, "b")->delay = c.delay;
    r.add();
    Armature* armature = make("Keys");
    armature->getAnimation()->play("move");
    run(armature, 5);
    const BaseData* info = armature->getBone("b")->getWorldInfo();
    EXPECT_NEAR(c.rotation ? info->skewX : info->x, c.atFrame5, 1e-3f);
    manager->removeArmatureData("Keys");
    manager->removeAnimationData("Keys");
  }

  Records r("Switch");
  r.bone("b", "", {"red.png", "blue.png"});
  MovementData* move = r.movement("move", 11, 0, false, 10);
  r.key(move, "b", 0, 0, 0, 0);
  r.key(move, "b", 3, 30, 0, -1);
  r.key(move, "b", 6, 60, 0, 1);
  r.key(move, "b", 10, 100, 0, 0);
  r.add();
  Armature* armature = make("Switch");
  DisplayManager* displays = armature->getBone("b")->getDisplayManager();
  armature->getAnimation()->play("move");
  std::vector<int> shown{displays->getCurrentDisplayIndex()};
  std::vector<float> xs{x(armature)};
  for (int i = 0; i < 10; ++i) {
    xs.push_back(run(armature, 1).back());
    shown.push_back(displays->getCurrentDisplayIndex());
  }
  EXPECT_EQ(shown, (std::vector<int>{0, 0, 0, -1, -1, -1, 1, 1, 1, 1, 0}));
  // Hidden from frame 3: the pose already holds the next shown key frame.
  EXPECT_NEAR(xs[4], 60, 1e-3f);
  EXPECT_NEAR(xs[7], 70, 1e-3f);
  EXPECT_EQ(armature->getBone("b")->getDisplayRenderNode(), displays->getDecorativeDisplayByIndex(0)->getDisplay());
}

// A goto skips the blend; one outside the movement does nothing; on a
// movement of one frame it stays finite at percent 0.
TEST_F(ArmatureAnimationTest, GotoSkipsTheBlend) {
  Records r("Goto");
  r.bone("b", "", {"red.png"});
  MovementData* loop = r.movement("loop", 11, 10, true, 10);
  r.key(loop, "b", 0, 0);
  r.key(loop, "b", 10, 100);
  MovementData* blink = r.movement("blink", 1, 0, true, 1);
  r.key(blink, "b", 0, 5);
  r.key(blink, "b", 0, 5);
  r.add();
  Armature* armature = make("Goto");
  ArmatureAnimation* animation = armature->getAnimation();
  animation->play("loop");
  run(armature, 2);
  animation->gotoAndPlay(5);
  EXPECT_FLOAT_EQ(x(armature), 50);
  expectTrace(run(armature, 2), {60, 70});
  kite::test::LogCapture log;
  animation->gotoAndPlay(11);
  EXPECT_TRUE(log.contains("outside the movement"));
  EXPECT_FLOAT_EQ(x(armature), 70);
  animation->gotoAndPause(2);
  run(armature, 3);
  EXPECT_FLOAT_EQ(x(armature), 20);

  animation->play("blink");
  animation->gotoAndPlay(0);
  EXPECT_EQ(animation->getCurrentPercent(), 0.0f);
  run(armature, 2);
  EXPECT_TRUE(std::isfinite(x(armature)));
}

// The speed scale reaches every tween and the armatures shown by the bones.
TEST_F(ArmatureAnimationTest, SpeedScaleReachesChildArmatures) {
  Records sword("Sword");
  sword.bone("blade", "", {"red.png"});
  MovementData* swing = sword.movement("swing", 11, 0, true, 10);
  sword.key(swing, "blade", 0, 0);
  sword.key(swing, "blade", 10, 100);
  sword.add();
  Records knight("Knight");
  knight.bone("hand", "", {"@Sword"});
  knight.bone("b", "", {"red.png"});
  MovementData* walk = knight.movement("walk", 11, 0, true, 10);
  knight.key(walk, "hand", 0, 0);
  knight.key(walk, "hand", 10, 0);
  knight.key(walk, "b", 0, 0);
  knight.key(walk, "b", 10, 100);
  knight.add();
  Armature* armature = make("Knight");
  Armature* child = armature->getBone("hand")->getChildArmature();
  ASSERT_NE(child, nullptr);
  child->getAnimation()->play("swing");
  armature->getAnimation()->play("walk");
  run(armature, 2);
  EXPECT_FLOAT_EQ(x(child, "blade"), 20);
  armature->getAnimation()->setSpeedScale(2);
  EXPECT_FLOAT_EQ(child->getAnimation()->getSpeedScale(), 2);
  run(armature, 2);
  EXPECT_NEAR(x(armature), 60, 1e-3f);
  EXPECT_NEAR(x(child, "blade"), 60, 1e-3f);
}

// Frame events come before movement events, in tween-list order; start comes
// at the end of the blend (before play returns without one), complete once,
// loop complete once per pass.
TEST_F(ArmatureAnimationTest, EventsInOrder) {
  Records r("Evt");
  for (const char* bone : {"a", "b", "c"}) r.bone(bone, "", {"red.png"});
  for (const char* name : {"once", "loop"}) {
    MovementData* move = r.movement(name, 11, 0, std::string(name) == "loop", 10);
    for (const char* bone : {"a", "b", "c"}) {
      r.key(move, bone, 0, 0)->eventName = std::string("hit") + bone;
      r.key(move, bone, 10, 100);
    }
  }
  MovementData* blend = r.movement("blend", 11, 3, false, 10);
  r.key(blend, "a", 0, 0);
  r.key(blend, "a", 10, 100);
  r.add();
  Armature* armature = make("Evt");
  listen(armature);
  std::vector<std::string> frames;
  for (auto& entry : armature->getBoneDic()) frames.push_back("frame:" + entry.first + ":hit" + entry.first);

  armature->getAnimation()->play("once");
  std::vector<std::string> want = frames;
  want.push_back("start:once");
  EXPECT_EQ(events, want);
  events.clear();
  run(armature, 15);
  EXPECT_EQ(events, (std::vector<std::string>{"complete:once"}));

  events.clear();
  armature->getAnimation()->play("loop");
  run(armature, 35);
  EXPECT_EQ(count("start:loop"), 1);
  EXPECT_EQ(count("loop:loop"), 3);
  EXPECT_EQ(count("complete:loop"), 0);
  EXPECT_EQ(count(frames[0]), 4);  // the blend's end and each pass after a wrap

  events.clear();
  armature->getAnimation()->play("blend");
  EXPECT_TRUE(events.empty());
  run(armature, 3);
  EXPECT_EQ(events, (std::vector<std::string>{"start:blend"}));
}

// Lists of movements play each once in order; with loop they start over.
TEST_F(ArmatureAnimationTest, MovementLists) {
  Records r("List");
  r.bone("b", "", {"red.png"});
  for (const char* name : {"m1", "m2", "m3"}) {
    MovementData* move = r.movement(name, 3, 0, true, 2);
    r.key(move, "b", 0, 0);
    r.key(move, "b", 2, 10);
  }
  r.add();
  for (bool loop : {false, true}) {
    SCOPED_TRACE(loop);
    Armature* armature = make("List");
    events.clear();
    listen(armature);
    armature->getAnimation()->playWithNames({"m1", "m2", "m3"}, 0, loop);
    run(armature, 11);
    std::vector<std::string> completes;
    for (const std::string& e : events)
      if (e.rfind("complete:", 0) == 0) completes.push_back(e.substr(9));
    if (loop)
      EXPECT_EQ(completes, (std::vector<std::string>{"m1", "m2", "m3", "m1", "m2"}));
    else
      EXPECT_EQ(completes, (std::vector<std::string>{"m1", "m2", "m3"}));
    EXPECT_EQ(count("loop:m1"), 0);
  }
  Armature* armature = make("List");
  armature->getAnimation()->playWithIndexes({2, 0}, 0, false);
  EXPECT_EQ(armature->getAnimation()->getCurrentMovementID(), "m3");
}

// A queued frame event keeps its bone: a listener that builds the armature
// anew frees the bones of the records still queued only after their delivery.
TEST_F(ArmatureAnimationTest, QueuedEventsKeepTheirBones) {
  Records r("Again");
  for (const char* bone : {"a", "b"}) r.bone(bone, "", {"red.png"});
  MovementData* move = r.movement("move", 11, 0, false, 10);
  for (const char* bone : {"a", "b"}) {
    r.key(move, bone, 0, 0)->eventName = "hit";
    r.key(move, bone, 10, 100);
  }
  r.add();
  Armature* armature = make("Again");
  std::vector<std::string> names;
  armature->getAnimation()->setFrameEventCallFunc([&](Bone* bone, const std::string&, int, int) {
    names.push_back(bone->getName());
    if (names.size() == 1) armature->init("Again");
  });
  armature->getAnimation()->play("move");
  EXPECT_EQ(names.size(), 2u);
  EXPECT_NE(names[0], names[1]);
  EXPECT_EQ(armature->getBoneDic().size(), 2);
}

// Playing by an index outside the names, or with no animation data, does
// nothing and logs.
TEST_F(ArmatureAnimationTest, BadPlayIsIgnored) {
  Records r("Idx");
  r.bone("b", "", {"red.png"});
  MovementData* move = r.movement("move", 11, 0, true, 10);
  r.key(move, "b", 0, 0);
  r.key(move, "b", 10, 100);
  r.add();
  Armature* armature = make("Idx");
  ArmatureAnimation* animation = armature->getAnimation();
  animation->playWithIndex(0);
  kite::test::LogCapture log;
  animation->playWithIndex(1);
  animation->playByIndex(-1);
  EXPECT_TRUE(log.contains("no movement at index 1"));
  EXPECT_TRUE(log.contains("no movement at index -1"));
  animation->play("nothing");
  EXPECT_TRUE(log.contains("no movement nothing"));
  EXPECT_EQ(animation->getCurrentMovementID(), "move");
  expectTrace(run(armature, 2), {10, 20});

  ArmatureAnimation* bare = ArmatureAnimation::create(armature);
  log.clear();
  bare->play("move");
  EXPECT_TRUE(log.contains("no animation data"));
  EXPECT_TRUE(bare->isComplete());
}

}  // namespace
}  // namespace kitestudio
