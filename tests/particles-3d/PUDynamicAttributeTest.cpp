/*
 * Exercises the dynamic attribute kinds (fixed, curved, oscillating and random), their clone and
 * copy paths, the helper that falls back to a default value, and the translator that builds
 * attributes from "dyn_*" script blocks. Every attribute is made with new and held in
 * AttributePtr, so it is ended through release() when the pointer leaves scope. The script test
 * compiles kDynamicScript in a temporary directory, finds each child object of "holder" by class
 * name and translates it. Random draws are made repeatable by reseeding the shared RandomHelper
 * engine just before each compared draw.
 */
#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "foundation/RandomHelper.h"
#include "particles-3d/PUDynamicAttribute.h"
#include "ScriptDump.h"
#include "support/TempDir.h"

namespace kite {
namespace {

// Deleter for std::unique_ptr that hands the attribute back through release() instead of delete,
// to fit its reference counting.
struct AttributeRelease {
  void operator()(PUDynamicAttribute* attribute) const { attribute->release(); }
};
template <typename T>
using AttributePtr = std::unique_ptr<T, AttributeRelease>;

// A linear curve through its points in order, continued before the first.
TEST(PUDynamicAttributeTest, CurvedValues) {
  AttributePtr<PUDynamicAttributeCurved> curve(new PUDynamicAttributeCurved());
  // A curve with no control points reads 0 for any x.
  EXPECT_EQ(curve->getValue(1.0f), 0.0f);
  curve->addControlPoint(0, 0);
  curve->addControlPoint(1, 10);
  curve->addControlPoint(2, 0);
  const struct {
    float x;
    float y;
  } cases[] = {{0.5f, 5.0f}, {1.0f, 10.0f}, {1.5f, 5.0f}, {2.0f, 0.0f}, {3.0f, 0.0f}, {-0.5f, -5.0f}};
  for (const auto& c : cases) EXPECT_FLOAT_EQ(curve->getValue(c.x), c.y) << c.x;

  AttributePtr<PUDynamicAttributeCurved> single(new PUDynamicAttributeCurved());
  single->addControlPoint(3, 7);
  // One point gives its y at, before and after its own x.
  for (float x : {-10.0f, 3.0f, 50.0f}) EXPECT_EQ(single->getValue(x), 7.0f) << x;

  // Points at one x make a step instead of a division by zero.
  AttributePtr<PUDynamicAttributeCurved> step(new PUDynamicAttributeCurved());
  step->addControlPoint(1, 2);
  step->addControlPoint(1, 5);
  // Two points at x = 1: below it the first point's y (2) holds, and at 1 the second's (5) takes
  // over.
  EXPECT_EQ(step->getValue(0.5f), 2.0f);
  EXPECT_EQ(step->getValue(1.0f), 5.0f);
}

// Copies and clones carry every field; a cloned curve has its points sorted.
TEST(PUDynamicAttributeTest, CopiesAndClones) {
  AttributePtr<PUDynamicAttributeCurved> curve(new PUDynamicAttributeCurved());
  curve->addControlPoint(2, 0);
  curve->addControlPoint(0, 0);
  curve->addControlPoint(1, 10);
  // Points are added out of order, and the range is still 0 here; it is only set on the clone.
  EXPECT_EQ(curve->getRange(), 0.0f);
  AttributePtr<PUDynamicAttributeCurved> sorted(curve->clone());
  ASSERT_EQ(sorted->getControlPoints().size(), 3u);
  EXPECT_EQ(sorted->getControlPoints()[0], Vec2(0, 0));
  EXPECT_EQ(sorted->getControlPoints()[2], Vec2(2, 0));
  // The clone sorts its points by x and sets the range to the span from the first to the last x, 2
  // - 0 = 2. This is why interpolation at 0.5 now gives 5.
  EXPECT_EQ(sorted->getRange(), 2.0f);
  EXPECT_FLOAT_EQ(sorted->getValue(0.5f), 5.0f);
  // A count of 1 means the AttributePtr's single release ends the clone.
  EXPECT_EQ(sorted->getReferenceCount(), 1u);

  AttributePtr<PUDynamicAttributeFixed> fixed(new PUDynamicAttributeFixed());
  fixed->setValue(4.5f);
  AttributePtr<PUDynamicAttributeFixed> fixedCopy(fixed->clone());
  // A fixed attribute ignores its argument, so 99 still gives 4.5.
  EXPECT_EQ(fixedCopy->getValue(99.0f), 4.5f);

  AttributePtr<PUDynamicAttributeOscillate> wave(new PUDynamicAttributeOscillate());
  wave->setOscillationType(PUDynamicAttributeOscillate::SQUARE);
  wave->setFrequency(2);
  wave->setPhase(0.5f);
  wave->setBase(3);
  wave->setAmplitude(4);
  AttributePtr<PUDynamicAttributeOscillate> waveCopy(wave->clone());
  EXPECT_EQ(waveCopy->getOscillationType(), PUDynamicAttributeOscillate::SQUARE);
  EXPECT_EQ(waveCopy->getFrequency(), 2.0f);
  EXPECT_EQ(waveCopy->getPhase(), 0.5f);
  EXPECT_EQ(waveCopy->getBase(), 3.0f);
  EXPECT_EQ(waveCopy->getAmplitude(), 4.0f);

  AttributePtr<PUDynamicAttributeRandom> random(new PUDynamicAttributeRandom());
  random->setMin(1);
  random->setMax(2);
  AttributePtr<PUDynamicAttributeRandom> randomCopy(random->clone());
  EXPECT_EQ(randomCopy->getMin(), 1.0f);
  EXPECT_EQ(randomCopy->getMax(), 2.0f);

  // Another kind, or none, is left alone.
  fixed->copyAttributesTo(random.get());
  // Copying into an attribute of another kind, or into nullptr, is a no-op and does not crash.
  fixed->copyAttributesTo(nullptr);
  EXPECT_EQ(random->getMin(), 1.0f);
  EXPECT_EQ(random->getMax(), 2.0f);
}

// Sine and square oscillation, random draws, and the helper's fallback.
TEST(PUDynamicAttributeTest, OscillateRandomAndHelper) {
  AttributePtr<PUDynamicAttributeOscillate> sine(new PUDynamicAttributeOscillate());
  EXPECT_NEAR(sine->getValue(0.0f), 0.0f, 1e-6f);
  // The default oscillator reads as sin(2π·x): 0 at x = 0 and 1 at a quarter.
  EXPECT_NEAR(sine->getValue(0.25f), 1.0f, 1e-6f);

  AttributePtr<PUDynamicAttributeOscillate> square(new PUDynamicAttributeOscillate());
  square->setOscillationType(PUDynamicAttributeOscillate::SQUARE);
  square->setBase(1);
  square->setAmplitude(2);
  EXPECT_FLOAT_EQ(square->getValue(0.0f), -1.0f);
  EXPECT_NEAR(square->getValue(0.25f), 3.0f, 1e-6f);
  // SQUARE with base 1 and amplitude 2 reads base - amplitude = -1 at 0 and base + amplitude = 3
  // at 0.25. At 0.1 the expected value is base + amplitude·sin(2π·0.1), about 2.18.
  EXPECT_NEAR(square->getValue(0.1f), 1.0f + 2.0f * static_cast<float>(std::sin(0.2 * M_PI)), 1e-6f);

  RandomHelper::getEngine().seed(5);
  AttributePtr<PUDynamicAttributeRandom> random(new PUDynamicAttributeRandom());
  random->setMin(2);
  random->setMax(2);
  // With min equal to max, every draw is exactly 2.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(random->getValue(), 2.0f);
  random->setMax(6);
  RandomHelper::getEngine().seed(5);
  const double u = static_cast<double>(RandomHelper::getEngine()()) / 4294967296.0;
  RandomHelper::getEngine().seed(5);
  // Seeding 5 before reading u and again before getValue makes both use the same first draw, so
  // the value is min + (max - min)·u = 2 + 4u.
  EXPECT_FLOAT_EQ(random->getValue(), 2.0f + 4.0f * static_cast<float>(u));

  PUDynamicAttributeHelper helper;
  // A null attribute yields the default argument, 7.
  EXPECT_EQ(helper.calculate(nullptr, 1.0f, 7.0f), 7.0f);
  // The random attribute now spans 2 to 6, so its draw is never below 2.
  EXPECT_EQ(helper.calculate(random.get(), 1.0f, 7.0f) >= 2.0f, true);
  AttributePtr<PUDynamicAttributeFixed> fixed(new PUDynamicAttributeFixed());
  fixed->setValue(3);
  // A fixed attribute overrides the default: 3, not 7.
  EXPECT_EQ(helper.calculate(fixed.get(), 1.0f, 7.0f), 3.0f);
}

// Each child of "holder" takes one translator path. "curve" lists its points out of order and adds
// a one-value control_point and a "min". "wave" repeats its amplitude with a bad value and adds
// unknown and bare properties. The later blocks use an unsupported oscillation type, an unknown
// dyn_ keyword, a spline, and a random block that has only a control_point.
const char* const kDynamicScript = R"(holder h
{
    rate dyn_random
    {
        min 2
        max 5
        oscillate_base 4
    }
    curve dyn_curved_linear
    {
        control_point 2 0
        control_point 0 0
        control_point 1 10
        control_point 1
        min 3
    }
    wave dyn_oscillate
    {
        oscillate_type square
        oscillate_frequency 2
        oscillate_phase 0
        oscillate_base 1
        oscillate_amplitude 3
        oscillate_amplitude x
        unknown 5
        stray
    }
    wobble dyn_oscillate
    {
        oscillate_type triangle
    }
    plain dyn_unknown
    {
        min 4
    }
    spline dyn_curved_spline
    {
        control_point 0 0
        control_point 1 1
    }
    empty_random dyn_random
    {
        control_point 1 2
    }
}
)";

// Attributes built from "dyn_*" blocks; properties of other kinds are skipped.
TEST(PUDynamicAttributeTest, FromScriptBlocks) {
  test::TempDir dir;
  const PUAbstractNodeList* nodes = test::compileScript(dir, "dynamic.pu", kDynamicScript);
  ASSERT_NE(nodes, nullptr);
  // The script's only top-level object is "holder".
  auto* holder = static_cast<PUObjectAbstractNode*>(nodes->front());
  PUDynamicAttributeTranslator translator;
  // Finds the child by class name, translates it, and checks that the result is also stored as the
  // node's context. It returns null when the child is absent.
  auto translated = [&](const char* className) {
    PUObjectAbstractNode* object = test::findObject(holder->children, className);
    EXPECT_NE(object, nullptr) << className;
    if (!object) return static_cast<PUDynamicAttribute*>(nullptr);
    EXPECT_TRUE(translator.translate(PUScriptCompiler::Instance(), object));
    EXPECT_EQ(object->context, translator.getDynamicAttribute());
    return translator.getDynamicAttribute();
  };

  AttributePtr<PUDynamicAttribute> rate(translated("rate"));
  ASSERT_EQ(rate->getType(), PUDynamicAttribute::DAT_RANDOM);
  EXPECT_EQ(static_cast<PUDynamicAttributeRandom*>(rate.get())->getMin(), 2.0f);
  // The "oscillate_base" line does not stop the block from becoming a random attribute with min 2
  // and max 5.
  EXPECT_EQ(static_cast<PUDynamicAttributeRandom*>(rate.get())->getMax(), 5.0f);

  AttributePtr<PUDynamicAttribute> curve(translated("curve"));
  ASSERT_EQ(curve->getType(), PUDynamicAttribute::DAT_CURVED);
  auto* curved = static_cast<PUDynamicAttributeCurved*>(curve.get());
  ASSERT_EQ(curved->getControlPoints().size(), 3u);
  EXPECT_EQ(curved->getControlPoints()[0], Vec2(2, 0));
  // Only the three two-value points are kept, in script order with (2,0) first, and the range is 0
  // as before a clone.
  EXPECT_EQ(curved->getRange(), 0.0f);

  AttributePtr<PUDynamicAttribute> wave(translated("wave"));
  ASSERT_EQ(wave->getType(), PUDynamicAttribute::DAT_OSCILLATE);
  auto* oscillate = static_cast<PUDynamicAttributeOscillate*>(wave.get());
  EXPECT_EQ(oscillate->getOscillationType(), PUDynamicAttributeOscillate::SQUARE);
  EXPECT_EQ(oscillate->getFrequency(), 2.0f);
  // The second, malformed amplitude line leaves the earlier 3.
  EXPECT_EQ(oscillate->getAmplitude(), 3.0f);
  // Same rule as the square case above: base 1 - amplitude 3 = -2 at 0.
  EXPECT_FLOAT_EQ(wave->getValue(0.0f), -2.0f);

  AttributePtr<PUDynamicAttribute> wobble(translated("wobble"));
  // "triangle" is not taken, so the type stays SINE.
  EXPECT_EQ(static_cast<PUDynamicAttributeOscillate*>(wobble.get())->getOscillationType(),
            PUDynamicAttributeOscillate::SINE);

  AttributePtr<PUDynamicAttribute> plain(translated("plain"));
  EXPECT_EQ(plain->getType(), PUDynamicAttribute::DAT_FIXED);
  // An unknown dyn_ keyword gives a fixed attribute whose value stays 0; "min 4" does not set it.
  EXPECT_EQ(plain->getValue(1.0f), 0.0f);

  AttributePtr<PUDynamicAttribute> spline(translated("spline"));
  EXPECT_EQ(spline->getType(), PUDynamicAttribute::DAT_CURVED);
  // A spline through (0,0) and (1,1) reads 0.25 at 0.25.
  EXPECT_FLOAT_EQ(spline->getValue(0.25f), 0.25f);

  AttributePtr<PUDynamicAttribute> empty(translated("empty_random"));
  EXPECT_EQ(empty->getType(), PUDynamicAttribute::DAT_RANDOM);
  // With no min or max given, every draw is 0; the control_point line adds nothing.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(empty->getValue(), 0.0f);

  PUAtomAbstractNode atom(nullptr);
  // A node that is not an object block is refused.
  EXPECT_FALSE(translator.translate(PUScriptCompiler::Instance(), &atom));
}

}  // namespace
}  // namespace kite
