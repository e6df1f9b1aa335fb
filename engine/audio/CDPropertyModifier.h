// Moves one float property of an audio object from a start to an end value
// along a curve, stepped with the fraction done (0..1); at the end it can stop
// its target. Subclasses bind it to a gain, pan, pitch or volume.
#pragma once

#include "audio/CDAudioManager.h"
#include "audio/CDSoundEngine.h"
#include "audio/CDSoundSource.h"
#include "foundation/Ref.h"

namespace kite {

// Stored as a plain int in the interpolator, so any value can be set. interpolate returns 0 for
// types other than these three.
enum CDInterpolationType { CDInterpolationLinear = 0, CDInterpolationSCurve = 1, CDInterpolationExponential = 2 };

// Reference-counted so the owning modifier can release it. start and end mirror the modifier's
// values through its setters.
class CDFloatInterpolator : public Ref {
 public:
  CDFloatInterpolator(int type, float startVal, float endVal) : start(startVal), end(endVal), interpolationType(type) {}
  float interpolate(float t) const;

  float start;
  float end;
  int interpolationType;
};

class CDPropertyModifier : public Ref {
 public:
  // Retains the target.
  CDPropertyModifier(Ref* target, int interpolationType, float startVal, float endVal);
  // Releases the target, if any, and the interpolator.
  ~CDPropertyModifier() override;

  // t is the fraction done. Values of 1 or more, and NaN, finish the change.
  void modify(float t);

  float startValue() const { return _startValue; }
  void setStartValue(float v);
  float endValue() const { return _endValue; }
  void setEndValue(float v);
  int interpolationType() const { return _interpolator->interpolationType; }
  // The type is held only in the interpolator, so a change affects the next modify.
  void setInterpolationType(int type) { _interpolator->interpolationType = type; }
  bool stopTargetWhenComplete() const { return _stopTargetWhenComplete; }
  void setStopTargetWhenComplete(bool stop) { _stopTargetWhenComplete = stop; }

 protected:
  // Hooks that do nothing in the base class. CDBoundPropertyModifier routes them to member
  // functions of its target.
  virtual void _setTargetProperty(float) {}
  virtual float _getTargetProperty() { return 0.0f; }
  virtual void _stopTarget() {}

  CDFloatInterpolator* _interpolator;
  float _startValue;
  float _endValue;
  // A plain Ref pointer. Subclasses cast it back to the type they were built with.
  Ref* _target;
  // When set, reaching the end also calls _stopTarget after the final value is applied.
  bool _stopTargetWhenComplete = false;
};

// A modifier bound to one property of one target class.
template <class Target, auto Set, auto Get, auto Stop>
class CDBoundPropertyModifier : public CDPropertyModifier {
 public:
  // Takes a Target pointer, so the cast in target() matches what was stored.
  CDBoundPropertyModifier(Target* target, int type, float startVal, float endVal)
      : CDPropertyModifier(target, type, startVal, endVal) {}

 protected:
  Target* target() const { return static_cast<Target*>(_target); }
  // Set, Get and Stop are member-function pointers given as template arguments, called on the
  // target.
  void _setTargetProperty(float v) override { (target()->*Set)(v); }
  float _getTargetProperty() override { return (target()->*Get)(); }
  void _stopTarget() override { (target()->*Stop)(); }
};

using CDSoundSourceFader =
    CDBoundPropertyModifier<CDSoundSource, &CDSoundSource::setGain, &CDSoundSource::gain, &CDSoundSource::stop>;
using CDSoundSourcePanner =
    CDBoundPropertyModifier<CDSoundSource, &CDSoundSource::setPan, &CDSoundSource::pan, &CDSoundSource::stop>;
using CDSoundSourcePitchBender =
    CDBoundPropertyModifier<CDSoundSource, &CDSoundSource::setPitch, &CDSoundSource::pitch, &CDSoundSource::stop>;
using CDSoundEngineFader = CDBoundPropertyModifier<CDSoundEngine, &CDSoundEngine::setMasterGain,
                                                   &CDSoundEngine::masterGain, &CDSoundEngine::stopAllSounds>;
using CDLongAudioSourceFader = CDBoundPropertyModifier<CDLongAudioSource, &CDLongAudioSource::setVolume,
                                                       &CDLongAudioSource::volume, &CDLongAudioSource::pause>;

}  // namespace kite
