#include <limits>
#include <vector>

#include "ActionFixture.h"
#include "actions/Animate.h"
#include "app/Director.h"
#include "foundation/EventCustom.h"
#include "foundation/EventDispatcher.h"
#include "foundation/EventListenerCustom.h"
#include "nodes/Animation.h"
#include "nodes/Sprite.h"
#include "nodes/SpriteFrame.h"

namespace kite {
namespace {

class AnimateTest : public test::ActionTest {
 protected:
  void SetUp() override {
    test::ActionTest::SetUp();
    sprite = Sprite::create();
    sprite->retain();
    original = SpriteFrame::createWithTexture(nullptr, Rect(0, 0, 1, 1));
    sprite->setSpriteFrame(original);
  }
  void TearDown() override {
    sprite->release();
    test::ActionTest::TearDown();
  }
  SpriteFrame* frame(int i) {
    while (static_cast<int>(frames.size()) <= i)
      frames.pushBack(SpriteFrame::createWithTexture(nullptr, Rect(float(frames.size()), 0, 1, 1)));
    return frames.at(static_cast<size_t>(i));
  }
  Animation* animation(const std::vector<float>& units, unsigned int loops = 1,
                       const std::vector<ValueMap>& infos = {}) {
    Vector<AnimationFrame*> list;
    for (size_t i = 0; i < units.size(); ++i)
      list.pushBack(AnimationFrame::create(frame(static_cast<int>(i)), units[i],
                                           i < infos.size() ? infos[i] : ValueMap()));
    return Animation::create(list, 0.1f, loops);
  }
  // Index of the sprite's frame among ours, -1 for the original.
  int shown() const {
    for (ssize_t i = 0; i < frames.size(); ++i)
      if (frames.at(i) == sprite->getSpriteFrame()) return static_cast<int>(i);
    return sprite->getSpriteFrame() == original ? -1 : -2;
  }
  // Steps the action by each dt (the first step is the zero-time tick) and
  // records the frame shown after each.
  std::vector<int> play(Animate* action, const std::vector<float>& dts) {
    action->startWithTarget(sprite);
    std::vector<int> seen;
    for (float dt : dts) {
      action->step(dt);
      seen.push_back(shown());
      if (action->isDone()) {
        action->stop();
        break;
      }
    }
    return seen;
  }

  Sprite* sprite = nullptr;
  SpriteFrame* original = nullptr;
  Vector<SpriteFrame*> frames;
};

// Frames follow their split times; longer frames stay longer; loops replay the list.
TEST_F(AnimateTest, FramesAtTheirTimes) {
  struct Case {
    std::vector<float> units;
    unsigned int loops;
    float duration;
    std::vector<float> dts;
    std::vector<int> seen;
  };
  const Case cases[] = {
      {{1, 1, 1, 1}, 1, 0.4f, {0, 0.1f, 0.1f, 0.1f, 0.1f}, {0, 1, 2, 3, 3}},
      {{1, 2, 1}, 1, 0.4f, {0, 0.1f, 0.1f, 0.1f, 0.1f}, {0, 1, 1, 2, 2}},
      {{1, 1, 1, 1}, 2, 0.8f, {0, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f},
       {0, 1, 2, 3, 0, 1, 2, 3, 3}},
      // The last step jumps to the end and shows the rest of the second loop.
      {{1, 1, 1, 1}, 2, 0.8f, {0, 0.45f, 1.0f}, {0, 0, 3}},
  };
  for (const Case& c : cases) {
    Animate* action = Animate::create(animation(c.units, c.loops));
    ASSERT_NE(action, nullptr);
    EXPECT_FLOAT_EQ(action->getDuration(), c.duration);
    EXPECT_EQ(play(action, c.dts), c.seen);
  }
}

// One step past a loop's end skips that loop's remaining frames.
TEST_F(AnimateTest, LongStepSkipsRestOfLoop) {
  Animate* action = Animate::create(animation({1, 1, 1, 1}, 3));
  action->startWithTarget(sprite);
  action->step(0);
  EXPECT_EQ(shown(), 0);
  action->step(0.45f);  // second loop, progress 0.125
  EXPECT_EQ(shown(), 0);
  EXPECT_EQ(action->getCurrentFrameIndex(), 0);
  action->step(0.1f);  // second loop, progress 0.375
  EXPECT_EQ(shown(), 1);
}

// Frames with user info post one event each display, carrying target and info.
TEST_F(AnimateTest, FrameDisplayedNotification) {
  ValueMap info;
  info["tag"] = Value("hit");
  Animate* action = Animate::create(animation({1, 1}, 2, {ValueMap(), info}));
  std::vector<std::pair<Node*, std::string>> events;
  auto* dispatcher = director()->getEventDispatcher();
  const bool wasEnabled = dispatcher->isEnabled();
  dispatcher->setEnabled(true);
  auto* listener = dispatcher->addCustomEventListener(
      "KTAnimationFrameDisplayedNotification", [&](EventCustom* e) {
        auto* data = static_cast<Animate::FrameDisplayedInfo*>(e->getUserData());
        events.emplace_back(data->target, data->userInfo->at("tag").asString());
      });
  play(action, {0, 0.1f, 0.1f, 0.1f, 0.1f});
  dispatcher->removeEventListener(listener);
  dispatcher->setEnabled(wasEnabled);
  ASSERT_EQ(events.size(), 2u);
  for (const auto& e : events) {
    EXPECT_EQ(e.first, sprite);
    EXPECT_EQ(e.second, "hit");
  }
}

// A listener that stops the action during dispatch ends the update.
TEST_F(AnimateTest, ListenerStopsAction) {
  ValueMap info;
  info["k"] = Value(1);
  Animate* action = Animate::create(animation({1, 1, 1}, 1, {info}));
  auto* dispatcher = director()->getEventDispatcher();
  const bool wasEnabled = dispatcher->isEnabled();
  dispatcher->setEnabled(true);
  auto* listener = dispatcher->addCustomEventListener(
      Animate::kFrameDisplayedEvent, [&](EventCustom*) { action->stop(); });
  action->startWithTarget(sprite);
  action->update(1.0f);
  dispatcher->removeEventListener(listener);
  dispatcher->setEnabled(wasEnabled);
  EXPECT_EQ(shown(), 0);
}

// The restore flag puts back the start frame at the end or on an early stop.
TEST_F(AnimateTest, RestoresOriginalFrame) {
  Animation* anim = animation({1, 1, 1});
  anim->setRestoreOriginalFrame(true);
  Animate* action = Animate::create(anim);
  EXPECT_EQ(play(action, {0, 0.1f, 0.1f, 0.1f}), (std::vector<int>{0, 1, 2, 2}));
  EXPECT_EQ(shown(), -1);

  action->startWithTarget(sprite);
  action->step(0);
  action->step(0.15f);
  EXPECT_EQ(shown(), 1);
  action->stop();
  EXPECT_EQ(shown(), -1);

  anim->setRestoreOriginalFrame(false);
  play(action, {0, 1.0f});
  EXPECT_EQ(shown(), 2);
}

// Reverse plays the frames backwards with the same delays, loops and flag.
TEST_F(AnimateTest, Reverse) {
  Animation* anim = animation({1, 2, 1}, 2);
  anim->setRestoreOriginalFrame(true);
  Animate* back = Animate::create(anim)->reverse();
  ASSERT_NE(back, nullptr);
  EXPECT_FLOAT_EQ(back->getDuration(), 0.8f);
  EXPECT_EQ(back->getAnimation()->getLoops(), 2u);
  EXPECT_TRUE(back->getAnimation()->getRestoreOriginalFrame());
  const auto& rev = back->getAnimation()->getFrames();
  ASSERT_EQ(rev.size(), 3u);
  // Frame sprite frames are clones, so compare by rect.
  EXPECT_FLOAT_EQ(rev.at(0)->getSpriteFrame()->getRect().origin.x, 2);
  EXPECT_FLOAT_EQ(rev.at(1)->getDelayUnits(), 2);
  EXPECT_FLOAT_EQ(rev.at(2)->getSpriteFrame()->getRect().origin.x, 0);
  back->startWithTarget(sprite);
  back->update(0.3f);  // first loop, progress 0.6: the middle frame
  EXPECT_EQ(back->getCurrentFrameIndex(), 1);
  EXPECT_FLOAT_EQ(sprite->getSpriteFrame()->getRect().origin.x, 1);
}

// An ease that undershoots gives times below 0: no loop counts as played.
TEST_F(AnimateTest, TimesBelowZeroOverManyLoops) {
  Animate* action = Animate::create(animation({1, 1}, 10));
  action->startWithTarget(sprite);
  action->update(-0.15f);
  EXPECT_EQ(shown(), -1);
  // Far below 0 the loop's time reads as its start (or NaN): no frame beyond the first.
  for (float t : {-1e30f, -std::numeric_limits<float>::infinity()}) {
    action->update(t);
    EXPECT_LE(shown(), 0) << t;
  }
  action->update(0.02f);
  EXPECT_EQ(shown(), 0);
  action->stop();
}

// A null animation or a target that is not a sprite is refused without a crash.
TEST_F(AnimateTest, BadInput) {
  EXPECT_EQ(Animate::create(nullptr), nullptr);
  Animate* action = Animate::create(animation({1, 1}));
  Node* plain = node();
  action->startWithTarget(plain);
  action->update(1.0f);
  action->stop();
  EXPECT_EQ(action->getCurrentFrameIndex(), 0);
}

}  // namespace
}  // namespace kite
