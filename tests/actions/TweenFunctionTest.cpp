/*
 * Checks the easing curves against exact float results at the points they are pinned to, then
 * checks how tweenTo dispatches on a type and optional parameter pointer. It also covers the
 * elastic in-out zero-period substitute, which custom-ease parameters are read, and the back
 * curves' overshoot. Most checks compare bit patterns through bits, so a one-ulp drift fails where
 * a tolerant float compare would pass.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "actions/TweenFunction.h"

using namespace kite::tweenfunc;

namespace {
// Copies the float's bytes into an integer through memcpy, so equal results mean identical bit
// patterns, including the sign of zero.
uint32_t bits(float f) {
  uint32_t u;
  memcpy(&u, &f, sizeof u);
  return u;
}
}  // namespace

// Exact values at the points the curves are pinned to.
TEST(TweenFunction, ExactValues) {
  // got is computed when the array is built, so every case runs before any expectation is checked.
  struct Case {
    const char* name;
    float got;
    float want;
  } cases[] = {
      {"bounce 0", bounceTime(0.0f), 0.0f},
      {"bounce .25", bounceTime(0.25f), 0.47265625f},
      {"bounce .5", bounceTime(0.5f), 0.765625f},
      {"bounce .75", bounceTime(0.75f), 0.97265625f},
      {"bounce 1", bounceTime(1.0f), 1.0f},
      {"expoIn 0", expoEaseIn(0.0f), 0.0f},
      {"expoIn 1", expoEaseIn(1.0f), 1.0f - 0.001f},
      {"expoOut 1", expoEaseOut(1.0f), 1.0f},
      {"expoInOut 0", expoEaseInOut(0.0f), 0.00048828125f},
      {"expoInOut 1", expoEaseInOut(1.0f), 0.99951171875f},
      {"cubicInOut .5", cubicEaseInOut(0.5f), 0.5f},
      {"quadInOut .5", quadraticInOut(0.5f), 0.5f},
      {"backIn 1", backEaseIn(1.0f), 1.0f},
      {"backOut 1", backEaseOut(1.0f), 1.0f},
      {"backInOut 1", backEaseInOut(1.0f), 1.0f},
      {"backIn 0", backEaseIn(0.0f), 0.0f},
      {"elasticIn 0", elasticEaseIn(0.0f, 0.3f), 0.0f},
      {"elasticIn 1", elasticEaseIn(1.0f, 0.7f), 1.0f},
      {"elasticOut 1", elasticEaseOut(1.0f, 0.3f), 1.0f},
      {"elasticInOut 1", elasticEaseInOut(1.0f, 0.0f), 1.0f},
      {"custom null", customEase(0.37f, nullptr), 0.37f},
      {"tweenTo custom null", tweenTo(0.37f, CustomEase, nullptr), 0.37f},
      {"tweenTo linear", tweenTo(0.37f, Linear, nullptr), 0.37f},
      {"tweenTo 10000", tweenTo(0.3f, static_cast<TweenType>(10000), nullptr), sineEaseInOut(0.3f)},
      {"tweenTo -2", tweenTo(0.3f, static_cast<TweenType>(-2), nullptr), sineEaseInOut(0.3f)},
      {"easeIn rate 1", easeIn(0.3f, 1.0f), 0.3f},
      {"easeInOut rate 1", easeInOut(0.3f, 1.0f), 0.3f},
      {"easeOut is easeIn 1/r", easeOut(0.3f, 4.0f), easeIn(0.3f, 0.25f)},
      {"tweenTo elastic default", tweenTo(0.4f, ElasticEaseOut, nullptr), elasticEaseOut(0.4f, 0.3f)},
      {"tweenTo quart out", tweenTo(0.4f, QuartEaseOut, nullptr), quartEaseOut(0.4f)},
  };
  for (const Case& c : cases) {
    // Zero compares as a number: -0 and 0 both count.
    if (c.want == 0.0f) {
      EXPECT_EQ(c.got, 0.0f) << c.name;
    } else {
      // Comparing bits rejects even a one-ulp difference, which EXPECT_FLOAT_EQ's four-ulp
      // tolerance would accept.
      EXPECT_EQ(bits(c.got), bits(c.want)) << c.name;
    }
  }
}

// The in-out elastic curve replaces a zero period by 0.3 * 1.5 in float.
TEST(TweenFunction, ElasticInOutZeroPeriod) {
  float period = 0.3f * 1.5f;
  // Pins the float product's bits, so the loop below compares against the same rounded period the
  // curve substitutes.
  EXPECT_EQ(bits(period), 0x3EE66667u);
  for (float t : {0.1f, 0.3f, 0.6f, 0.9f}) {
    EXPECT_EQ(bits(elasticEaseInOut(t, 0.0f)), bits(elasticEaseInOut(t, period))) << t;
  }
  float param = 0.5f;
  // A non-null parameter pointer supplies the elastic period through tweenTo, here 0.5 instead of
  // the default.
  EXPECT_EQ(bits(tweenTo(0.2f, ElasticEaseIn, &param)), bits(elasticEaseIn(0.2f, 0.5f)));
}

// Only indices 1, 3, 5 and 7 of the custom parameters are read.
TEST(TweenFunction, CustomEaseReadsOddIndices) {
  float p[8] = {9, 0, 9, 0.25f, 9, 0.75f, 9, 1};
  // p and q differ only at even indices (9 against -5), so equal results at 0.4 show those entries
  // are never read.
  float q[8] = {-5, 0, -5, 0.25f, -5, 0.75f, -5, 1};
  EXPECT_EQ(customEase(0.0f, p), 0.0f);
  EXPECT_EQ(customEase(1.0f, p), 1.0f);
  EXPECT_EQ(bits(customEase(0.4f, p)), bits(customEase(0.4f, q)));
  // The odd entries 0, 0.25, 0.75 and 1 become the four control values of the Bézier at t 0.5.
  EXPECT_FLOAT_EQ(customEase(0.5f, p), bezieratFunction(0, 0.25f, 0.75f, 1, 0.5f));
}

// Back curves dip below 0 and overshoot 1 between the ends.
TEST(TweenFunction, BackOvershoot) {
  EXPECT_NEAR(backEaseIn(0.42f), -0.1f, 0.01f);
  EXPECT_NEAR(backEaseOut(0.58f), 1.1f, 0.01f);
  EXPECT_GT(sineEaseIn(0.5f), 0.0f);
  EXPECT_FLOAT_EQ(sineEaseOut(1.0f), 1.0f);
}
