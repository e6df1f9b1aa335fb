/*
 * Defines six flip transitions from one macro; they differ in the FlipAngles preset and in whether
 * they zoom. Each onEnter calls runFlip on both scenes. runFlip hides the incoming scene and
 * orbits the camera around the outgoing one for the first half. It then shows and orbits the
 * incoming scene for the second half and ends with the transition's finish action.
 */
#include "actions/TransitionFlip.h"

#include "actions/ActionCamera.h"
#include "actions/ActionInstant.h"
#include "actions/ActionInterval.h"
#include "actions/ActionTransform.h"

namespace kite {

namespace {

// Holds the camera tilt angle for each scene and the orientation value that selects the positive
// sweep.
struct FlipAngles {
  float inX;
  float outX;
  int positiveWhen;  // the orientation value that selects the positive sweep
};

constexpr FlipAngles kAxisX{0.0f, 0.0f, 1};
constexpr FlipAngles kAxisY{90.0f, 90.0f, 0};
constexpr FlipAngles kAngular{-45.0f, 45.0f, 1};

// Out turns a quarter turn and hides at the half; in shows edge-on and turns
// the rest, then finishes. With zoom, out shrinks to half and in grows back.
void runFlip(Scene* in, Scene* out, float d, TransitionScene::Orientation orientation, const FlipAngles& angles,
             bool zoom, FiniteTimeAction* finish) {
  in->setVisible(false);
  // For the X flip, orientation value 1 is positive. The outgoing scene then sweeps 0 to 90 and
  // the incoming one 270 to 360; otherwise they sweep 0 to -90 and 90 to 0.
  bool positive = static_cast<int>(orientation) == angles.positiveWhen;
  float inAngleZ = positive ? 270.0f : 90.0f;
  float inDeltaZ = positive ? 90.0f : -90.0f;
  float outDeltaZ = positive ? 90.0f : -90.0f;
  float half = d / 2;

  auto* inOrbit = OrbitCamera::create(half, 1, 0, inAngleZ, inDeltaZ, angles.inX, 0);
  auto* outOrbit = OrbitCamera::create(half, 1, 0, 0, outDeltaZ, angles.outX, 0);
  FiniteTimeAction* inActions;
  FiniteTimeAction* outActions;
  if (zoom) {
    inActions = Sequence::create(DelayTime::create(half),
                                 Spawn::create(inOrbit, ScaleTo::create(half, 1.0f), Show::create(), nullptr), finish,
                                 nullptr);
    outActions = Sequence::create(Spawn::create(outOrbit, ScaleTo::create(half, 0.5f), nullptr), Hide::create(),
                                  DelayTime::create(half), nullptr);
    // Starts at half size so its ScaleTo grows it back to full while it turns in.
    in->setScale(0.5f);
  } else {
    // The incoming sequence waits out the first half, so it only appears once the outgoing scene
    // has turned edge-on.
    inActions = Sequence::create(DelayTime::create(half), Show::create(), inOrbit, finish, nullptr);
    // The trailing delay makes the outgoing sequence last the full duration, like the incoming
    // one.
    outActions = Sequence::create(outOrbit, Hide::create(), DelayTime::create(half), nullptr);
  }
  in->runAction(inActions);
  out->runAction(outActions);
}

}  // namespace

// For each class, defines both create overloads, the destructor and onEnter. DEFAULT is the
// orientation used when none is given.
#define KT_FLIP_TRANSITION(T, ANGLES, ZOOM, DEFAULT)                                       \
  T* T::create(float t, Scene* scene, Orientation orientation) {                           \
    return createTransition<T>(t, scene, orientation);                                     \
  }                                                                                        \
  T* T::create(float t, Scene* scene) { return create(t, scene, Orientation::DEFAULT); }   \
  T::~T() = default;                                                                       \
  void T::onEnter() {                                                                      \
    TransitionScene::onEnter();                                                            \
    if (_inScene) runFlip(_inScene, _outScene, _duration, _orientation, ANGLES, ZOOM, finishAction()); \
  }

KT_FLIP_TRANSITION(TransitionFlipX, kAxisX, false, RIGHT_NEAR)
KT_FLIP_TRANSITION(TransitionFlipY, kAxisY, false, TOP_NEAR)
KT_FLIP_TRANSITION(TransitionFlipAngular, kAngular, false, RIGHT_NEAR)
KT_FLIP_TRANSITION(TransitionZoomFlipX, kAxisX, true, RIGHT_NEAR)
KT_FLIP_TRANSITION(TransitionZoomFlipY, kAxisY, true, TOP_NEAR)
KT_FLIP_TRANSITION(TransitionZoomFlipAngular, kAngular, true, RIGHT_NEAR)

#undef KT_FLIP_TRANSITION

}  // namespace kite
