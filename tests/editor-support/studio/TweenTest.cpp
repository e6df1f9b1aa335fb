#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "editor-support/studio/ArmatureDatas.h"
#include "editor-support/studio/Bone.h"
#include "editor-support/studio/Tween.h"
#include "nodes/NodeFixture.h"
#include "support/ClearPool.h"

namespace kitestudio {
namespace {

constexpr float kStep = 1.0f / 60;

struct Key {
  int frameIndex;
  float x;
  int displayIndex = 0;
  int tweenEasing = 0;
};

// A track of key frames; x carries the pose under test.
class Track {
 public:
  Track(float duration, const std::vector<Key>& keys) {
    data = new MovementBoneData();
    data->init();
    data->duration = duration;
    for (const Key& k : keys) {
      auto* frame = new FrameData();
      frame->frameIndex = k.frameIndex;
      frame->x = k.x;
      frame->displayIndex = k.displayIndex;
      frame->tweenEasing = k.tweenEasing;
      data->addFrameData(frame);
      frame->release();
    }
  }
  ~Track() { data->release(); }
  FrameData* frame(int i) { return data->getFrameData(i); }
  MovementBoneData* data;
};

class TweenTest : public kite::test::NodeTest {
 protected:
  void SetUp() override {
    bone = Bone::create("arm");
    bone->retain();
    kite::test::clearPool();
  }
  void TearDown() override {
    bone->release();
    NodeTest::TearDown();
  }
  Tween* tween() { return bone->getTween(); }
  float x() { return bone->getTweenData()->x; }
  // Steps n frames and returns the tween data's x after each.
  std::vector<float> run(int n) {
    std::vector<float> xs;
    for (int i = 0; i < n; ++i) {
      tween()->update(kStep);
      xs.push_back(x());
    }
    return xs;
  }
  static void expectTrace(const std::vector<float>& got, const std::vector<float>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-3f) << "step " << i;
  }
  Bone* bone = nullptr;
};

// A looping track blends from the old pose over durationTo with a sine
// progress, then key frames drive the pose and wrap to the start.
TEST_F(TweenTest, LoopBlendsThenLoops) {
  Track track(11, {{0, 0}, {10, 100}});
  bone->getTweenData()->x = 50;
  tween()->play(track.data, 4, 10, 1, 0);
  EXPECT_FLOAT_EQ(x(), 50);
  const float s1 = std::sin(0.25f * 1.5707964f), s2 = std::sin(0.5f * 1.5707964f),
              s3 = std::sin(0.75f * 1.5707964f);
  expectTrace(run(16), {50 - 50 * s1, 50 - 50 * s2, 50 - 50 * s3, 0, 10, 20, 30, 40, 50, 60, 70,
                        80, 90, 100, 10, 20});
  EXPECT_TRUE(tween()->isPlaying());
  EXPECT_FALSE(tween()->isComplete());
}

// A once track with no blend starts at the first update and completes after
// durationTween frames; later updates change nothing.
TEST_F(TweenTest, OnceCompletes) {
  Track track(11, {{0, 0}, {10, 100}});
  tween()->play(track.data, 0, 10, 0, 0);
  std::vector<float> want = {0};
  for (int i = 1; i <= 10; ++i) want.push_back(10.0f * i);
  expectTrace(run(11), want);
  EXPECT_TRUE(tween()->isComplete());
  EXPECT_FALSE(tween()->isPlaying());
  bone->getTweenData()->x = -1;
  run(1);
  EXPECT_EQ(x(), -1);
}

// A single key frame with no length shows at play and stays playing.
TEST_F(TweenTest, SingleFrameShowsAtOnce) {
  Track track(0, {{0, 42}});
  tween()->play(track.data, 0, 10, 1, 0);
  EXPECT_FLOAT_EQ(x(), 42);
  bone->getTweenData()->x = 7;
  run(3);
  EXPECT_EQ(x(), 7);
  EXPECT_TRUE(tween()->isPlaying());
}

// Per-frame easing, the hold value, the custom curve without its parameters,
// and a hidden first key frame (the pose jumps to the shown frame).
TEST_F(TweenTest, KeyFrameEasing) {
  struct Case {
    const char* what;
    Key first;
    float atFrame5;
  };
  const Case cases[] = {
      {"quad in", {0, 0, 0, 4}, 25},
      {"hold", {0, 7, 0, 10000}, 7},
      {"custom, too few parameters", {0, 0, 0, -1}, 50},
      {"hidden first frame", {0, 0, -1, 0}, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Track track(11, {c.first, {10, 100}});
    if (c.first.tweenEasing == -1) {
      FrameData* f = track.frame(0);
      f->easingParamCount = 2;
      f->easingParams = new float[2]{0.3f, 0.7f};
    }
    tween()->play(track.data, 0, 10, 0, 0);
    run(6);
    EXPECT_NEAR(x(), c.atFrame5, 1e-3f);
  }
}

// A looping track with a delay blends toward its pose at the delay and goes on from there.
TEST_F(TweenTest, TrackDelay) {
  Track track(11, {{0, 0}, {10, 100}});
  track.data->delay = 0.5f;
  bone->getTweenData()->x = 20;
  tween()->play(track.data, 4, 10, 1, 0);
  EXPECT_FLOAT_EQ(x(), 20);
  const float s2 = std::sin(0.5f * 1.5707964f);
  const auto xs = run(5);
  EXPECT_NEAR(xs[1], 20 + 30 * s2, 1e-3f);
  EXPECT_NEAR(xs[3], 50, 1e-3f);
  EXPECT_NEAR(xs[4], 60, 1e-3f);
}

// A goto during the blend skips it; a goto on a track of one frame stays finite at 0.
TEST_F(TweenTest, GotoSkipsBlend) {
  Track track(11, {{0, 0}, {10, 100}});
  tween()->play(track.data, 4, 10, 1, 0);
  run(1);
  tween()->gotoAndPlay(5);
  EXPECT_FLOAT_EQ(tween()->getCurrentPercent(), 0.5f);
  expectTrace(run(2), {60, 70});

  tween()->gotoAndPause(2);
  EXPECT_TRUE(tween()->isPause());
  run(1);
  EXPECT_FLOAT_EQ(x(), 70);

  Track one(1, {{0, 5}, {0, 5}});
  tween()->play(one.data, 0, 1, 1, 0);
  tween()->gotoAndPlay(3);
  EXPECT_EQ(tween()->getCurrentPercent(), 0.0f);
  run(2);
  EXPECT_TRUE(std::isfinite(x()));
}

// Key frames set the bone's z order and blend function.
TEST_F(TweenTest, KeyFrameSetsZOrderAndBlend) {
  Track track(11, {{0, 0}, {10, 100}});
  track.frame(0)->zOrder = 3;
  track.frame(0)->blendFunc = kite::BlendFunc::ADDITIVE;
  EXPECT_FALSE(bone->isBlendDirty());
  tween()->play(track.data, 0, 10, 1, 0);
  EXPECT_EQ(bone->getLocalZOrder(), 3);
  EXPECT_EQ(bone->getBlendFunc().dst, kite::BlendFunc::ADDITIVE.dst);
  EXPECT_TRUE(bone->isBlendDirty());
}

// Colour is eased only when a key frame carries it, truncated to integers.
TEST_F(TweenTest, ColourEased) {
  Track track(11, {{0, 0}, {10, 100}});
  track.frame(1)->useColorInfo = true;
  track.frame(1)->r = 0;
  track.frame(1)->a = 100;
  tween()->play(track.data, 0, 10, 0, 0);
  run(6);
  EXPECT_EQ(bone->getTweenData()->r, 127);
  EXPECT_EQ(bone->getTweenData()->a, 177);
  EXPECT_EQ(bone->getTweenData()->g, 255);
}

// A track without key frames is refused; the tween keeps its state.
TEST_F(TweenTest, EmptyTrackRefused) {
  Track empty(10, {});
  tween()->play(empty.data, 0, 10, 1, 0);
  EXPECT_FALSE(tween()->isPlaying());
  EXPECT_EQ(tween()->getMovementBoneData(), nullptr);
}

}  // namespace
}  // namespace kitestudio
