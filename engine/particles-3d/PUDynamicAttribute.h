// Script numbers that are fixed, random, curved or oscillating.
#pragma once

#include <vector>

#include "foundation/Ref.h"
#include "foundation/Vec2.h"
#include "particles-3d/PUScriptTranslator.h"
#include "particles-3d/PUSimpleSpline.h"

namespace kite {

// An attribute is handed over with its one reference; its holder destroys it.
class PUDynamicAttribute : public Ref {
 public:
  enum DynamicAttributeType {
    DAT_FIXED,
    DAT_RANDOM,
    DAT_CURVED,
    DAT_OSCILLATE,
  };

  PUDynamicAttribute() = default;
  ~PUDynamicAttribute() override = default;

  virtual float getValue(float x = 0) = 0;
  // Nothing when the target is null or of another kind.
  virtual void copyAttributesTo(PUDynamicAttribute* dynamicAttribute) = 0;
  virtual PUDynamicAttribute* clone() = 0;

  DynamicAttributeType getType() const { return _type; }

 protected:
  DynamicAttributeType _type = DAT_FIXED;
};

class PUDynamicAttributeFixed : public PUDynamicAttribute {
 public:
  PUDynamicAttributeFixed();

  float getValue(float x = 0) override;
  void copyAttributesTo(PUDynamicAttribute* dynamicAttribute) override;
  PUDynamicAttributeFixed* clone() override;
  virtual void setValue(float value) { _value = value; }

 private:
  float _value = 0.0f;
};

class PUDynamicAttributeRandom : public PUDynamicAttribute {
 public:
  PUDynamicAttributeRandom();

  // min + (max - min) * u, u from the shared engine scaled by 2^-32.
  float getValue(float x = 0) override;
  void copyAttributesTo(PUDynamicAttribute* dynamicAttribute) override;
  PUDynamicAttributeRandom* clone() override;

  void setMin(float min) { _min = min; }
  float getMin() const { return _min; }
  void setMax(float max) { _max = max; }
  float getMax() const { return _max; }

 private:
  float _min = 0.0f;
  float _max = 0.0f;
};

class PUDynamicAttributeCurved : public PUDynamicAttribute {
 public:
  enum InterpolationType { IT_LINEAR, IT_SPLINE };

  PUDynamicAttributeCurved();

  // Linear over the points in list order.
  float getValue(float x = 0) override;
  void copyAttributesTo(PUDynamicAttribute* dynamicAttribute) override;
  PUDynamicAttributeCurved* clone() override;
  virtual void addControlPoint(float x, float y);

  // Sorts the points by x and sets the range they span.
  void processControlPoints();
  const std::vector<Vec2>& getControlPoints() const { return _controlPoints; }
  float getRange() const { return _range; }

 private:
  float _range = 0.0f;
  PUSimpleSpline _spline;
  InterpolationType _interpolationType = IT_LINEAR;
  std::vector<Vec2> _controlPoints;
};

class PUDynamicAttributeOscillate : public PUDynamicAttribute {
 public:
  enum OscillationType { SINE, SQUARE };

  PUDynamicAttributeOscillate();

  float getValue(float x = 0) override;
  void copyAttributesTo(PUDynamicAttribute* dynamicAttribute) override;
  PUDynamicAttributeOscillate* clone() override;

  OscillationType getOscillationType() const { return _oscillationType; }
  void setOscillationType(OscillationType type) { _oscillationType = type; }
  float getFrequency() const { return _frequency; }
  void setFrequency(float frequency) { _frequency = frequency; }
  float getPhase() const { return _phase; }
  void setPhase(float phase) { _phase = phase; }
  float getBase() const { return _base; }
  void setBase(float base) { _base = base; }
  float getAmplitude() const { return _amplitude; }
  void setAmplitude(float amplitude) { _amplitude = amplitude; }

 private:
  OscillationType _oscillationType = SINE;
  float _frequency = 1.0f;
  float _phase = 0.0f;
  float _base = 0.0f;
  float _amplitude = 1.0f;
};

// A new fixed attribute, owned by the caller.
inline PUDynamicAttribute* puFixedAttribute(float value) {
  auto* dyn = new PUDynamicAttributeFixed();
  dyn->setValue(value);
  return dyn;
}

// A copy owned by the caller, or null for none.
inline PUDynamicAttribute* puCloneAttribute(PUDynamicAttribute* dyn) { return dyn ? dyn->clone() : nullptr; }

// Puts dyn in the owned slot, releasing the attribute it held (unless the same).
inline void puReplaceDynamicAttribute(PUDynamicAttribute** slot, PUDynamicAttribute* dyn) {
  if (*slot == dyn) return;
  if (*slot) (*slot)->release();
  *slot = dyn;
}

class PUDynamicAttributeHelper {
 public:
  // The attribute's value at x, or defaultValue without an attribute.
  float calculate(PUDynamicAttribute* dyn, float x, float defaultValue = 0.0f);
};

// Builds an attribute from a "dyn_*" block; it becomes the node's context.
class PUDynamicAttributeTranslator : public PUScriptTranslator {
 public:
  bool translate(PUScriptCompiler* compiler, PUAbstractNode* node) override;
  PUDynamicAttribute* getDynamicAttribute() const { return _dynamicAttribute; }

 private:
  PUDynamicAttribute* _dynamicAttribute = nullptr;  // the last made; owned by whoever took it
};

}  // namespace kite
