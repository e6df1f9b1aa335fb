// A skeleton renderer with an animation state, whose events become callbacks.
#pragma once

#include <functional>
#include <string>

#include "editor-support/spine/AnimationState.h"
#include "editor-support/spine/SkeletonRenderer.h"

namespace spine {

using StartListener = std::function<void(int trackIndex)>;
using EndListener = std::function<void(int trackIndex)>;
using CompleteListener = std::function<void(int trackIndex, int loopCount)>;
using EventListener = std::function<void(int trackIndex, spEvent* event)>;

// Listeners a track entry may carry in its renderer object.
struct TrackEntryListeners {
  StartListener startListener;
  EndListener endListener;
  CompleteListener completeListener;
  EventListener eventListener;
};

class SkeletonAnimation : public SkeletonRenderer {
 public:
  // Null (with a log line) when the atlas or the skeleton cannot be loaded.
  static SkeletonAnimation* createWithFile(const std::string& skeletonDataFile, const std::string& atlasFile,
                                           float scale = 1);

  SkeletonAnimation(const std::string& skeletonDataFile, const std::string& atlasFile, float scale = 1);
  ~SkeletonAnimation() override;

  void update(float deltaTime) override;

  virtual void onAnimationStateEvent(int trackIndex, spEventType type, spEvent* event, int loopCount);
  virtual void onTrackEntryEvent(int trackIndex, spEventType type, spEvent* event, int loopCount);

  void initialize();
  void setMix(const std::string& fromAnimation, const std::string& toAnimation, float duration);
  spTrackEntry* setAnimation(int trackIndex, const std::string& name, bool loop);
  spTrackEntry* addAnimation(int trackIndex, const std::string& name, bool loop, float delay = 0);
  spTrackEntry* getCurrent(int trackIndex = 0);
  void clearTracks();
  void clearTrack(int trackIndex = 0);

  void setStartListener(const StartListener& listener) { _startListener = listener; }
  void setEndListener(const EndListener& listener) { _endListener = listener; }
  void setCompleteListener(const CompleteListener& listener) { _completeListener = listener; }
  void setEventListener(const EventListener& listener) { _eventListener = listener; }

  spAnimationState* getState() const { return _state; }

 protected:
  SkeletonAnimation() = default;
  void disposeState();

  spAnimationState* _state = nullptr;
  bool _ownsAnimationStateData = true;
  StartListener _startListener;
  EndListener _endListener;
  CompleteListener _completeListener;
  EventListener _eventListener;

 private:
  // Held around each call into the state: its listeners may drop or reset the node.
  class StateCall;
  int _stateCalls = 0;
};

void animationCallback(spAnimationState* state, int32_t trackIndex, spEventType type, spEvent* event,
                       int32_t loopCount);
void disposeTrackEntry(spTrackEntry* entry);

}  // namespace spine
