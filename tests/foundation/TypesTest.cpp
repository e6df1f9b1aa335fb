#include <gtest/gtest.h>

#include "foundation/Types.h"

using namespace kite;

// Float-to-byte conversion truncates and keeps the low 8 bits.
TEST(Types, Color4BFromColor4F) {
  struct Case {
    float in;
    uint8_t out;
  } cases[] = {{0.5f, 127}, {1.0f, 255}, {0.0f, 0}, {1.5f, 126}, {0.999f, 254}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    Color4B b(Color4F(c.in, c.in, c.in, c.in));
    EXPECT_EQ(b.r, c.out);
    EXPECT_EQ(b.a, c.out);
  }
  // Out-of-range floats do not overflow the integer cast.
  Color4B huge(Color4F(1e30f, -1e30f, 0, 0));
  EXPECT_EQ(huge.r, 255);
  EXPECT_EQ(huge.g, 0);
}

// The mixed comparisons are one-sided: bytes truncate, floats demand exact equality.
TEST(Types, MixedComparisonsAreAsymmetric) {
  Color4B b(127, 0, 0, 255);
  Color4F f(0.5f, 0, 0, 1);
  EXPECT_TRUE(b == f);
  EXPECT_FALSE(b != f);
  EXPECT_FALSE(f == b);
  EXPECT_TRUE(f != b);
  EXPECT_TRUE(Color4F(1, 0, 0, 1) == Color4B::RED);
  EXPECT_TRUE(Color4B(1, 2, 3, 4) != Color4B(1, 2, 3, 5));
  EXPECT_FALSE(Color4B(1, 2, 3, 4) != Color4B(1, 2, 3, 4));
}

// Conversions between the colour kinds and the defaults.
TEST(Types, ColorConversionsAndDefaults) {
  Color4F orange(Color3B::ORANGE);
  EXPECT_FLOAT_EQ(orange.g, 127 / 255.0f);
  EXPECT_EQ(orange.a, 1.0f);
  EXPECT_NE(orange.g, Color4F::ORANGE.g);
  EXPECT_TRUE(Color3B(Color4B(1, 2, 3, 4)) == Color3B(1, 2, 3));
  Color4B opaque(Color3B(9, 8, 7));
  EXPECT_EQ(opaque.a, 255);
  EXPECT_EQ(Color4B().a, 0);
  EXPECT_EQ(Color4F().a, 0.0f);
  EXPECT_TRUE(Color3B() == Color3B::BLACK);
  EXPECT_EQ(Color3B::GRAY.r, 166);
  EXPECT_FLOAT_EQ(Color4F::GRAY.r, 0.65f);
  EXPECT_EQ(sizeof(Color3B), 3u);
}

// Named blend functions carry the GL factor values.
TEST(Types, BlendFunctions) {
  EXPECT_EQ(BlendFunc::DISABLE.src, 1u);
  EXPECT_EQ(BlendFunc::DISABLE.dst, 0u);
  EXPECT_EQ(BlendFunc::ALPHA_PREMULTIPLIED.src, 1u);
  EXPECT_EQ(BlendFunc::ALPHA_PREMULTIPLIED.dst, 771u);
  EXPECT_EQ(BlendFunc::ALPHA_NON_PREMULTIPLIED.src, 770u);
  EXPECT_EQ(BlendFunc::ALPHA_NON_PREMULTIPLIED.dst, 771u);
  EXPECT_EQ(BlendFunc::ADDITIVE.src, 770u);
  EXPECT_EQ(BlendFunc::ADDITIVE.dst, 1u);
  EXPECT_TRUE(STD_STRING_EMPTY.empty());
}
