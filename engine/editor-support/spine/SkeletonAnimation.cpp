/*
 * Drives a Spine animation state on top of a SkeletonRenderer and turns the state's events into
 * std::function callbacks. initialize builds an animation state data and state from the skeleton's
 * data, stores this node as the state's rendererObject, and installs animationCallback and
 * disposeTrackEntry, which route events to onAnimationStateEvent and free per-entry
 * TrackEntryListeners. Each public call that can reach listeners runs inside a StateCall, which
 * calls retain and release around it and counts nesting so initialize can refuse to rebuild the
 * state mid-call. update advances the state by the scaled time, applies it to the skeleton, then
 * recomputes world transforms.
 */
#include "editor-support/spine/SkeletonAnimation.h"

#include <new>

#include "editor-support/spine/Skeleton.h"
#include "foundation/Log.h"

namespace spine {

namespace {

// Each listener runs on a copy: it may replace itself or free its holder.
template <typename Listeners>
void dispatch(const Listeners& listeners, int trackIndex, spEventType type, spEvent* event, int loopCount) {
  // Only these four event types reach a listener; any other type falls to default and is ignored.
  // An empty std::function tests false, so an unset listener is skipped.
  switch (type) {
    case SP_ANIMATION_START:
      if (auto listener = listeners.startListener) listener(trackIndex);
      break;
    case SP_ANIMATION_END:
      if (auto listener = listeners.endListener) listener(trackIndex);
      break;
    case SP_ANIMATION_COMPLETE:
      if (auto listener = listeners.completeListener) listener(trackIndex, loopCount);
      break;
    case SP_ANIMATION_EVENT:
      if (auto listener = listeners.eventListener) listener(trackIndex, event);
      break;
    default:
      break;
  }
}

}  // namespace

// Copying is deleted so each guard makes exactly one retain/release pair and one
// increment/decrement of _stateCalls, in constructor and destructor order.
class SkeletonAnimation::StateCall {
 public:
  explicit StateCall(SkeletonAnimation* node) : _node(node) {
    _node->retain();
    ++_node->_stateCalls;
  }
  ~StateCall() {
    --_node->_stateCalls;
    _node->release();
  }
  StateCall(const StateCall&) = delete;
  StateCall& operator=(const StateCall&) = delete;

 private:
  SkeletonAnimation* _node;
};

// Matches the state's listener pointer type. It recovers the node from the rendererObject set in
// initialize; a null rendererObject drops the event.
void animationCallback(spAnimationState* state, int32_t trackIndex, spEventType type, spEvent* event,
                       int32_t loopCount) {
  if (auto* node = static_cast<SkeletonAnimation*>(state->rendererObject))
    node->onAnimationStateEvent(trackIndex, type, event, loopCount);
}

// Deletes the TrackEntryListeners kept in the entry's rendererObject (deleting null does nothing)
// and clears the pointer before the library's own dispose frees the entry.
void disposeTrackEntry(spTrackEntry* entry) {
  delete static_cast<TrackEntryListeners*>(entry->rendererObject);
  entry->rendererObject = nullptr;
  _spTrackEntry_dispose(entry);
}

// Nothrow new makes allocation failure return null. If init fails, the node is deleted directly,
// since it was never autoreleased. initialize is called here because the default constructor does
// not call it.
SkeletonAnimation* SkeletonAnimation::createWithFile(const std::string& skeletonDataFile,
                                                     const std::string& atlasFile, float scale) {
  auto* node = new (std::nothrow) SkeletonAnimation();
  if (node && node->initWithFile(skeletonDataFile, atlasFile, scale)) {
    node->initialize();
    node->autorelease();
    return node;
  }
  delete node;
  return nullptr;
}

// Calls initialize only after the SkeletonRenderer base has loaded the skeleton, since initialize
// needs _skeleton.
SkeletonAnimation::SkeletonAnimation(const std::string& skeletonDataFile, const std::string& atlasFile, float scale)
    : SkeletonRenderer(skeletonDataFile, atlasFile, scale) {
  initialize();
}

// The state data is freed only when this node owns it. _state is nulled, so a second call does
// nothing.
void SkeletonAnimation::disposeState() {
  if (!_state) return;
  if (_ownsAnimationStateData) spAnimationStateData_dispose(_state->data);
  spAnimationState_dispose(_state);
  _state = nullptr;
}

// Refusing while _stateCalls is positive matters because disposeState would free the state that
// the calling listener is running inside. The old state is freed first. If the state cannot be
// built, its data is freed too and _state stays null, so every other method becomes a no-op.
void SkeletonAnimation::initialize() {
  if (!_skeleton) return;
  if (_stateCalls > 0) {
    kite::log("SkeletonAnimation: initialize refused inside one of its listeners");
    return;
  }
  disposeState();
  _ownsAnimationStateData = true;
  spAnimationStateData* data = spAnimationStateData_create(_skeleton->data);
  if (!data) return;
  _state = spAnimationState_create(data);
  if (!_state) {
    spAnimationStateData_dispose(data);
    return;
  }
  _state->rendererObject = this;
  _state->listener = animationCallback;
  _state->disposeTrackEntry = disposeTrackEntry;
}

SkeletonAnimation::~SkeletonAnimation() {
  // Listeners must not run for the tracks disposed with the state.
  if (_state) _state->listener = nullptr;
  disposeState();
}

// The base update runs before the state check, so rendering updates continue without a state. For
// example, with _timeScale 0.5 and deltaTime 0.032, the state advances 0.016. World transforms are
// recomputed last so they reflect what apply just set.
void SkeletonAnimation::update(float deltaTime) {
  SkeletonRenderer::update(deltaTime);
  if (!_state || !_skeleton) return;
  StateCall call(this);
  deltaTime *= _timeScale;
  spAnimationState_update(_state, deltaTime);
  spAnimationState_apply(_state, _skeleton);
  spSkeleton_updateWorldTransform(_skeleton);
}

// Does nothing without a state; the names go to the state data as C strings.
void SkeletonAnimation::setMix(const std::string& fromAnimation, const std::string& toAnimation, float duration) {
  if (_state) spAnimationStateData_setMixByName(_state->data, fromAnimation.c_str(), toAnimation.c_str(), duration);
}

// A missing animation is logged and returns null before the state is touched, so no guard is taken
// and no listener runs.
spTrackEntry* SkeletonAnimation::setAnimation(int trackIndex, const std::string& name, bool loop) {
  if (!_state) return nullptr;
  spAnimation* animation = spSkeletonData_findAnimation(_skeleton->data, name.c_str());
  if (!animation) {
    kite::log("Spine: Animation not found: %s", name.c_str());
    return nullptr;
  }
  StateCall call(this);
  return spAnimationState_setAnimation(_state, trackIndex, animation, loop);
}

spTrackEntry* SkeletonAnimation::addAnimation(int trackIndex, const std::string& name, bool loop, float delay) {
  if (!_state) return nullptr;
  spAnimation* animation = spSkeletonData_findAnimation(_skeleton->data, name.c_str());
  if (!animation) {
    kite::log("Spine: Animation not found: %s", name.c_str());
    return nullptr;
  }
  StateCall call(this);
  return spAnimationState_addAnimation(_state, trackIndex, animation, loop, delay);
}

// Null when there is no state; no guard is taken because this only reads.
spTrackEntry* SkeletonAnimation::getCurrent(int trackIndex) {
  return _state ? spAnimationState_getCurrent(_state, trackIndex) : nullptr;
}

void SkeletonAnimation::clearTracks() {
  if (!_state) return;
  StateCall call(this);
  spAnimationState_clearTracks(_state);
}

void SkeletonAnimation::clearTrack(int trackIndex) {
  if (!_state) return;
  StateCall call(this);
  spAnimationState_clearTrack(_state, trackIndex);
}

// Builds references to the four member listeners under the field names TrackEntryListeners uses,
// so one dispatch template serves both. dispatch copies the one it calls, so a listener that
// replaces its member does not destroy the running function.
void SkeletonAnimation::onAnimationStateEvent(int trackIndex, spEventType type, spEvent* event, int loopCount) {
  struct {
    const StartListener& startListener;
    const EndListener& endListener;
    const CompleteListener& completeListener;
    const EventListener& eventListener;
  } listeners{_startListener, _endListener, _completeListener, _eventListener};
  dispatch(listeners, trackIndex, type, event, loopCount);
}

// Uses whichever entry is current on the track at the time of the call. An entry with no
// TrackEntryListeners drops the event.
void SkeletonAnimation::onTrackEntryEvent(int trackIndex, spEventType type, spEvent* event, int loopCount) {
  spTrackEntry* entry = getCurrent(trackIndex);
  if (!entry || !entry->rendererObject) return;
  dispatch(*static_cast<TrackEntryListeners*>(entry->rendererObject), trackIndex, type, event, loopCount);
}

}  // namespace spine
