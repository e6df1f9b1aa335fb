/*
 * Tests the interval actions: sequences, spawns, repeats, reverse time, targeted actions, speed,
 * eases, transforms, fades, tints, blink and follow. Each test starts an action on a node from the
 * ActionTest fixture. It then drives the action in one of three ways: directly with update(t) at
 * chosen progress values, with step(dt) in seconds, or through the fixture's manager with run and
 * mgr()->update. Probe is created with a duration and an optional vector; it collects the progress
 * values it is updated with and counts its stops, so tests can see what a composite passes to its
 * parts. LogCapture counts log lines, so refused inputs can be checked for one line each.
 */
#include <cmath>
#include <functional>
#include <tuple>

#include "ActionFixture.h"
#include "Probe.h"
#include "actions/ActionEase.h"
#include "actions/ActionInstant.h"
#include "actions/ActionTransform.h"
#include "actions/Follow.h"
#include "actions/Speed.h"
#include "actions/TweenFunction.h"
#include "support/LogCapture.h"
#include "support/TestGLView.h"

using namespace kite;
using namespace kite::test;

using IntervalTest = ActionTest;

// Sequence with an instant first part: the call runs once, the move starts at once.
TEST_F(IntervalTest, SequenceInstantParts) {
  Node* n = node();
  int calls = 0;
  auto* seq = Sequence::create(CallFunc::create([&] { ++calls; }), MoveBy::create(1, Vec2(100, 0)),
                               CallFunc::create([&] { ++calls; }), nullptr);
  seq->startWithTarget(n);
  // Progress 0 already fires the leading CallFunc, so calls is 1 before the move has done
  // anything.
  seq->update(0.0f);
  EXPECT_EQ(calls, 1);
  // The move fills the whole second of the sequence between the two zero-length calls, so sequence
  // progress 0.5 is move progress 0.5: 100 * 0.5 = 50.
  seq->update(0.5f);
  EXPECT_FLOAT_EQ(n->getPositionX(), 50.0f);
  seq->update(1.0f);
  // Updating with 1 twice checks that the trailing call fires once only: calls ends at 2, not 3.
  seq->update(1.0f);
  EXPECT_EQ(calls, 2);
  EXPECT_FLOAT_EQ(n->getPositionX(), 100.0f);
}

// A frame jumping past both parts still finishes the first part with update(1) and stop.
TEST_F(IntervalTest, SequenceLargeFrame) {
  std::vector<float> l1, l2;
  Probe* a = Probe::create(1, &l1);
  Probe* b = Probe::create(1, &l2);
  auto* seq = Sequence::createWithTwoActions(a, b);
  seq->startWithTarget(node());
  // The sequence lasts 2 s, so progress 0.25 is 0.5 s into the first 1-second probe, which logs
  // 0.5.
  seq->update(0.25f);
  seq->update(1.0f);
  // The jump to 1.0 closes the first probe with update(1) and one stop. The second probe receives
  // 1.0 only and none of its earlier values.
  EXPECT_EQ(l1, (std::vector<float>{0.5f, 1.0f}));
  EXPECT_EQ(a->stops, 1);
  EXPECT_EQ(l2, (std::vector<float>{1.0f}));
  // One action pads with an extra action and behaves like the action alone.
  auto* one = Sequence::create(MoveBy::create(2, Vec2(1, 0)), nullptr);
  // A single part gets a padding action, yet the duration stays that of the move alone.
  EXPECT_FLOAT_EQ(one->getDuration(), 2.0f);
}

// Spawn lengthens the shorter part with a delay, also in its reverse.
TEST_F(IntervalTest, SpawnMixedDurations) {
  Node* n = node();
  auto* spawn = Spawn::create(MoveBy::create(2, Vec2(100, 0)), MoveBy::create(1, Vec2(0, 50)), nullptr);
  EXPECT_FLOAT_EQ(spawn->getDuration(), 2.0f);
  spawn->startWithTarget(n);
  // Progress 0.5 of 2 s is 1 s. X is halfway (50), while the 1-second Y move has already finished
  // at 50.
  spawn->update(0.5f);
  EXPECT_FLOAT_EQ(n->getPositionX(), 50.0f);
  EXPECT_FLOAT_EQ(n->getPositionY(), 50.0f);
  spawn->update(1.0f);
  spawn->stop();
  auto* back = spawn->reverse();
  back->startWithTarget(n);
  // In the reverse, the short move's padding delay comes first. At 0.5 (1 s) X has gone back from
  // 100 to 50, and Y still reads 50.
  back->update(0.5f);
  EXPECT_FLOAT_EQ(n->getPositionX(), 50.0f);
  EXPECT_FLOAT_EQ(n->getPositionY(), 50.0f);
  // At 0.75 (1.5 s) the reversed Y move is halfway through its second: 50 - 25 = 25.
  back->update(0.75f);
  EXPECT_FLOAT_EQ(n->getPositionY(), 25.0f);
}

// Repeat crosses repetitions smoothly; an instant inner action runs once per repetition.
TEST_F(IntervalTest, Repeat) {
  Node* n = node();
  auto* rep = Repeat::create(MoveBy::create(1, Vec2(100, 0)), 3);
  rep->startWithTarget(n);
  rep->update(0.5f / 3);
  EXPECT_FLOAT_EQ(n->getPositionX(), 50.0f);
  // Progress 1.25/3 lies a quarter into the second repetition: the first repetition's full 100
  // plus 25 gives 125. EXPECT_NEAR absorbs the rounding of the division.
  rep->update(1.25f / 3);
  EXPECT_NEAR(n->getPositionX(), 125.0f, 1e-3);
  rep->update(1.0f);
  EXPECT_NEAR(n->getPositionX(), 300.0f, 1e-3);
  EXPECT_TRUE(rep->isDone());

  int calls = 0;
  run(Repeat::create(CallFunc::create([&] { ++calls; }), 3), n);
  // The first manager tick of 0 runs no call. The next tick of 0.01 fires all three repetitions of
  // the zero-length call, and the finished repeat leaves the manager.
  mgr()->update(0.0f);
  EXPECT_EQ(calls, 0);
  mgr()->update(0.01f);
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(mgr()->getNumberOfRunningActionsInTarget(n), 0);
}

// RepeatForever carries the overshoot of a repetition into the next one.
TEST_F(IntervalTest, RepeatForeverCarriesOver) {
  std::vector<float> log;
  Probe* inner = Probe::create(1, &log);
  auto* forever = RepeatForever::create(inner);
  forever->startWithTarget(node());
  forever->step(0.0f);
  // 1.2 s exceeds the 1-second inner probe by 0.2. That overshoot starts the next repetition
  // rather than being dropped.
  forever->step(1.2f);
  EXPECT_NEAR(inner->getElapsed(), 0.2f, 1e-6);
  // 0.2 + 3.3 = 3.5 s: three more whole repetitions, leaving 0.5 s in the current one.
  forever->step(3.3f);
  EXPECT_NEAR(inner->getElapsed(), 0.5f, 1e-5);
  EXPECT_FALSE(forever->isDone());
}

// ReverseTime jumps to the end of a copy and plays it back; TargetedAction acts on the other node.
TEST_F(IntervalTest, ReverseTimeAndTargeted) {
  Node* n = node();
  n->setPosition(10, 0);
  auto* rev = ReverseTime::create(MoveBy::create(1, Vec2(100, 0)));
  rev->startWithTarget(n);
  rev->update(0.0f);
  // ReverseTime begins at the end of the move, so the node starts at 10 + 100 = 110 and returns to
  // 10 at progress 1.
  EXPECT_FLOAT_EQ(n->getPositionX(), 110.0f);
  rev->update(1.0f);
  EXPECT_FLOAT_EQ(n->getPositionX(), 10.0f);

  Node* other = node();
  Node* seen = nullptr;
  // TargetedAction runs the spawn on other. The fade and the callback's node argument both land on
  // other, while n, the node it was started on, keeps opacity 255.
  auto* targeted = TargetedAction::create(other, Spawn::create(FadeOut::create(1),
      CallFuncN::create([&](Node* t) { seen = t; }), nullptr));
  targeted->startWithTarget(n);
  targeted->update(1.0f);
  EXPECT_EQ(other->getOpacity(), 0);
  EXPECT_EQ(n->getOpacity(), 255);
  EXPECT_EQ(seen, other);
}

// Speed scales time; factor 0 never finishes.
TEST_F(IntervalTest, Speed) {
  Node* n = node();
  auto* fast = Speed::create(MoveBy::create(1, Vec2(100, 0)), 2);
  fast->startWithTarget(n);
  fast->step(0.0f);
  // With factor 2, a step of 0.25 s advances the inner move by 0.5 s (50 units). The next 0.25 s
  // completes it.
  fast->step(0.25f);
  EXPECT_FLOAT_EQ(n->getPositionX(), 50.0f);
  fast->step(0.25f);
  EXPECT_TRUE(fast->isDone());
  auto* still = Speed::create(MoveBy::create(1, Vec2(1, 0)), 0);
  still->startWithTarget(n);
  for (int i = 0; i < 5; ++i) still->step(10);
  // With factor 0 the inner move never advances, however large the steps.
  EXPECT_FALSE(still->isDone());
}

// Actions built from null or empty parts are refused with a log line.
TEST_F(IntervalTest, NullPartsRefused) {
  LogCapture logs;
  EXPECT_EQ(Sequence::create(nullptr), nullptr);
  EXPECT_EQ(Sequence::create(Vector<FiniteTimeAction*>()), nullptr);
  EXPECT_EQ(Sequence::createWithTwoActions(DelayTime::create(1), nullptr), nullptr);
  EXPECT_EQ(Spawn::create(Vector<FiniteTimeAction*>()), nullptr);
  EXPECT_EQ(Repeat::create(nullptr, 2), nullptr);
  EXPECT_EQ(RepeatForever::create(nullptr), nullptr);
  EXPECT_EQ(ReverseTime::create(nullptr), nullptr);
  EXPECT_EQ(TargetedAction::create(node(), nullptr), nullptr);
  EXPECT_EQ(Speed::create(nullptr, 1), nullptr);
  EXPECT_EQ(Follow::create(nullptr), nullptr);
  EXPECT_EQ(EaseIn::create(nullptr, 2), nullptr);
  EXPECT_EQ(EaseSineIn::create(nullptr), nullptr);
  // Twelve refused creations above, and exactly one log line for each.
  EXPECT_EQ(logs.lines().size(), 12u);
  // An unreversible part makes the composite unreversible, silently.
  logs.clear();
  // MoveTo has no reverse, so the sequence's reverse is null, and no line is logged for it.
  EXPECT_EQ(Sequence::create(MoveTo::create(1, Vec2(1, 1)), DelayTime::create(1), nullptr)->reverse(),
            nullptr);
  EXPECT_TRUE(logs.lines().empty());
}

// An ease refuses an inner action that is, or drives, the ease itself (through
// eases and repeats), and chains too deep to run; it keeps its inner action.
TEST_F(IntervalTest, EaseRefusesCycles) {
  std::vector<float> log;
  auto* ease = EaseSineIn::create(Probe::create(1, &log));
  auto* outer = EaseIn::create(ease, 2);
  test::LogCapture logs;
  const std::vector<std::pair<const char*, ActionInterval*>> cycles = {
      {"itself", ease},
      {"an ease over it", outer},
      {"an ease over that", EaseBounceIn::create(outer)},
      {"a repeat of it", Repeat::create(ease, 2)},
      {"a repeat for ever of it", RepeatForever::create(ease)},
  };
  // Each candidate contains ease somewhere in its chain, so initWithAction refuses it and logs one
  // line.
  for (const auto& cycle : cycles) EXPECT_FALSE(ease->initWithAction(cycle.second)) << cycle.first;
  EXPECT_EQ(logs.lines().size(), cycles.size());

  ActionInterval* deep = DelayTime::create(1);
  // When a create returns null, deep keeps its last valid link instead of becoming null.
  for (int i = 0; i < 600; ++i)
    if (ActionInterval* next = EaseSineOut::create(deep)) deep = next;
  EXPECT_FALSE(ease->initWithAction(deep));

  // After every refusal, ease still wraps the original 1-second probe, and driving outer to 1
  // reaches that probe with progress 1.
  EXPECT_EQ(ease->getInnerAction()->getDuration(), 1);
  outer->startWithTarget(node());
  outer->update(1);
  EXPECT_FLOAT_EQ(log.back(), 1);
}

// Every init or setter that gives an existing action an inner action refuses
// one that is or contains the action, through every composite, and keeps what
// it had.
TEST_F(IntervalTest, InnerActionsRefuseCycles) {
  using Wrap = std::function<ActionInterval*(ActionInterval*)>;
  const std::vector<std::pair<const char*, Wrap>> wraps = {
      {"itself", [](ActionInterval* a) { return a; }},
      {"a sequence", [](ActionInterval* a) { return Sequence::create(DelayTime::create(1), a, nullptr); }},
      {"a spawn", [](ActionInterval* a) { return Spawn::createWithTwoActions(a, DelayTime::create(9)); }},
      {"a reverse time",
       [](ActionInterval* a) {
         // The ReverseTime is built around a fresh delay and then pointed at a through
         // initWithAction, not through create.
         auto* r = ReverseTime::create(DelayTime::create(1));
         r->initWithAction(a);
         return r;
       }},
      {"a targeted action", [](ActionInterval* a) { return TargetedAction::create(nullptr, a); }},
      {"a repeat", [](ActionInterval* a) { return Repeat::create(a, 2); }},
      {"a repeat for ever", [](ActionInterval* a) { return RepeatForever::create(a); }},
      {"an ease", [](ActionInterval* a) { return EaseSineIn::create(a); }},
      {"nested",
       [](ActionInterval* a) {
         // a sits three composites deep here: inside a repeat, inside an ease, inside a sequence.
         return Sequence::create(EaseIn::create(Repeat::create(a, 3), 2), DelayTime::create(1), nullptr);
       }},
  };
  // Each holder, and how it takes an inner action (true when it adopted it).
  using Make = std::function<ActionInterval*()>;
  using Set = std::function<bool(ActionInterval*, ActionInterval*)>;
  auto delay = [] { return DelayTime::create(1); };
  // Each holder pairs a factory with a setter that returns true only when the holder adopted the
  // inner action.
  const std::vector<std::tuple<const char*, Make, Set>> holders = {
      {"Sequence::initWithTwoActions", [&] { return Sequence::create(delay(), delay(), nullptr); },
       [](ActionInterval* h, ActionInterval* in) {
         return static_cast<Sequence*>(h)->initWithTwoActions(DelayTime::create(1), in);
       }},
      {"Spawn::initWithTwoActions", [&] { return Spawn::create(delay(), delay(), nullptr); },
       [](ActionInterval* h, ActionInterval* in) {
         return static_cast<Spawn*>(h)->initWithTwoActions(in, DelayTime::create(1));
       }},
      {"Repeat::initWithAction", [&] { return Repeat::create(delay(), 2); },
       [](ActionInterval* h, ActionInterval* in) { return static_cast<Repeat*>(h)->initWithAction(in, 2); }},
      {"Repeat::setInnerAction", [&] { return Repeat::create(delay(), 2); },
       [](ActionInterval* h, ActionInterval* in) {
         // setInnerAction reports nothing, so adoption is judged by whether getInnerAction now
         // returns the candidate.
         static_cast<Repeat*>(h)->setInnerAction(in);
         return static_cast<Repeat*>(h)->getInnerAction() == in;
       }},
      {"RepeatForever::initWithAction", [&] { return RepeatForever::create(delay()); },
       [](ActionInterval* h, ActionInterval* in) { return static_cast<RepeatForever*>(h)->initWithAction(in); }},
      {"RepeatForever::setInnerAction", [&] { return RepeatForever::create(delay()); },
       [](ActionInterval* h, ActionInterval* in) {
         static_cast<RepeatForever*>(h)->setInnerAction(in);
         return static_cast<RepeatForever*>(h)->getInnerAction() == in;
       }},
      {"ReverseTime::initWithAction", [&] { return ReverseTime::create(delay()); },
       [](ActionInterval* h, ActionInterval* in) { return static_cast<ReverseTime*>(h)->initWithAction(in); }},
      {"TargetedAction::initWithTarget", [&] { return TargetedAction::create(nullptr, delay()); },
       [](ActionInterval* h, ActionInterval* in) {
         return static_cast<TargetedAction*>(h)->initWithTarget(nullptr, in);
       }},
      {"ActionEase::initWithAction", [&] { return EaseSineOut::create(delay()); },
       [](ActionInterval* h, ActionInterval* in) { return static_cast<ActionEase*>(h)->initWithAction(in); }},
  };
  test::LogCapture logs;
  for (const auto& [name, make, set] : holders) {
    // Each setter accepts an unrelated fresh delay. A false further down therefore comes from the
    // cycle check alone.
    EXPECT_TRUE(set(make(), delay())) << name;
    for (const auto& [how, wrap] : wraps) {
      ActionInterval* holder = make();
      // wrap(holder) builds an action that contains holder, so holder must refuse it.
      EXPECT_FALSE(set(holder, wrap(holder))) << name << " took " << how;
      // Cloning still succeeds after a refusal, so the holder kept a usable inner action.
      EXPECT_NE(holder->clone(), nullptr) << name;
    }
  }
  // One log line per refusal: 9 holders times 9 wraps gives 81.
  EXPECT_EQ(logs.lines().size(), holders.size() * wraps.size());
}

// Transform actions at the listed progress values.
TEST_F(IntervalTest, TransformValues) {
  Node* n = node();
  n->setRotation(350);
  auto* rot = RotateTo::create(1, 10);
  rot->startWithTarget(n);
  rot->update(0.5f);
  EXPECT_FLOAT_EQ(n->getRotation(), 360.0f);  // the short way: +20

  Node* s = node();
  s->setSkewX(200);
  s->setSkewY(200);
  auto* skew = SkewTo::create(1, 0, 0);
  skew->startWithTarget(s);
  skew->update(1.0f);
  EXPECT_FLOAT_EQ(s->getSkewX(), 0.0f);
  EXPECT_FLOAT_EQ(s->getSkewY(), 360.0f);

  Node* m = node();
  m->setPositionZ(5);
  auto* a = MoveBy::create(1, Vec2(100, 0));
  auto* b = MoveBy::create(1, Vec2(0, 50));
  a->startWithTarget(m);
  b->startWithTarget(m);
  // Both MoveBys run on m at once, and each applies only its own change of offset. Both full
  // offsets therefore add up to (100, 50), and neither overwrites the other.
  for (float t : {0.3f, 0.6f, 1.0f}) {
    a->update(t);
    b->update(t);
  }
  EXPECT_FLOAT_EQ(m->getPositionX(), 100.0f);
  EXPECT_FLOAT_EQ(m->getPositionY(), 50.0f);
  auto* to = MoveTo::create(1, Vec2(0, 0));
  to->startWithTarget(m);
  to->update(1.0f);
  // The 2D MoveTo also brings the z of 5 down to 0.
  EXPECT_FLOAT_EQ(m->getPositionZ(), 0.0f);

  Node* j = node();
  auto* jump = JumpBy::create(1, Vec2(0, 0), 50, 2);
  jump->startWithTarget(j);
  jump->update(0.25f);
  // With height 50 and two jumps in one second, progress 0.25 is the first jump's apex and 0.5 is
  // back on the ground.
  EXPECT_FLOAT_EQ(j->getPositionY(), 50.0f);
  jump->update(0.5f);
  EXPECT_FLOAT_EQ(j->getPositionY(), 0.0f);

  Node* sc = node();
  sc->setScale(3);
  auto* by = ScaleBy::create(1, 2);
  by->startWithTarget(sc);
  by->update(1.0f);
  EXPECT_FLOAT_EQ(sc->getScaleX(), 6.0f);
  // The reverse scales by 1/2, bringing 6 back to 3.
  auto* back = by->reverse();
  back->startWithTarget(sc);
  back->update(1.0f);
  EXPECT_FLOAT_EQ(sc->getScaleY(), 3.0f);
}

// Bezier reversed twice is the same curve; a bezier by ends at its end point.
TEST_F(IntervalTest, Bezier) {
  _ktBezierConfig c{Vec2(100, 0), Vec2(0, 50), Vec2(100, 50)};
  Node* n = node();
  auto* bz = BezierBy::create(1, c);
  auto* twice = bz->reverse()->reverse();
  Node* m = node();
  bz->startWithTarget(n);
  twice->startWithTarget(m);
  for (float t : {0.25f, 0.5f, 1.0f}) {
    bz->update(t);
    twice->update(t);
    EXPECT_NEAR(n->getPositionX(), m->getPositionX(), 1e-4);
    EXPECT_NEAR(n->getPositionY(), m->getPositionY(), 1e-4);
  }
  // The curve ends at (100, 0), the first point given in the config, and the twice-reversed copy
  // tracks it at every sampled t.
  EXPECT_FLOAT_EQ(n->getPositionX(), 100.0f);
  EXPECT_NEAR(n->getPositionY(), 0.0f, 1e-4);
}

// Fades and tints wrap their 8-bit results; a reversed fade keeps its partner alive.
TEST_F(IntervalTest, FadeTintWrap) {
  Node* n = node();
  n->setOpacity(0);
  auto* fade = FadeTo::create(1, 255);
  fade->startWithTarget(n);
  // 0 + 255 * 1.1 = 280.5, stored in 8 bits: 280 - 256 = 24.
  fade->update(1.1f);
  EXPECT_EQ(n->getOpacity(), 24);

  n->setColor(Color3B(200, 10, 10));
  auto* tint = TintBy::create(1, 100, -20, 0);
  tint->startWithTarget(n);
  // Red 200 + 100 = 300 wraps to 44. Green 10 - 20 = -10 wraps to 246.
  tint->update(1.0f);
  EXPECT_EQ(n->getColor().r, 44);
  EXPECT_EQ(n->getColor().g, 246);

  Node* f = node();
  f->setOpacity(100);
  FadeTo* fadeIn = FadeIn::create(1);
  fadeIn->retain();
  // The reverse of the FadeIn ends at the opacity the FadeIn started from, which is 100 here.
  FadeTo* fadeOut = fadeIn->reverse();
  fadeOut->retain();
  fadeIn->startWithTarget(f);
  fadeIn->update(1.0f);
  EXPECT_EQ(f->getOpacity(), 255);
  fadeIn->release();  // the reversed fade still holds its partner
  fadeOut->startWithTarget(f);
  fadeOut->update(1.0f);
  EXPECT_EQ(f->getOpacity(), 100);
  fadeOut->release();

  Node* t = node();
  t->setColor(Color3B(0, 0, 0));
  auto* tintTo = TintTo::create(1, Color3B(100, 200, 50));
  tintTo->startWithTarget(t);
  // Half of 200 from 0 gives green 100.
  tintTo->update(0.5f);
  EXPECT_EQ(t->getColor().g, 100);
}

// Blink shows the node in the second half of each slice and restores it on stop.
TEST_F(IntervalTest, Blink) {
  Node* n = node();
  auto* blink = Blink::create(3, 3);
  run(blink, n);
  std::vector<bool> seen;
  mgr()->update(0.0f);
  for (int i = 0; i < 6; ++i) {
    // Ticks land at 0.25, 0.75, 1.25, up to 2.75 s, a quarter and three quarters into each
    // 1-second slice. The node is hidden in the first half of a slice and shown in the second.
    mgr()->update(i == 0 ? 0.25f : 0.5f);
    seen.push_back(n->isVisible());
  }
  EXPECT_EQ(seen, (std::vector<bool>{false, true, false, true, false, true}));
  // The long tick ends the blink. The node is visible again and the action has left the manager.
  mgr()->update(2.0f);
  EXPECT_TRUE(n->isVisible());
  EXPECT_EQ(mgr()->getNumberOfRunningActionsInTarget(n), 0);
}

// ActionFloat feeds the interpolated value; instant actions reverse as listed.
TEST_F(IntervalTest, ActionFloatAndInstants) {
  std::vector<float> values;
  auto* af = ActionFloat::create(1, 10, 20, [&](float v) { values.push_back(v); });
  // ActionFloat needs no target: it only hands 10 + (20 - 10) * t to the callback.
  af->startWithTarget(nullptr);
  for (float t : {0.0f, 0.5f, 1.0f}) af->update(t);
  EXPECT_EQ(values, (std::vector<float>{10, 15, 20}));

  EXPECT_NE(dynamic_cast<Hide*>(Show::create()->reverse()), nullptr);
  EXPECT_FALSE(FlipX::create(true)->reverse()->getFlip());
  int calls = 0;
  auto* cf = CallFunc::create([&] { ++calls; });
  cf->setTargetCallback(node());
  auto* copy = cf->clone();
  copy->execute();
  // Executing the clone leaves calls at 0, while the clone reports the same callback target node
  // as the original.
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(copy->getTargetCallback(), cf->getTargetCallback());
}

// Follow keeps the followed node centred, or clamps to a narrow world.
TEST_F(IntervalTest, Follow) {
  director()->setOpenGLView(TestGLView::create(960, 640));
  Size win = director()->getWinSize();
  ASSERT_EQ(win.width, 960.0f);
  Node* layer = node();
  Node* hero = node();
  hero->setPosition(100, 100);
  auto* f = Follow::create(hero);
  f->startWithTarget(layer);
  f->step(0);
  // Centring a hero at x 100 in a 960-wide window puts the layer at 480 - 100 = 380.
  EXPECT_FLOAT_EQ(layer->getPositionX(), win.width / 2 - 100);
  EXPECT_TRUE(f->isDone());  // the hero is not in a running scene

  auto* narrow = Follow::create(hero, Rect(0, 0, win.width / 2, win.height * 4));
  narrow->startWithTarget(layer);
  narrow->step(0);
  // The world is 480 wide, half the window, and the expected layer x equals 960 / 4 = 240.
  EXPECT_FLOAT_EQ(layer->getPositionX(), win.width / 4);
  auto* covered = Follow::create(hero, Rect(0, 0, 1, 1));
  layer->setPosition(7, 7);
  covered->startWithTarget(layer);
  covered->step(0);
  // A 1 x 1 world leaves the layer where it was, at 7.
  EXPECT_FLOAT_EQ(layer->getPositionX(), 7.0f);
}

// Eases reshape time and reverse to the listed classes and parameters.
TEST_F(IntervalTest, Eases) {
  std::vector<float> log;
  auto* in = EaseIn::create(Probe::create(1, &log), 2);
  in->startWithTarget(node());
  in->update(0.5f);
  // Rate 2 squares the progress: 0.5^2 = 0.25.
  EXPECT_FLOAT_EQ(log.back(), 0.25f);
  auto* rin = static_cast<EaseRateAction*>(in->reverse());
  EXPECT_FLOAT_EQ(rin->getRate(), 0.5f);
  rin->startWithTarget(node());
  rin->update(0.25f);
  // The reverse has rate 1/2, taking the square root: 0.25^0.5 = 0.5.
  EXPECT_FLOAT_EQ(log.back(), 0.5f);

  // The exponential ease reverses to its opposite class, while the cubic ease reverses to the same
  // class.
  EXPECT_NE(dynamic_cast<EaseExponentialOut*>(EaseExponentialIn::create(DelayTime::create(1))->reverse()), nullptr);
  EXPECT_NE(dynamic_cast<EaseCubicActionIn*>(EaseCubicActionIn::create(DelayTime::create(1))->reverse()), nullptr);
  EXPECT_FLOAT_EQ(static_cast<EaseElastic*>(EaseElasticIn::create(DelayTime::create(1)))->getPeriod(), 0.3f);

  auto* bz = EaseBezierAction::create(Probe::create(1, &log));
  bz->setBezierParamer(0, 0.2f, 0.9f, 1);
  auto* rbz = bz->reverse();
  rbz->startWithTarget(node());
  rbz->update(0.3f);
  // The reversed bezier ease runs its four control values in the opposite order: 1, 0.9, 0.2, 0.
  EXPECT_FLOAT_EQ(log.back(), tweenfunc::bezieratFunction(1, 0.9f, 0.2f, 0, 0.3f));

  Probe* inner = Probe::create(1);
  auto* e = EaseSineOut::create(inner);
  e->startWithTarget(node());
  e->stop();
  // Stopping the ease also stops its inner action, once.
  EXPECT_EQ(inner->stops, 1);
  // The base EaseRateAction refuses to clone and returns null.
  EXPECT_EQ(EaseRateAction::create(DelayTime::create(1), 2)->clone(), nullptr);
}

// Rotations of unequal axes go through the skew angles; zero-length composites end cleanly.
TEST_F(IntervalTest, SkewRotationAndZeroLengths) {
  Node* n = node();
  auto* rot = RotateBy::create(1, 30, 60);
  rot->startWithTarget(n);
  rot->update(1.0f);
  // Unequal angles about the two axes end up in the separate rotation skew angles, 30 and 60.
  EXPECT_FLOAT_EQ(n->getRotationSkewX(), 30.0f);
  EXPECT_FLOAT_EQ(n->getRotationSkewY(), 60.0f);

  run(Sequence::create(MoveBy::create(0, Vec2(5, 0)), MoveBy::create(0, Vec2(0, 5)), nullptr), n);
  run(Repeat::create(ExtraAction::create(), 2), n);
  run(Spawn::create(DelayTime::create(0), nullptr), n);
  // After three ticks every zero-length composite has finished and left the manager. The two
  // zero-length moves have still applied their full offsets, giving (5, 5).
  mgr()->update(0.0f);
  mgr()->update(0.0f);
  mgr()->update(0.01f);
  EXPECT_EQ(mgr()->getNumberOfRunningActionsInTarget(n), 0);
  EXPECT_FLOAT_EQ(n->getPositionX(), 5.0f);
  EXPECT_FLOAT_EQ(n->getPositionY(), 5.0f);
}
