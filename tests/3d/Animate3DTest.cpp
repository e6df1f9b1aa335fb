#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "3d/Animate3D.h"
#include "3d/Animation3D.h"
#include "3d/Bundle3DData.h"
#include "3d/Skeleton3D.h"
#include "3d/Sprite3D.h"
#include "actions/ActionInterval.h"
#include "app/Director.h"
#include "foundation/EventCustom.h"
#include "foundation/EventDispatcher.h"
#include "foundation/EventListenerCustom.h"
#include "nodes/ActionManager.h"
#include "nodes/RenderFixture.h"
#include "renderer/Configuration.h"
#include "support/ImageFixtures.h"
#include "support/ModelWriter.h"
#include "support/TempDir.h"

namespace kite {
namespace {

const float kHalfPi = float(M_PI) / 2;

Quaternion animate3DAboutZ(float angle) { return Quaternion(Vec3(0, 0, 1), angle); }

// Root bone z rotation from `from` to `to` over the keys 0 and 1; the
// "flag" curve moves x from 0 to 2 (no bone has that name).
test::ModelAnimation animate3DTurn(const std::string& id, float from, float to) {
  test::ModelAnimation animation;
  animation.id = id;
  animation.length = 2;
  test::ModelKey k0, k1;
  k0.hasTranslation = k0.hasScale = k1.hasTranslation = k1.hasScale = false;
  k0.rotation = animate3DAboutZ(from);
  k1.time = 1;
  k1.rotation = animate3DAboutZ(to);
  test::ModelKey f0, f1;
  f0.hasRotation = f0.hasScale = f1.hasRotation = f1.hasScale = false;
  f1.time = 1;
  f1.translation = Vec3(2, 0, 0);
  animation.bones = {{"root", {k0, k1}}, {"flag", {f0, f1}}};
  return animation;
}

class Animate3DTest : public test::FrameTest {
 protected:
  void SetUp() override {
    test::FrameTest::SetUp();
    if (IsSkipped()) return;
    test::Bytes rows;
    for (int i = 0; i < 4; ++i) rows.insert(rows.end(), {255, 0, 0});
    const test::Bytes png = test::encodePng(2, 2, 2, 8, rows);
    dir.write("red.png", std::string(png.begin(), png.end()));
    test::Model model = test::stripModel("red.png");
    model.animations = {animate3DTurn("bend", 0, kHalfPi), animate3DTurn("back", 0, -kHalfPi)};
    const test::Bytes bytes = test::writeK3b(model, 0, 9);
    path = dir.write("strip.k3b", std::string(bytes.begin(), bytes.end()));
    bend = Animation3D::create(path, "bend");
    back = Animation3D::create(path, "back");
    ASSERT_NE(bend, nullptr);
    ASSERT_NE(back, nullptr);
  }
  void TearDown() override {
    Animate3D::setTransitionTime(0.1f);
    test::FrameTest::TearDown();
  }
  // A strip sprite in the running scene, with a child "flag".
  Sprite3D* runningStrip() {
    Sprite3D* sprite = Sprite3D::create(path);
    auto* flag = Node::create();
    flag->setName("flag");
    sprite->addChild(flag);
    drawFrame(sprite);
    return sprite;
  }
  static void steps(int count, float dt) {
    for (int i = 0; i < count; ++i) Director::getInstance()->getActionManager()->update(dt);
  }
  // The root bone's z angle after posing, from its world matrix.
  static float rootAngle(Sprite3D* sprite) {
    sprite->getSkeleton()->updateBoneMatrix();
    const Mat4& m = sprite->getSkeleton()->getBoneByName("root")->getWorldMat();
    return std::atan2(m.m[1], m.m[0]);
  }
  static float flagX(Sprite3D* sprite) {
    return sprite->getChildByName("flag")->getNodeToParentTransform().m[12];
  }

  test::TempDir dir;
  std::string path;
  Animation3D* bend = nullptr;
  Animation3D* back = nullptr;
};

// Bone and node poses at chosen progress values, per quality.
TEST_F(Animate3DTest, PosesBonesAndNodesPerQuality) {
  Sprite3D* sprite = runningStrip();
  EXPECT_EQ(Animate3D::create(bend)->getQuality(), Animate3DQuality::QUALITY_LOW);
  struct Case {
    Animate3DQuality quality;
    float t;
    float angle;  // degrees
    float flag;
  } cases[] = {
      {Animate3DQuality::QUALITY_HIGH, 0.25f, 22.5f, 0.5f}, {Animate3DQuality::QUALITY_HIGH, 0.5f, 45, 1},
      {Animate3DQuality::QUALITY_HIGH, 1, 90, 2},           {Animate3DQuality::QUALITY_LOW, 0.5f, 0, 0},
      {Animate3DQuality::QUALITY_LOW, 0.75f, 90, 2},
  };
  for (const Case& c : cases) {
    Animate3D* action = Animate3D::create(bend);
    action->setQuality(c.quality);
    action->startWithTarget(sprite);
    action->update(c.t);
    EXPECT_NEAR(rootAngle(sprite) * 180 / float(M_PI), c.angle, 1e-3) << c.t;
    EXPECT_NEAR(flagX(sprite), c.flag, 1e-4) << c.t;
    // The tip keeps its rest offset on the turned root.
    const Mat4& tip = sprite->getSkeleton()->getBoneByName("tip")->getWorldMat();
    EXPECT_NEAR(tip.m[12], -std::sin(c.angle * float(M_PI) / 180), 1e-4);
    EXPECT_NEAR(tip.m[13], std::cos(c.angle * float(M_PI) / 180), 1e-4);
    action->stop();
  }
}

// Windows, frame ranges and speeds: durations and the curve time they play.
TEST_F(Animate3DTest, WindowsFramesAndSpeeds) {
  Sprite3D* sprite = runningStrip();
  Animation3DData flat;
  flat.rotationKeys["root"] = {{0, animate3DAboutZ(0)}, {1, animate3DAboutZ(kHalfPi)}};
  auto* still = new Animation3D();  // length 0
  still->init(flat);
  struct Case {
    const char* what;
    Animate3D* action;
    float duration;
    float angleAt0, angleAt1;  // degrees at progress 0 and 1
  } cases[] = {
      {"whole", Animate3D::create(bend), 2, 0, 90},
      {"window past the end", Animate3D::create(bend, 1.5f, 2), 0.5f, 67.5f, 90},
      {"frames 10 to 40", Animate3D::createWithFrames(bend, 10, 40, 30), 1, 15, 60},
      {"window from the end", Animate3D::create(bend, 2.5f, 1), FLT_EPSILON, 90, 90},
      {"no length plays whole", Animate3D::create(still, 0.5f, 1), FLT_EPSILON, 0, 90},
      {"reverse", Animate3D::create(bend)->reverse(), 2, 90, 0},
  };
  for (const Case& c : cases) {
    ASSERT_NE(c.action, nullptr) << c.what;
    c.action->setQuality(Animate3DQuality::QUALITY_HIGH);
    EXPECT_FLOAT_EQ(c.action->getDuration(), c.duration) << c.what;
    c.action->startWithTarget(sprite);
    c.action->update(0);
    EXPECT_NEAR(rootAngle(sprite) * 180 / float(M_PI), c.angleAt0, 1e-3) << c.what;
    c.action->update(1);
    EXPECT_NEAR(rootAngle(sprite) * 180 / float(M_PI), c.angleAt1, 1e-3) << c.what;
    c.action->stop();
  }
  still->release();
  EXPECT_FLOAT_EQ(Animate3D::createWithFrames(bend, 10, 40, 30)->getFrameRate(), 30);
  for (float rate : {0.0f, -30.0f, std::numeric_limits<float>::quiet_NaN(), INFINITY})
    EXPECT_EQ(Animate3D::createWithFrames(bend, 0, 10, rate), nullptr) << rate;
  // Frames at the two ends of int: the count is counted without overflow.
  Animate3D* wide = Animate3D::createWithFrames(bend, INT_MIN, INT_MAX, 1);
  ASSERT_NE(wide, nullptr);
  EXPECT_TRUE(std::isfinite(wide->getDuration()) && wide->getDuration() > 0);

  Animate3D* action = Animate3D::create(bend);
  action->setSpeed(-1);
  EXPECT_FLOAT_EQ(action->getSpeed(), -1);
  EXPECT_FLOAT_EQ(action->getDuration(), 2);
  action->setSpeed(4);
  EXPECT_FLOAT_EQ(action->getDuration(), 0.5f);
  action->setSpeed(0);
  EXPECT_TRUE(std::isinf(action->getDuration()));
  action->setWeight(-0.5f);
  EXPECT_FLOAT_EQ(action->getWeight(), 0.5f);
  Animate3D* copy = action->clone();
  EXPECT_TRUE(std::isinf(copy->getDuration()));
  EXPECT_FLOAT_EQ(copy->getWeight(), 0.5f);
}

// On a plain node the curves drive the node of that name in its subtree,
// the target itself first; a repeat's restart keeps bindings and maps.
TEST_F(Animate3DTest, NodeTargetsAndRepeatRestarts) {
  auto* holder = Node::create();
  holder->setName("flag");
  auto* root = Node::create();
  root->setName("root");
  auto* inner = Node::create();
  inner->addChild(root);
  holder->addChild(inner);
  drawFrame(holder);
  Animate3D* action = Animate3D::create(bend);
  action->setQuality(Animate3DQuality::QUALITY_HIGH);
  holder->runAction(RepeatForever::create(action));
  steps(1, 0);
  steps(1, 1);  // half way
  EXPECT_NEAR(holder->getNodeToParentTransform().m[12] - holder->getPosition().x, 1, 1e-4);
  const Mat4& turned = root->getNodeToParentTransform();
  EXPECT_NEAR(std::atan2(turned.m[1], turned.m[0]), kHalfPi / 2, 1e-4);
  EXPECT_EQ(Animate3D::getRunning(holder), action);
  steps(1, 1.5f);  // past the end: restarted, 0.5 s in
  EXPECT_EQ(Animate3D::getRunning(holder), action);
  EXPECT_EQ(Animate3D::getFadingIn(holder), nullptr);
  EXPECT_FLOAT_EQ(action->getWeight(), 1);
  EXPECT_NEAR(std::atan2(root->getNodeToParentTransform().m[1], root->getNodeToParentTransform().m[0]),
              kHalfPi / 4, 1e-3);
}

// A second action fades in frame by frame while the first fades out and
// leaves its target; the manager is the only owner of both.
TEST_F(Animate3DTest, CrossFadesOverTheTransitionTime) {
  Sprite3D* sprite = runningStrip();
  Animate3D::setTransitionTime(-1);
  EXPECT_FLOAT_EQ(Animate3D::getTransitionTime(), 0.1f);
  Animate3D* first = Animate3D::create(bend);
  sprite->runAction(first);
  steps(3, 1.0f / 32);
  Animate3D* second = Animate3D::create(back);
  sprite->runAction(second);
  EXPECT_EQ(Animate3D::getRunning(sprite), first);
  EXPECT_EQ(Animate3D::getFadingIn(sprite), second);
  EXPECT_EQ(Animate3D::getFadingOut(sprite), first);
  // The fade-out counts from the first update after the start, the fade-in
  // from its second: the first action leaves on the fifth frame.
  const struct {
    float second, first;
  } frames[] = {{0, 1}, {0, 0.6875f}, {0.3125f, 0.375f}, {0.625f, 0.0625f}};
  for (const auto& f : frames) {
    steps(1, 1.0f / 32);
    EXPECT_NEAR(second->getWeight(), f.second, 1e-4);
    EXPECT_NEAR(first->getWeight(), f.first, 1e-4);
  }
  steps(1, 1.0f / 32);
  EXPECT_NEAR(second->getWeight(), 0.9375f, 1e-4);
  EXPECT_EQ(sprite->getNumberOfRunningActions(), 1);
  EXPECT_EQ(Animate3D::getFadingOut(sprite), nullptr);
  steps(1, 1.0f / 32);
  EXPECT_FLOAT_EQ(second->getWeight(), 1);
  EXPECT_EQ(Animate3D::getRunning(sprite), second);
  EXPECT_EQ(Animate3D::getFadingIn(sprite), nullptr);

  // Without a transition both run at full weight.
  Animate3D::setTransitionTime(0);
  Animate3D* third = Animate3D::create(bend);
  sprite->runAction(third);
  steps(2, 1.0f / 32);
  EXPECT_EQ(Animate3D::getRunning(sprite), third);
  EXPECT_FLOAT_EQ(third->getWeight(), 1);
  EXPECT_FLOAT_EQ(second->getWeight(), 1);
  EXPECT_EQ(sprite->getNumberOfRunningActions(), 2);
}

// Quality none poses nothing while the fade advances; an action faded out
// inside a repeat stays inert through its restarts.
TEST_F(Animate3DTest, SilentAndInertActions) {
  Sprite3D* sprite = runningStrip();
  Animate3D* first = Animate3D::create(bend);
  first->setQuality(Animate3DQuality::QUALITY_HIGH);
  sprite->runAction(RepeatForever::create(first));
  steps(2, 0.5f);
  EXPECT_NEAR(rootAngle(sprite), kHalfPi / 4, 1e-4);
  Animate3D* second = Animate3D::create(back);
  second->setQuality(Animate3DQuality::QUALITY_NONE);
  sprite->runAction(second);
  steps(2, 0.05f);
  EXPECT_NEAR(first->getWeight(), 0.5f, 1e-4);
  const float flag = flagX(sprite);
  steps(1, 0.05f);  // the first fades out, held by the repeat; the second poses nothing
  EXPECT_NEAR(second->getWeight(), 0.5f, 1e-4);
  EXPECT_FLOAT_EQ(flagX(sprite), flag);
  EXPECT_EQ(Animate3D::getFadingOut(sprite), nullptr);
  steps(2, 0.05f);
  EXPECT_EQ(Animate3D::getRunning(sprite), second);
  EXPECT_EQ(sprite->getNumberOfRunningActions(), 2);
  steps(1, 1.5f);  // the repeat restarts the first
  EXPECT_FLOAT_EQ(first->getWeight(), 0);
  EXPECT_EQ(Animate3D::getRunning(sprite), second);
  EXPECT_EQ(Animate3D::getFadingIn(sprite), nullptr);
  EXPECT_EQ(Animate3D::getFadingOut(sprite), nullptr);
  EXPECT_FLOAT_EQ(flagX(sprite), flag);
}

// A bare action (a script's kt.Animate3D:new(): no animation) run on a
// sprite or a plain node binds no curves and moves nothing.
TEST_F(Animate3DTest, BareActionRunsOnTargets) {
  struct Bare : Animate3D {};
  Sprite3D* sprite = runningStrip();
  const float flag = flagX(sprite);
  Node* plain = Node::create();
  for (Node* target : {static_cast<Node*>(sprite), plain}) {
    auto* bare = new Bare();
    target->runAction(bare);
    bare->release();
  }
  steps(2, 0.1f);
  EXPECT_FLOAT_EQ(flagX(sprite), flag);
  plain->stopAllActions();  // the manager lets go of the plain node
}

// Registered frames fire in the half-open interval of each update, in the
// direction of play, with target, frame and user info.
TEST_F(Animate3DTest, KeyFrameNotifications) {
  Sprite3D* sprite = runningStrip();
  std::vector<int> seen;
  auto* listener = EventListenerCustom::create(Animate3D::kDisplayedNotification, [&](EventCustom* event) {
    auto* info = static_cast<Animate3DDisplayedEventInfo*>(event->getUserData());
    EXPECT_EQ(info->target, sprite);
    EXPECT_EQ(info->userInfo->at("frame").asInt(), info->frame);
    seen.push_back(info->frame);
  });
  EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
  dispatcher->addEventListenerWithFixedPriority(listener, 1);
  struct Case {
    float speed;
    Animate3DQuality quality;
    std::vector<float> times;
    std::vector<int> want;
  } cases[] = {
      {1, Animate3DQuality::QUALITY_LOW, {0, 0.25f, 0.5f, 1}, {0, 10, 30}},
      {-1, Animate3DQuality::QUALITY_LOW, {0, 0.5f, 1}, {30, 10, 0}},
      {1, Animate3DQuality::QUALITY_NONE, {0, 0.5f, 1}, {}},
  };
  for (const Case& c : cases) {
    Animate3D* action = Animate3D::create(bend);  // 2 s at 30 frames a second: frames 0 to 60
    for (int frame : {0, 10, 30, 60}) action->setKeyFrameUserInfo(frame, ValueMap{{"frame", Value(frame)}});
    action->setSpeed(c.speed);
    action->setQuality(c.quality);
    action->startWithTarget(sprite);
    seen.clear();
    for (float t : c.times) action->update(t);
    EXPECT_EQ(seen, c.want) << c.speed;
    action->stop();
  }
  dispatcher->removeEventListener(listener);
}

// The strip drawn at two times: its tip turns from above the root to its left.
TEST_F(Animate3DTest, DrawsThePosedStrip) {
  Sprite3D* sprite = Sprite3D::create(path);
  sprite->setPosition3D(Vec3(32, 20, 0));
  sprite->setScale(8);
  drawFrame(sprite);
  Animate3D* action = Animate3D::create(bend);
  action->retain();
  action->setQuality(Animate3DQuality::QUALITY_HIGH);
  action->startWithTarget(sprite);
  struct Case {
    float t;
    int x, y;  // a pixel of the tip
    int ox, oy;  // the tip's pixel of the other time
  } cases[] = {{0, 32, 33, 19, 20}, {1, 19, 20, 32, 33}};
  for (const Case& c : cases) {
    action->update(c.t);
    nextFrame();
    EXPECT_TRUE(pixelIs(c.x, c.y, test::Pixel{255, 0, 0, 255})) << c.t;
    EXPECT_FALSE(pixelIs(c.ox, c.oy, test::Pixel{255, 0, 0, 255})) << c.t;
  }
  action->stop();
  action->release();
}

}  // namespace
}  // namespace kite
