/*
 * Tests the animation state's track handling against a small skeleton whose one-second animations
 * hold the root bone at a constant angle, plus one that fires 100 events at once. SetUp builds the
 * atlas, skeleton data, skeleton, mix data and state, and routes the state's listener to a
 * Recorder through the global g_recorder. The Recorder logs lines such as "start 0" or "complete 0
 * 2" and event int values, and can run a per-test hook from inside the callback. step() runs
 * update, setup pose and apply in that order, so rotation() shows only what that step applied.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SpineTestSupport.h"
#include "support/LogCapture.h"

using namespace spine::test;

namespace {

// Builds 100 keys, all named "e" at time 0.1, with int values 0 to 99, so the listener can check
// both count and order.
std::string manyEvents() {
  std::string events;
  // The ternary leaves the comma off the first key, so the result is a valid JSON list.
  for (int i = 0; i < 100; ++i) events += std::string(i ? "," : "") + R"({"time":0.1,"name":"e","int":)" + std::to_string(i) + "}";
  return events;
}

// Animations a, b, c of one second rotating the root to 90, 180 and 270; "burst" fires 100 events.
std::string stateSkeleton() {
  // Each rotate timeline has the same angle at 0 and at 1, so any rotation between two angles can
  // only come from mixing.
  return R"({"bones":[{"name":"root"}],"events":{"e":{}},"animations":{
    "a":{"bones":{"root":{"rotate":[{"time":0,"angle":90},{"time":1,"angle":90}]}},"events":[{"time":0.5,"name":"e"}]},
    "b":{"bones":{"root":{"rotate":[{"time":0,"angle":180},{"time":1,"angle":180}]}}},
    "c":{"bones":{"root":{"rotate":[{"time":0,"angle":270},{"time":1,"angle":270}]}}},
    "burst":{"events":[)" + manyEvents() + R"(]}}})";
}

// listen is a plain static function with no Recorder argument, so it reaches the fixture's
// Recorder through this pointer, which SetUp sets and TearDown clears.
struct Recorder;
Recorder* g_recorder = nullptr;

struct Recorder {
  std::vector<std::string> log;
  std::vector<int> eventInts;
  std::function<void(spAnimationState*, int, spEventType)> hook;
  static void listen(spAnimationState* state, int32_t track, spEventType type, spEvent* event, int32_t loops) {
    // The labels are indexed by the event type, so their order must follow spEventType's values.
    static const char* names[] = {"start", "end", "complete", "event"};
    std::string line = std::string(names[type]) + " " + std::to_string(track);
    // Only completion lines carry the loop count, e.g. "complete 0 2" for the second loop.
    if (type == SP_ANIMATION_COMPLETE) line += " " + std::to_string(loops);
    if (type == SP_ANIMATION_EVENT) g_recorder->eventInts.push_back(event->intValue);
    g_recorder->log.push_back(line);
    // The hook runs after the line and int are stored, so a hook reading eventInts.size() already
    // counts the current event.
    if (g_recorder->hook) g_recorder->hook(state, track, type);
  }
};

class SpineAnimationState : public ::testing::Test {
 protected:
  void SetUp() override {
    atlas = atlasFromText(simpleAtlas({}));
    data = readSkeleton(atlas.get(), stateSkeleton());
    ASSERT_NE(data, nullptr);
    skeleton.reset(spSkeleton_create(data.get()));
    stateData = spAnimationStateData_create(data.get());
    state = spAnimationState_create(stateData);
    state->listener = Recorder::listen;
    g_recorder = &recorder;
  }
  void TearDown() override {
    // The listener is detached before disposal, so nothing reported during disposal reaches the
    // recorder.
    state->listener = nullptr;
    spAnimationState_dispose(state);
    spAnimationStateData_dispose(stateData);
    g_recorder = nullptr;
  }
  spAnimation* animation(const char* name) { return spSkeletonData_findAnimation(data.get(), name); }
  void step(float delta) {
    spAnimationState_update(state, delta);
    // Resetting between update and apply keeps earlier applies from piling up on the root.
    spSkeleton_setToSetupPose(skeleton.get());
    spAnimationState_apply(state, skeleton.get());
  }
  float rotation() const { return skeleton->bones[0]->rotation; }

  AtlasPtr atlas;
  DataPtr data;
  SkeletonPtr skeleton;
  spAnimationStateData* stateData = nullptr;
  spAnimationState* state = nullptr;
  Recorder recorder;
};

// Starting, replacing and clearing report start and end in order.
TEST_F(SpineAnimationState, StartAndEnd) {
  spTrackEntry* first = spAnimationState_setAnimation(state, 0, animation("a"), 1);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(recorder.log, (std::vector<std::string>{"start 0"}));
  EXPECT_EQ(first->previous, nullptr);
  // No mix is set from a to b, so the old entry ends at once and is logged before the new start.
  spAnimationState_setAnimation(state, 0, animation("b"), 1);
  EXPECT_EQ(recorder.log, (std::vector<std::string>{"start 0", "end 0", "start 0"}));
  spAnimationState_clearTrack(state, 0);
  EXPECT_EQ(recorder.log.back(), "end 0");
  EXPECT_EQ(spAnimationState_getCurrent(state, 0), nullptr);
  // Track 5 was never created, and asking for it gives null.
  EXPECT_EQ(spAnimationState_getCurrent(state, 5), nullptr);
}

// Cross-fade: the old animation is applied fully, the new one at the growing alpha.
TEST_F(SpineAnimationState, MixingAlpha) {
  spAnimationStateData_setMixByName(stateData, "a", "b", 0.2f);
  EXPECT_FLOAT_EQ(spAnimationStateData_getMix(stateData, animation("a"), animation("b")), 0.2f);
  // Mixes are directional: only a to b is set, so b to a is 0.
  EXPECT_FLOAT_EQ(spAnimationStateData_getMix(stateData, animation("b"), animation("a")), 0);
  spAnimationState_setAnimation(state, 0, animation("a"), 1);
  step(0.1f);
  EXPECT_FLOAT_EQ(rotation(), 90);
  spTrackEntry* b = spAnimationState_setAnimation(state, 0, animation("b"), 1);
  ASSERT_NE(b->previous, nullptr);
  step(0.05f);
  // 0.05 seconds into a 0.2 mix is alpha 0.25: 90 + (180 - 90) * 0.25 = 112.5.
  EXPECT_NEAR(rotation(), 90 + 90 * 0.25f, 1e-3);
  step(0.2f);
  EXPECT_FLOAT_EQ(rotation(), 180);
  // After 0.25 seconds the 0.2 mix is over, and b drops its previous entry.
  EXPECT_EQ(b->previous, nullptr);
}

// Below half way into its mix, a replaced entry hands its own previous on; above, itself.
TEST_F(SpineAnimationState, HalfWayRule) {
  spAnimationStateData_setMixByName(stateData, "a", "b", 0.2f);
  spAnimationStateData_setMixByName(stateData, "b", "c", 0.2f);
  spTrackEntry* a = spAnimationState_setAnimation(state, 0, animation("a"), 1);
  step(0.1f);
  spAnimationState_setAnimation(state, 0, animation("b"), 1);
  step(0.05f);
  spTrackEntry* c = spAnimationState_setAnimation(state, 0, animation("c"), 1);
  // b was 0.05 into a 0.2 mix (25%), so c takes b's previous, which is a.
  EXPECT_EQ(c->previous, a);

  spAnimationState_setAnimation(state, 0, animation("a"), 1);
  step(0.1f);
  spTrackEntry* b = spAnimationState_setAnimation(state, 0, animation("b"), 1);
  step(0.15f);
  c = spAnimationState_setAnimation(state, 0, animation("c"), 1);
  // Here b was 0.15 into its 0.2 mix (75%), so b itself becomes c's previous.
  EXPECT_EQ(c->previous, b);
}

// A queued entry's delay subtracts the mix; on an empty track it starts at once, silently.
TEST_F(SpineAnimationState, AddAnimationDelays) {
  spAnimationStateData_setMixByName(stateData, "a", "b", 0.25f);
  spTrackEntry* queued = spAnimationState_addAnimation(state, 1, animation("a"), 0, 0);
  // On the empty track the entry becomes current without a start line.
  EXPECT_TRUE(recorder.log.empty());
  EXPECT_EQ(spAnimationState_getCurrent(state, 1), queued);
  EXPECT_EQ(queued->delay, 0);
  spTrackEntry* next = spAnimationState_addAnimation(state, 1, animation("b"), 0, 0);
  // With delay 0 the delay is the previous entry's duration minus the mix: 1 - 0.25 = 0.75.
  EXPECT_FLOAT_EQ(next->delay, 0.75f);
  spTrackEntry* later = spAnimationState_addAnimation(state, 1, animation("c"), 0, 2);
  // b to c has no mix here, so the given delay of 2 comes through unchanged.
  EXPECT_FLOAT_EQ(later->delay, 2);

  step(0.5f);
  step(0.3f);
  // After 0.8 seconds, which is past 0.75, a is still current; the handover shows only on the
  // following update.
  EXPECT_EQ(spAnimationState_getCurrent(state, 1), queued);
  step(0.01f);
  EXPECT_EQ(spAnimationState_getCurrent(state, 1), next);
  EXPECT_EQ(recorder.log.back(), "start 1");
}

// Completion counts loops; a finished entry without a queue is cleared on the next update.
TEST_F(SpineAnimationState, CompleteAndClear) {
  spAnimationState_setAnimation(state, 0, animation("b"), 0);
  // Dropping the "start 0" line leaves only what the steps report.
  recorder.log.clear();
  step(0.6f);
  step(0.6f);
  // At 1.2 seconds the non-looping entry has completed once, but it has not ended yet.
  EXPECT_EQ(recorder.log, (std::vector<std::string>{"complete 0 1"}));
  step(0.1f);
  EXPECT_EQ(recorder.log.back(), "end 0");
  EXPECT_EQ(spAnimationState_getCurrent(state, 0), nullptr);

  spAnimationState_setAnimation(state, 0, animation("b"), 1);
  recorder.log.clear();
  // 3.5 seconds of looping gives three completions, and the looping entry stays current.
  for (int i = 0; i < 7; ++i) step(0.5f);
  EXPECT_EQ(recorder.log, (std::vector<std::string>{"complete 0 1", "complete 0 2", "complete 0 3"}));
  EXPECT_NE(spAnimationState_getCurrent(state, 0), nullptr);
}

// A listener replacing the track stops that track's remaining events and completion.
TEST_F(SpineAnimationState, ListenerReplacingTrack) {
  spAnimationState_setAnimation(state, 0, animation("burst"), 0);
  recorder.hook = [this](spAnimationState* s, int track, spEventType type) {
    // The second event has already been pushed when the hook runs, so the track is replaced on
    // event 1.
    if (type == SP_ANIMATION_EVENT && recorder.eventInts.size() == 2)
      spAnimationState_setAnimation(s, track, animation("c"), 0);
  };
  // 0.2 seconds crosses 0.1, where all 100 keys sit.
  step(0.2f);
  EXPECT_EQ(recorder.eventInts, (std::vector<int>{0, 1}));
}

// More than 64 events in one apply all reach the listener, in key order.
TEST_F(SpineAnimationState, ManyEventsInOneApply) {
  spAnimationState_setAnimation(state, 0, animation("burst"), 0);
  step(0.2f);
  ASSERT_EQ(recorder.eventInts.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(recorder.eventInts[i], i);
}

// Negative and absurd track indexes are refused with a log line.
TEST_F(SpineAnimationState, BadTrackIndexes) {
  kite::test::LogCapture log;
  EXPECT_EQ(spAnimationState_setAnimation(state, -1, animation("a"), 0), nullptr);
  EXPECT_EQ(spAnimationState_addAnimation(state, -3, animation("a"), 0, 0), nullptr);
  // A huge index is refused as well, without growing the track array.
  EXPECT_EQ(spAnimationState_setAnimation(state, 1 << 30, animation("a"), 0), nullptr);
  EXPECT_TRUE(log.contains("Spine: setAnimation: invalid track index -1"));
  EXPECT_TRUE(log.contains("Spine: addAnimation: invalid track index -3"));
  // No refused call created any track.
  EXPECT_EQ(state->tracksCount, 0);
  spAnimationState_clearTrack(state, -1);
  EXPECT_EQ(spAnimationState_getCurrent(state, -1), nullptr);
  // Clearing or reading track -1 does nothing and reports no end.
  EXPECT_TRUE(recorder.log.empty());
}

}  // namespace

namespace {

// Listeners that replace or clear the track while an entry is being replaced leave a
// consistent track (and nothing freed is touched).
TEST_F(SpineAnimationState, EndListenerChangesTrack) {
  spAnimationState_setAnimation(state, 0, animation("a"), 1);
  bool once = true;
  // The flag lets only the first end event replace the track, because the nested setAnimation
  // reports an end of its own.
  recorder.hook = [&](spAnimationState* s, int track, spEventType type) {
    if (type == SP_ANIMATION_END && once) {
      once = false;
      spAnimationState_setAnimation(s, track, animation("c"), 1);
    }
  };
  spTrackEntry* b = spAnimationState_setAnimation(state, 0, animation("b"), 1);
  ASSERT_NE(b, nullptr);
  // The entry from the outer call is current after the hook's nested replacement, not c.
  EXPECT_EQ(spAnimationState_getCurrent(state, 0), b);
  step(0.1f);
  EXPECT_FLOAT_EQ(rotation(), 180);

  // Clearing every track while a queued entry takes over.
  spAnimationState_addAnimation(state, 0, animation("c"), 0, 0.05f);
  // The hook removes itself before clearing, so the end events reported by clearTracks don't call
  // it again.
  recorder.hook = [&](spAnimationState* s, int, spEventType type) {
    if (type == SP_ANIMATION_END) {
      recorder.hook = nullptr;
      spAnimationState_clearTracks(s);
    }
  };
  step(0.1f);
  step(0.1f);
  spTrackEntry* current = spAnimationState_getCurrent(state, 0);
  ASSERT_NE(current, nullptr);
  // The queued c survives the clear that its own takeover triggered.
  EXPECT_STREQ(current->animation->name, "c");
}

}  // namespace
