// Transitions that turn the outgoing scene away like a card in the first half
// and the incoming one in during the second, with an orbit camera on each.
#pragma once

#include "actions/TransitionScene.h"

namespace kite {

#define KT_FLIP_TRANSITION(T)                                                  \
  class T : public TransitionSceneOriented {                                   \
   public:                                                                     \
    static T* create(float t, Scene* scene, Orientation orientation);          \
    static T* create(float t, Scene* scene);                                   \
    T() = default;                                                             \
    ~T() override;                                                             \
    void onEnter() override;                                                   \
  };

KT_FLIP_TRANSITION(TransitionFlipX)
KT_FLIP_TRANSITION(TransitionFlipY)
KT_FLIP_TRANSITION(TransitionFlipAngular)
KT_FLIP_TRANSITION(TransitionZoomFlipX)
KT_FLIP_TRANSITION(TransitionZoomFlipY)
KT_FLIP_TRANSITION(TransitionZoomFlipAngular)

#undef KT_FLIP_TRANSITION

}  // namespace kite
