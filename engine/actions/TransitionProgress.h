// Transitions that show one snapshot of a scene through a progress timer over
// the live scenes and wipe it away (or grow it in) by percentage. Without a
// render texture, or without a timer (the plain base), they cut.
#pragma once

#include "actions/TransitionScene.h"
#include "foundation/Vec2.h"
#include "nodes/ProgressTimer.h"

namespace kite {

class RenderTexture;

// The tag of the timer child.
constexpr int kTransitionProgressTag = 0xC001;

class TransitionProgress : public TransitionScene {
 public:
  static TransitionProgress* create(float t, Scene* scene);
  TransitionProgress() = default;
  ~TransitionProgress() override;
  void onEnter() override;
  void onExit() override;

 protected:
  void sceneOrder() override;
  // Null here: the plain base has no shape of its own.
  virtual ProgressTimer* progressTimerNodeWithRenderTexture(RenderTexture* texture);
  virtual void setupTransition();

  // What a variant's timer builder sets: the reverse flag for radial timers,
  // the midpoint and change rate for bars.
  struct TimerShape {
    ProgressTimer::Type type;
    bool reverseDirection;
    Vec2 midpoint;
    Vec2 barChangeRate;
    float percentage;
  };
  static ProgressTimer* timerWithShape(RenderTexture* texture, const TimerShape& shape);

  float _to = 0.0f;
  float _from = 0.0f;
  Scene* _sceneToBeModified = nullptr;
};

#define KT_PROGRESS_TRANSITION(T)                                                  \
  class T : public TransitionProgress {                                            \
   public:                                                                         \
    static T* create(float t, Scene* scene);                                       \
    T() = default;                                                                 \
    ~T() override;                                                                 \
                                                                                   \
   protected:                                                                      \
    ProgressTimer* progressTimerNodeWithRenderTexture(RenderTexture* texture) override; \
  };

KT_PROGRESS_TRANSITION(TransitionProgressRadialCCW)
KT_PROGRESS_TRANSITION(TransitionProgressRadialCW)
KT_PROGRESS_TRANSITION(TransitionProgressHorizontal)
KT_PROGRESS_TRANSITION(TransitionProgressVertical)
KT_PROGRESS_TRANSITION(TransitionProgressOutIn)

#undef KT_PROGRESS_TRANSITION

// The incoming snapshot grows from the centre over both live scenes.
class TransitionProgressInOut : public TransitionProgress {
 public:
  static TransitionProgressInOut* create(float t, Scene* scene);
  TransitionProgressInOut() = default;
  ~TransitionProgressInOut() override;

 protected:
  ProgressTimer* progressTimerNodeWithRenderTexture(RenderTexture* texture) override;
  void sceneOrder() override;
  void setupTransition() override;
};

}  // namespace kite
