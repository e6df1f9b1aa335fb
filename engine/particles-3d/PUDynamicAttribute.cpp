/*
 * Turns script blocks into numbers that are fixed, random between two bounds, interpolated between
 * control points, or oscillating over x. Each kind records its type in `_type`, and
 * `copyAttributesTo` uses that tag to refuse targets of another kind before casting. `clone`
 * builds a fresh object and fills it through `copyAttributesTo`. The translator picks the kind
 * from the block's name, then fills only the properties that kind understands; the result becomes
 * the node's context.
 */
#include "particles-3d/PUDynamicAttribute.h"

#include <algorithm>
#include <cmath>

#include "foundation/RandomHelper.h"

namespace kite {

PUDynamicAttributeFixed::PUDynamicAttributeFixed() { _type = DAT_FIXED; }

float PUDynamicAttributeFixed::getValue(float) { return _value; }

void PUDynamicAttributeFixed::copyAttributesTo(PUDynamicAttribute* dynamicAttribute) {
  if (!dynamicAttribute || dynamicAttribute->getType() != DAT_FIXED) return;
  static_cast<PUDynamicAttributeFixed*>(dynamicAttribute)->_value = _value;
}

PUDynamicAttributeFixed* PUDynamicAttributeFixed::clone() {
  auto* copy = new PUDynamicAttributeFixed();
  copyAttributesTo(copy);
  return copy;
}

PUDynamicAttributeRandom::PUDynamicAttributeRandom() { _type = DAT_RANDOM; }

// The x argument is ignored. For example, with min 2, max 6 and a drawn fraction of 0.25 the value
// is 2 + 4 * 0.25 = 3. Bounds given in reverse order still work and give a value between them.
float PUDynamicAttributeRandom::getValue(float) {
  const double u = static_cast<double>(RandomHelper::getEngine()()) * (1.0 / 4294967296.0);
  return _min + (_max - _min) * static_cast<float>(u);
}

void PUDynamicAttributeRandom::copyAttributesTo(PUDynamicAttribute* dynamicAttribute) {
  if (!dynamicAttribute || dynamicAttribute->getType() != DAT_RANDOM) return;
  auto* target = static_cast<PUDynamicAttributeRandom*>(dynamicAttribute);
  target->_min = _min;
  target->_max = _max;
}

PUDynamicAttributeRandom* PUDynamicAttributeRandom::clone() {
  auto* copy = new PUDynamicAttributeRandom();
  copyAttributesTo(copy);
  return copy;
}

PUDynamicAttributeCurved::PUDynamicAttributeCurved() { _type = DAT_CURVED; }

// The segment starts one point before the first point whose x exceeds the argument. With points
// (0,0), (1,10), (3,30) and x = 2, index 2 is the first greater, so the segment runs from (1,10)
// to (3,30): 10 + 1 * 20 / 2 = 20. An x below the first point uses the first segment and
// extrapolates, so x = -1 gives -10. An x at or beyond every point finds none greater and returns
// the last point's y.
float PUDynamicAttributeCurved::getValue(float x) {
  if (_controlPoints.empty()) return 0.0f;
  const size_t last = _controlPoints.size() - 1;
  size_t start = last;
  for (size_t i = 0; i <= last; ++i) {
    if (_controlPoints[i].x > x) {
      start = i == 0 ? 0 : i - 1;
      break;
    }
  }
  const Vec2& from = _controlPoints[start];
  if (start == last) return from.y;
  const Vec2& to = _controlPoints[start + 1];
  // Two points at one x (a script's points are kept unsorted) make a step, not a division by zero.
  if (to.x == from.x) return from.y;
  return from.y + (x - from.x) * (to.y - from.y) / (to.x - from.x);
}

void PUDynamicAttributeCurved::addControlPoint(float x, float y) { _controlPoints.push_back(Vec2(x, y)); }

void PUDynamicAttributeCurved::processControlPoints() {
  if (_controlPoints.empty()) return;
  // A stable sort keeps points with equal x in the order they were added, so a step drawn by the
  // script keeps its direction.
  std::stable_sort(_controlPoints.begin(), _controlPoints.end(),
                   [](const Vec2& a, const Vec2& b) { return a.x < b.x; });
  _range = _controlPoints.back().x - _controlPoints.front().x;
}

void PUDynamicAttributeCurved::copyAttributesTo(PUDynamicAttribute* dynamicAttribute) {
  if (!dynamicAttribute || dynamicAttribute->getType() != DAT_CURVED) return;
  auto* target = static_cast<PUDynamicAttributeCurved*>(dynamicAttribute);
  target->_interpolationType = _interpolationType;
  target->_spline = _spline;
  target->_range = _range;
  // The source points are appended after any the target already holds; the sort below then merges
  // them and recomputes the range from the combined list.
  target->_controlPoints.insert(target->_controlPoints.end(), _controlPoints.begin(), _controlPoints.end());
  target->processControlPoints();
}

PUDynamicAttributeCurved* PUDynamicAttributeCurved::clone() {
  auto* copy = new PUDynamicAttributeCurved();
  copyAttributesTo(copy);
  return copy;
}

PUDynamicAttributeOscillate::PUDynamicAttributeOscillate() { _type = DAT_OSCILLATE; }

float PUDynamicAttributeOscillate::getValue(float x) {
  double s = std::sin(static_cast<double>(_phase) + static_cast<double>(_frequency) * x * 2.0 * M_PI);
  switch (_oscillationType) {
    case SINE:
      return _base + _amplitude * static_cast<float>(s);
    case SQUARE:
      if (std::fabs(s) < 0.00001) s = s > 0 ? 1.0 : -1.0;
      return _base + _amplitude * static_cast<float>(s);
  }
  return 0.0f;
}

void PUDynamicAttributeOscillate::copyAttributesTo(PUDynamicAttribute* dynamicAttribute) {
  if (!dynamicAttribute || dynamicAttribute->getType() != DAT_OSCILLATE) return;
  auto* target = static_cast<PUDynamicAttributeOscillate*>(dynamicAttribute);
  target->_oscillationType = _oscillationType;
  target->_frequency = _frequency;
  target->_phase = _phase;
  target->_base = _base;
  target->_amplitude = _amplitude;
}

PUDynamicAttributeOscillate* PUDynamicAttributeOscillate::clone() {
  auto* copy = new PUDynamicAttributeOscillate();
  copyAttributesTo(copy);
  return copy;
}

float PUDynamicAttributeHelper::calculate(PUDynamicAttribute* dyn, float x, float defaultValue) {
  return dyn ? dyn->getValue(x) : defaultValue;
}

bool PUDynamicAttributeTranslator::translate(PUScriptCompiler* compiler, PUAbstractNode* node) {
  // Only object blocks are handled; any other node yields false and creates no attribute.
  if (node->kind != ANT_OBJECT) return false;
  auto* object = static_cast<PUObjectAbstractNode*>(node);

  PUDynamicAttributeRandom* random = nullptr;
  PUDynamicAttributeCurved* curved = nullptr;
  PUDynamicAttributeOscillate* oscillate = nullptr;
  if (object->name == token[TOKEN_DYN_RANDOM]) {
    _dynamicAttribute = random = new PUDynamicAttributeRandom();
  } else if (object->name == token[TOKEN_DYN_CURVED_LINEAR] || object->name == token[TOKEN_DYN_CURVED_SPLINE]) {
    _dynamicAttribute = curved = new PUDynamicAttributeCurved();
  } else if (object->name == token[TOKEN_DYN_OSCILLATE]) {
    _dynamicAttribute = oscillate = new PUDynamicAttributeOscillate();
  } else {
    _dynamicAttribute = new PUDynamicAttributeFixed();
  }

  // A property that belongs to another kind, such as "min" inside an oscillate block, is skipped
  // without an error. Only names that match no branch are reported as unexpected.
  translateChildren(compiler, object, [&](PUPropertyAbstractNode* prop) {
    const std::string& name = prop->name;
    float number = 0.0f;
    auto readReal = [&]() {
      // The property is validated before its first value is parsed. On failure the setter is not
      // called, and the attribute keeps its default.
      return passValidateProperty(compiler, prop, name, VAL_REAL) && getFloat(*prop->values.front(), &number);
    };
    if (name == token[TOKEN_MIN] || name == token[TOKEN_MAX]) {
      if (!random || !readReal()) return;
      if (name == token[TOKEN_MIN]) {
        random->setMin(number);
      } else {
        random->setMax(number);
      }
    } else if (name == token[TOKEN_CONTROL_POINT]) {
      Vec2 point;
      if (curved && passValidateProperty(compiler, prop, name, VAL_VECTOR2) &&
          getVector2(prop->values.begin(), prop->values.end(), &point)) {
        curved->addControlPoint(point.x, point.y);
      }
    } else if (name == token[TOKEN_OSCILLATE_FREQUENCY]) {
      if (oscillate && readReal()) oscillate->setFrequency(number);
    } else if (name == token[TOKEN_OSCILLATE_PHASE]) {
      if (oscillate && readReal()) oscillate->setPhase(number);
    } else if (name == token[TOKEN_OSCILLATE_BASE]) {
      if (oscillate && readReal()) oscillate->setBase(number);
    } else if (name == token[TOKEN_OSCILLATE_AMPLITUDE]) {
      if (oscillate && readReal()) oscillate->setAmplitude(number);
    } else if (name == token[TOKEN_OSCILLATE_TYPE]) {
      std::string word;
      if (!oscillate || !passValidateProperty(compiler, prop, name, VAL_STRING) ||
          !getString(*prop->values.front(), &word)) {
        return;
      }
      // A word that is neither sine nor square leaves the oscillation type unchanged, which is
      // SINE by default.
      if (word == token[TOKEN_SINE]) oscillate->setOscillationType(PUDynamicAttributeOscillate::SINE);
      if (word == token[TOKEN_SQUARE]) oscillate->setOscillationType(PUDynamicAttributeOscillate::SQUARE);
    } else {
      errorUnexpectedProperty(compiler, prop);
    }
  });

  // The field is overwritten on every call and the previous attribute is not released here. The
  // consumer of the context must take the new attribute before the next block is translated.
  object->context = _dynamicAttribute;
  return true;
}

}  // namespace kite
