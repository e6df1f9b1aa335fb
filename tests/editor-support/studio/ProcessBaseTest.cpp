#include <gtest/gtest.h>

#include "editor-support/studio/ProcessBase.h"

namespace kitestudio {
namespace {

// Exposes the clock's state and counts handler calls.
class ProbeProcess : public ProcessBase {
 public:
  void setRawDuration(int d) { _rawDuration = d; }
  void setLoopType(int t) { _loopType = t; }
  void setDurationTween(int d) { _durationTween = d; }
  int loopType() const { return _loopType; }
  float currentFrame() const { return _currentFrame; }
  int nextFrameIndex() const { return _nextFrameIndex; }
  int handled = 0;

 protected:
  void updateHandler() override { ++handled; }
};

// A new process is stopped; play starts it with the blend as its pass length.
TEST(ProcessBaseTest, PlayPauseResumeStop) {
  ProbeProcess p;
  EXPECT_TRUE(p.isComplete());
  EXPECT_TRUE(p.isPause());
  EXPECT_FALSE(p.isPlaying());
  EXPECT_EQ(p.loopType(), KT_LOOP_INITIAL);

  p.play(10, 20, 1, 7);
  EXPECT_FALSE(p.isComplete());
  EXPECT_FALSE(p.isPause());
  EXPECT_TRUE(p.isPlaying());
  EXPECT_EQ(p.nextFrameIndex(), 10);
  EXPECT_EQ(p.loopType(), KT_LOOP_INITIAL);  // left to the subclasses

  p.pause();
  EXPECT_TRUE(p.isPause());
  EXPECT_FALSE(p.isPlaying());
  p.resume();
  EXPECT_FALSE(p.isPause());
  EXPECT_TRUE(p.isPlaying());
  p.stop();
  EXPECT_TRUE(p.isComplete());
  EXPECT_FALSE(p.isPlaying());
}

// Frames advance by scale x dt / (1/60); percent is the share of the pass.
TEST(ProcessBaseTest, UpdateAdvancesAndWraps) {
  ProbeProcess p;
  p.setRawDuration(30);
  p.play(10, 10, 1, 0);
  p.update(1.0f / 30);
  EXPECT_NEAR(p.currentFrame(), 2.0f, 1e-4f);
  EXPECT_NEAR(p.getCurrentPercent(), 0.2f, 1e-5f);
  EXPECT_EQ(p.handled, 1);

  p.setProcessScale(2);
  p.update(5.0f / 60);  // 10 more frames: past the pass, frame wraps
  EXPECT_NEAR(p.getCurrentPercent(), 1.2f, 1e-4f);
  EXPECT_NEAR(p.currentFrame(), 2.0f, 1e-3f);
  EXPECT_EQ(p.getCurrentFrameIndex(), static_cast<int>(1.2f * 29));
}

// Updates that must change nothing: a stall over 1 s, paused, complete, no length.
TEST(ProcessBaseTest, UpdateSkips) {
  struct Case {
    const char* what;
    int rawDuration;
    bool pause;
    bool stop;
    float dt;
  };
  const Case cases[] = {
      {"stalled frame", 30, false, false, 1.5f},
      {"paused", 30, true, false, 1.0f / 60},
      {"complete", 30, false, true, 1.0f / 60},
      {"shorter than a frame", 0, false, false, 1.0f / 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProbeProcess p;
    p.setRawDuration(c.rawDuration);
    p.play(10, 10, 1, 0);
    if (c.pause) p.pause();
    if (c.stop) p.stop();
    p.update(c.dt);
    EXPECT_EQ(p.handled, 0);
    EXPECT_EQ(p.currentFrame(), 0.0f);
    EXPECT_EQ(p.getCurrentPercent(), 0.0f);
  }
}

// A blend of 0 frames ends at the first update: percent 1.
TEST(ProcessBaseTest, ZeroLengthPassIsDone) {
  ProbeProcess p;
  p.setRawDuration(30);
  p.play(0, 10, 1, 0);
  p.update(1.0f / 60);
  EXPECT_EQ(p.getCurrentPercent(), 1.0f);
  EXPECT_EQ(p.currentFrame(), 0.0f);
  EXPECT_EQ(p.handled, 1);
}

// gotoFrame skips a blend in progress and takes the full pass length.
TEST(ProcessBaseTest, GotoFrameSkipsBlend) {
  const int table[][2] = {{KT_LOOP_LOOP_BLENDING, KT_LOOP_LOOPING},
                          {KT_LOOP_ONCE_BLENDING, KT_LOOP_ONCE},
                          {KT_LOOP_LOOPING, KT_LOOP_LOOPING},
                          {KT_LOOP_ONCE, KT_LOOP_ONCE},
                          {KT_LOOP_SINGLE_FRAME, KT_LOOP_SINGLE_FRAME}};
  for (const auto& row : table) {
    ProbeProcess p;
    p.setLoopType(row[0]);
    p.setDurationTween(24);
    p.gotoFrame(5);
    EXPECT_EQ(p.loopType(), row[1]);
    EXPECT_EQ(p.nextFrameIndex(), 24);
  }
}

}  // namespace
}  // namespace kitestudio
