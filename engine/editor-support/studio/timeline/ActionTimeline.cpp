/*
 * Plays keyframed timelines as an engine action. Each Timeline carries an action tag, and
 * startWithTarget binds it to the node in the target's tree whose ComExtensionData component has
 * that tag. The action keeps its timelines twice: grouped by tag in a map and in one flat list.
 * addTimeline and removeTimeline keep both containers, each timeline's back pointer and a change
 * counter in step. step advances a time in seconds by delta times speed, turns it into a frame
 * index at 1/60 s per frame, and moves every timeline there, then either loops back to the start
 * frame or stops at the end. ActionTimelineNode holds a loaded root node beside its action.
 */
#include "editor-support/studio/timeline/ActionTimeline.h"

#include <new>

#include "editor-support/studio/ComExtensionData.h"
#include "foundation/KeepAlive.h"
#include "foundation/Log.h"
#include "foundation/Utils.h"

namespace kitestudio {
namespace timeline {

using kite::Node;

// ActionTimelineData

ActionTimelineData* ActionTimelineData::create(int actionTag) {
  // If init fails, the object is deleted and null is returned; on success the object is
  // autoreleased.
  auto* data = new (std::nothrow) ActionTimelineData();
  if (data && data->init(actionTag)) {
    data->autorelease();
    return data;
  }
  delete data;
  return nullptr;
}

bool ActionTimelineData::init(int actionTag) {
  _actionTag = actionTag;
  return true;
}

// ActionTimeline

ActionTimeline* ActionTimeline::create() {
  auto* action = new (std::nothrow) ActionTimeline();
  if (action && action->init()) {
    action->autorelease();
    return action;
  }
  delete action;
  return nullptr;
}

ActionTimeline::ActionTimeline() = default;

ActionTimeline::~ActionTimeline() {
  // Clears each timeline's back pointer, so no timeline still refers to this action after it is
  // destroyed.
  for (Timeline* timeline : _timelineList) timeline->setActionTimeline(nullptr);
}

bool ActionTimeline::init() { return true; }

void ActionTimeline::play(std::string name, bool loop) {
  auto it = _animationInfos.find(name);
  // An unknown name leaves playback as it was.
  if (it == _animationInfos.end()) return;
  gotoFrameAndPlay(it->second.startIndex, it->second.endIndex, loop);
}

// The overloads fill in defaults one at a time: loop is true, the end frame is _duration, and the
// current frame is startIndex.
void ActionTimeline::gotoFrameAndPlay(int startIndex) { gotoFrameAndPlay(startIndex, true); }

void ActionTimeline::gotoFrameAndPlay(int startIndex, bool loop) { gotoFrameAndPlay(startIndex, _duration, loop); }

void ActionTimeline::gotoFrameAndPlay(int startIndex, int endIndex, bool loop) {
  gotoFrameAndPlay(startIndex, endIndex, startIndex, loop);
}

void ActionTimeline::gotoFrameAndPlay(int startIndex, int endIndex, int currentFrameIndex, bool loop) {
  _startFrame = startIndex;
  _endFrame = endIndex;
  _currentFrame = currentFrameIndex;
  _loop = loop;
  // The time is derived from the frame so that step continues from there. For example, frame 30 at
  // 1/60 s per frame gives 0.5 s.
  _time = static_cast<float>(currentFrameIndex) * _frameInternal;
  resume();
  // gotoFrame moves the timelines only once a target is set; before startWithTarget this call only
  // records the range.
  gotoFrame(_currentFrame);
}

void ActionTimeline::gotoFrameAndPause(int startIndex) {
  // The end frame is left unchanged, so a later resume plays up to the previous end.
  _startFrame = _currentFrame = startIndex;
  _time = static_cast<float>(startIndex) * _frameInternal;
  pause();
  gotoFrame(_currentFrame);
}

void ActionTimeline::setCurrentFrame(int frameIndex) {
  // Frames outside the current start–end range are ignored. The timelines themselves move only on
  // the next step.
  if (frameIndex < _startFrame || frameIndex > _endFrame) return;
  _currentFrame = frameIndex;
  _time = static_cast<float>(frameIndex) * _frameInternal;
}

ActionTimeline* ActionTimeline::clone() const {
  ActionTimeline* action = ActionTimeline::create();
  if (!action) return nullptr;
  action->setDuration(_duration);
  action->setTimeSpeed(_timeSpeed);
  // Timelines are cloned group by group, in ascending tag order, so the clone's flat list may be
  // ordered differently. Play state, the frame range and the listeners are not copied.
  for (const auto& group : _timelineMap)
    for (Timeline* timeline : group.second) action->addTimeline(timeline->clone());
  for (const auto& info : _animationInfos) action->addAnimationInfo(info.second);
  return action;
}

void ActionTimeline::step(float delta) {
  // Nothing happens when the action is paused, has no timelines, or has a duration of zero.
  if (!_playing || _timelineMap.empty() || _duration == 0) return;
  kite::KeepAlive hold(this);  // a callback may drop the action

  _time += delta * _timeSpeed;
  const float endTime = static_cast<float>(_endFrame) * _frameInternal;
  // endOffset is how far the time has run past the end frame. Anything less than one frame
  // interval past still counts as inside the range.
  const float endOffset = static_cast<float>(_time - endTime);

  // Example with end frame 60: a time of 1.005 s gives an offset of 0.005, which is under 1/60, so
  // the playhead lands on frame 60 and the last-frame listener fires. A time of 1.02 s is more
  // than one interval past and takes the else branch.
  if (endOffset < _frameInternal) {
    _currentFrame = kite::utils::truncateToInt32(_time / _frameInternal);
    // Within the last interval the playhead is on the end frame, even when
    // float rounding leaves the quotient just below it.
    if (endOffset >= 0) _currentFrame = _endFrame;
    stepToFrame(_currentFrame);
    if (endOffset >= 0) emitLastFrame();
  } else {
    // When the time is more than one interval past the end, a looping action restarts at the start
    // frame and drops the overshoot. A non-looping action stops, because _playing becomes false,
    // and clamps to the end frame.
    _playing = _loop;
    if (_playing) {
      gotoFrameAndPlay(_startFrame, _endFrame, true);
    } else {
      _time = endTime;
      // If the playhead is already on the end frame, the end step and the last-frame listener are
      // not run again.
      if (_currentFrame != _endFrame) {
        _currentFrame = _endFrame;
        stepToFrame(_currentFrame);
        emitLastFrame();
      }
    }
  }
}

void foreachNodeDescendant(Node* parent, std::function<void(Node*)> callback) {
  // Walks the tree in pre-order: the node first, then each child's subtree. parent must not be
  // null.
  callback(parent);
  for (Node* child : parent->getChildren()) foreachNodeDescendant(child, callback);
}

void ActionTimeline::startWithTarget(Node* target) {
  Action::startWithTarget(target);
  if (!target) return;  // no node: no tag to take, no timelines to bind
  // The action takes the target's tag.
  setTag(target->getTag());
  // Each node in the tree that carries ComExtensionData has its tag looked up. The timelines in
  // the matching group get that node. Nodes without a matching group, and groups without a
  // matching node, stay unbound.
  foreachNodeDescendant(target, [this](Node* node) {
    auto* data = dynamic_cast<ComExtensionData*>(node->getComponent("ComExtensionData"));
    if (!data) return;
    auto it = _timelineMap.find(data->getActionTag());
    if (it == _timelineMap.end()) return;
    kite::Vector<Timeline*> group = it->second;
    for (Timeline* timeline : group) timeline->setNode(node);
  });
}

void ActionTimeline::addTimeline(Timeline* timeline) {
  if (!timeline) return;
  // operator[] creates an empty group for a new tag. A timeline that is already in its group is
  // not added a second time.
  kite::Vector<Timeline*>& group = _timelineMap[timeline->getActionTag()];
  if (group.contains(timeline)) return;
  _timelineList.pushBack(timeline);
  // The counter lets moveTimelines notice that the list changed during a walk.
  ++_timelineListChanges;
  group.pushBack(timeline);
  timeline->setActionTimeline(this);
}

void ActionTimeline::removeTimeline(Timeline* timeline) {
  if (!timeline) return;
  auto it = _timelineMap.find(timeline->getActionTag());
  if (it == _timelineMap.end() || !it->second.contains(timeline)) return;
  // The retain keeps the timeline alive while it is erased from both containers, until its back
  // pointer is cleared; the release comes last.
  timeline->retain();
  it->second.eraseObject(timeline);
  _timelineList.eraseObject(timeline);
  ++_timelineListChanges;
  timeline->setActionTimeline(nullptr);
  timeline->release();
}

// emplace keeps an existing entry, so adding a second info with the same name leaves the first one
// in place.
void ActionTimeline::addAnimationInfo(const AnimationInfo& info) { _animationInfos.emplace(info.name, info); }

void ActionTimeline::removeAnimationInfo(std::string name) { _animationInfos.erase(name); }

bool ActionTimeline::IsAnimationInfoExists(const std::string& name) { return _animationInfos.count(name) != 0; }

AnimationInfo ActionTimeline::getAnimationInfo(const std::string& name) {
  auto it = _animationInfos.find(name);
  if (it != _animationInfos.end()) return it->second;
  kite::log("ActionTimeline: no animation named \"%s\"", name.c_str());
  // A missing name is logged and yields an info with an empty name and a range of 0 to 0.
  return AnimationInfo();
}

// The listeners run on copies: one may replace itself while it runs.
void ActionTimeline::emitFrameEvent(Frame* frame) {
  if (auto listener = _frameEventListener) listener(frame);
}

void ActionTimeline::emitLastFrame() {
  if (auto listener = _lastFrameListener) listener();
}

void ActionTimeline::gotoFrame(int frameIndex) {
  // Without a target there are no bound nodes, so jumps are skipped. stepToFrame has no such
  // check.
  if (!_target) return;
  moveTimelines(&Timeline::gotoFrame, frameIndex);
}

void ActionTimeline::stepToFrame(int frameIndex) { moveTimelines(&Timeline::stepToFrame, frameIndex); }

// Frame callbacks may add or remove timelines, or drop the action: the walk
// holds the action and a copy of the list (which holds every timeline in it),
// and skips the timelines that left the action meanwhile.
void ActionTimeline::moveTimelines(void (Timeline::*move)(int), int frameIndex) {
  kite::KeepAlive hold(this);
  const kite::Vector<Timeline*> timelines = _timelineList;
  const unsigned int listed = _timelineListChanges;
  // If the counter is unchanged, the list still matches the copy and the contains search is
  // skipped. Timelines added during the walk are not moved until the next call.
  for (Timeline* timeline : timelines)
    if (listed == _timelineListChanges || _timelineList.contains(timeline)) (timeline->*move)(frameIndex);
}

// ActionTimelineNode

ActionTimelineNode* ActionTimelineNode::create(Node* root, ActionTimeline* action) {
  auto* node = new (std::nothrow) ActionTimelineNode();
  if (node && node->init(root, action)) {
    node->autorelease();
    return node;
  }
  delete node;
  return nullptr;
}

bool ActionTimelineNode::init() { return Node::init(); }

bool ActionTimelineNode::init(Node* root, ActionTimeline* action) {
  _root = root;
  _action = action;
  if (_root) {
    // The hold keeps the root alive from the moment it leaves its old parent until it is added
    // here.
    kite::KeepAlive hold(_root.get());
    _root->removeFromParent();
    addChild(_root);
  }
  // Always succeeds; a null root leaves the node without a child.
  return true;
}

}  // namespace timeline
}  // namespace kitestudio
