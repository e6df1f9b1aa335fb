// The timeline action: plays the timelines of a node tree at 60 frames per
// second, scaled by a speed factor.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "editor-support/studio/timeline/Timeline.h"
#include "nodes/Action.h"
#include "nodes/Node.h"

namespace kitestudio {
namespace timeline {

// A named range of frames. play(name, loop) plays from startIndex to endIndex.
struct AnimationInfo {
  AnimationInfo() = default;
  AnimationInfo(const std::string& otherName, int otherStart, int otherEnd)
      : name(otherName), startIndex(otherStart), endIndex(otherEnd) {}
  std::string name;
  int startIndex = 0;
  int endIndex = 0;
};

// Carries the action tag by which a node's timelines find it.
class ActionTimelineData : public kite::Ref {
 public:
  // Returns an autoreleased instance carrying actionTag, or null on failure.
  static ActionTimelineData* create(int actionTag);

  virtual void setActionTag(int actionTag) { _actionTag = actionTag; }
  virtual int getActionTag() const { return _actionTag; }
  virtual bool init(int actionTag);

 protected:
  int _actionTag = 0;
};

// Playback state lives in _time, _currentFrame and the start–end frame range. Listeners fire on
// frame events and when the end frame is reached.
class ActionTimeline : public kite::Action {
 public:
  static ActionTimeline* create();

  ActionTimeline();
  ~ActionTimeline() override;

  ActionTimeline* clone() const override;
  // Not reversible: reverse always returns null.
  ActionTimeline* reverse() const override { return nullptr; }
  // Never finishes on its own, so the action keeps being stepped; a paused or ended play simply
  // does nothing in step.
  bool isDone() const override { return false; }
  void startWithTarget(kite::Node* target) override;
  void step(float delta) override;

  // Plays a range registered through addAnimationInfo; unknown names are ignored.
  virtual void play(std::string animationName, bool loop);
  virtual bool init();

  virtual void gotoFrameAndPlay(int startIndex);
  virtual void gotoFrameAndPlay(int startIndex, bool loop);
  virtual void gotoFrameAndPlay(int startIndex, int endIndex, bool loop);
  virtual void gotoFrameAndPlay(int startIndex, int endIndex, int currentFrameIndex, bool loop);
  // Jumps the timelines to startIndex and pauses. The end frame is left as it was.
  virtual void gotoFrameAndPause(int startIndex);

  virtual void pause() { _playing = false; }
  virtual void resume() { _playing = true; }
  virtual bool isPlaying() const { return _playing; }

  virtual void setTimeSpeed(float speed) { _timeSpeed = speed; }
  virtual float getTimeSpeed() const { return _timeSpeed; }
  virtual void setDuration(int duration) { _duration = duration; }
  virtual int getDuration() const { return _duration; }
  virtual int getStartFrame() const { return _startFrame; }
  virtual int getEndFrame() const { return _endFrame; }
  // Accepts only frames inside the start–end range, and does not move the timelines until the next
  // step.
  virtual void setCurrentFrame(int frameIndex);
  virtual int getCurrentFrame() const { return _currentFrame; }

  virtual void addTimeline(Timeline* timeline);
  virtual void removeTimeline(Timeline* timeline);
  virtual const kite::Vector<Timeline*>& getTimelines() const { return _timelineList; }

  virtual void addAnimationInfo(const AnimationInfo& info);
  virtual void removeAnimationInfo(std::string animationName);
  virtual bool IsAnimationInfoExists(const std::string& animationName);
  virtual AnimationInfo getAnimationInfo(const std::string& animationName);

  // Receives the frames passed to emitFrameEvent. The listener runs on a copy, so it may replace
  // itself.
  void setFrameEventCallFunc(std::function<void(Frame*)> listener) { _frameEventListener = std::move(listener); }
  void clearFrameEventCallFunc() { _frameEventListener = nullptr; }
  // Runs when playback reaches the end frame.
  void setLastFrameCallFunc(std::function<void()> listener) { _lastFrameListener = std::move(listener); }
  void clearLastFrameCallFunc() { _lastFrameListener = nullptr; }

  virtual void emitFrameEvent(Frame* frame);

 protected:
  virtual void gotoFrame(int frameIndex);
  virtual void stepToFrame(int frameIndex);

  // Timelines grouped by action tag. startWithTarget binds each group to the node that has that
  // tag.
  std::map<int, kite::Vector<Timeline*>> _timelineMap;
  // The same timelines in insertion order; step and the jumps walk this list.
  kite::Vector<Timeline*> _timelineList;
  // A frame count used as the default end frame; when it is zero, step does nothing.
  int _duration = 0;
  // Play time in seconds; the frame index is the time divided by _frameInternal.
  double _time = 0;
  float _timeSpeed = 1.0f;
  // Seconds per frame, which gives 60 frames per second.
  float _frameInternal = 1.0f / 60.0f;
  bool _playing = false;
  int _currentFrame = 0;
  // Together with _endFrame, the inclusive range that playback runs over.
  int _startFrame = 0;
  int _endFrame = 0;
  // Whether step restarts at _startFrame after passing _endFrame.
  bool _loop = false;
  std::function<void(Frame*)> _frameEventListener;
  std::function<void()> _lastFrameListener;
  std::map<std::string, AnimationInfo> _animationInfos;

 private:
  void moveTimelines(void (Timeline::*move)(int), int frameIndex);
  void emitLastFrame();

  // Incremented on every add to or remove from _timelineList.
  unsigned int _timelineListChanges = 0;
};

// Calls `callback` on `parent` and then on every node below it, pre-order.
void foreachNodeDescendant(kite::Node* parent, std::function<void(kite::Node*)> callback);

// A node holding a loaded tree's root together with the action that plays it.
class ActionTimelineNode : public kite::Node {
 public:
  static ActionTimelineNode* create(kite::Node* root, ActionTimeline* action);

  bool init() override;
  virtual bool init(kite::Node* root, ActionTimeline* action);

  virtual void setRoot(kite::Node* root) { _root = root; }
  virtual kite::Node* getRoot() { return _root; }
  virtual void setActionTimeline(ActionTimeline* action) { _action = action; }
  virtual ActionTimeline* getActionTimeline() { return _action; }

 protected:
  // A weak reference. init also adds the root as a child; setRoot only records it.
  kite::WeakRef<kite::Node> _root;
  kite::WeakRef<ActionTimeline> _action;  // not retained
};

}  // namespace timeline
}  // namespace kitestudio
