/*
 * Tests the numeric, text and helper routines: float and integer parsing, saturating conversions,
 * next power of two, font size checks, time and version, string formatting, UTF-8, UTF-16 and
 * UTF-32 conversion, character classes, the object factory and the shared random engine. Most
 * tests are tables of inputs and expected outputs, checked in a loop with the input attached to
 * each failure. Failing conversions are expected to leave their output argument as it was, and
 * logs are captured where a call should report a problem.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <utility>

#include "foundation/ObjectFactory.h"
#include "foundation/RandomHelper.h"
#include "foundation/Ref.h"
#include "foundation/StringUtils.h"
#include "foundation/Utils.h"
#include "support/LogCapture.h"

using namespace kite;

// Digits past the seventh decimal are dropped before the exponent is read, so 1.0000000001e5 reads
// as 1.0, while 2.5e3 drops nothing and keeps its exponent. Leading spaces are skipped, and text
// with no number, empty text and null all give 0.
TEST(Utils, AtofKeepsSevenDecimals) {
  struct Case { const char* text; double expected; } cases[] = {
      {"1.123456789", 1.1234567}, {"2.5e3", 2500.0}, {"1.0000000001e5", 1.0},
      {"  -3.5", -3.5}, {"abc", 0.0}, {"", 0.0}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(utils::atof(c.text), c.expected) << c.text;
  EXPECT_DOUBLE_EQ(utils::atof(nullptr), 0.0);
  // Digits past the buffer are cut, but the prefix that is kept is still above 1e200.
  std::string longText(1000, '7');  // longer than the working buffer
  EXPECT_GT(utils::atof(longText.c_str()), 1e200);
}

// Text read as atoi reads it, saturated at the ends of int32.
TEST(Utils, TextToInt32ReadsAsAtoiAndSaturates) {
  // 0x10 reads as 0 because parsing stops at the x, and 4294967297 saturates to the maximum rather
  // than wrapping to 1.
  struct Case { const char* text; int32_t expected; } cases[] = {
      {"42", 42}, {"  -7", -7}, {"+8", 8}, {"12abc", 12}, {"abc", 0}, {"", 0}, {"0x10", 0},
      {"2147483647", 2147483647}, {"2147483648", 2147483647}, {"99999999999", 2147483647},
      {"-2147483649", -2147483647 - 1}, {"-99999999999999999999999", -2147483647 - 1},
      {"4294967297", 2147483647}};
  for (const auto& c : cases) EXPECT_EQ(utils::textToInt32(c.text), c.expected) << c.text;
  EXPECT_EQ(utils::textToInt32(nullptr), 0);
}

// Powers of two, refusing inputs whose result would not fit.
TEST(Utils, CheckedConversionsTruncateAndSaturate) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double value;
    int32_t int32;
    uint32_t uint32;
    int32_t byte;  // truncateToRange(value, 0, 255)
    int32_t small; // truncateToRange(value, -10, -5)
  };
  // 0.0 lands on -5 in the last column because it is clamped into the range, and -7.5 truncates
  // toward zero to -7. NaN gives what zero gives in each column: 0, 0, 0 and -5.
  const Case cases[] = {
      {0.0, 0, 0u, 0, -5},
      {-0.9, 0, 0u, 0, -5},
      {1.9, 1, 1u, 1, -5},
      {-7.5, -7, 0u, 0, -7},
      {254.99, 254, 254u, 254, -5},
      {510.0, 510, 510u, 255, -5},
      {2147483647.0, 2147483647, 2147483647u, 255, -5},
      {2147483648.0, 2147483647, 2147483648u, 255, -5},
      {-2147483649.0, -2147483647 - 1, 0u, 0, -10},
      {4294967295.0, 2147483647, 4294967295u, 255, -5},
      {1e30, 2147483647, 4294967295u, 255, -5},
      {-1e30, -2147483647 - 1, 0u, 0, -10},
      {inf, 2147483647, 4294967295u, 255, -5},
      {-inf, -2147483647 - 1, 0u, 0, -10},
      {nan, 0, 0u, 0, -5},
      {static_cast<double>(std::numeric_limits<float>::max()), 2147483647, 4294967295u, 255, -5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(utils::truncateToInt32(c.value), c.int32);
    EXPECT_EQ(utils::truncateToUInt32(c.value), c.uint32);
    EXPECT_EQ(utils::truncateToRange(c.value, 0, 255), c.byte);
    EXPECT_EQ(utils::truncateToRange(c.value, -10, -5), c.small);
  }
}

TEST(Utils, NextPOT) {
  // Zero and negatives give 0, and anything above 1 << 30 gives 0 because 1 << 31 does not fit in
  // an int.
  struct Case { int in, out; } cases[] = {{0, 0},   {-5, 0},       {1, 1},          {5, 8},
                                          {8, 8},   {1025, 2048},  {1 << 30, 1 << 30},
                                          {(1 << 30) + 1, 0}, {0x7fffffff, 0}};
  for (const auto& c : cases) EXPECT_EQ(ktNextPOT(c.in), c.out) << c.in;
}

TEST(Utils, FontSizeFromFileKeepsOneToTenTwentyFourPoints) {
  // Accepted sizes run from 1 to 1024 inclusive, while NaN and infinity fail.
  struct Case { double in; bool ok; } cases[] = {{1, true}, {24.5, true}, {1024, true}, {0.99, false},
                                                 {1024.5, false}, {-3, false}, {NAN, false}, {INFINITY, false}};
  for (const auto& c : cases) {
    test::LogCapture log;
    float size = 7;
    EXPECT_EQ(utils::fontSizeFromFile(c.in, "a.json", &size), c.ok) << c.in;
    // On failure the size keeps its earlier value 7, and a line naming the file is logged.
    EXPECT_FLOAT_EQ(size, c.ok ? static_cast<float>(c.in) : 7.f) << c.in;
    EXPECT_EQ(log.contains("a.json: font size"), !c.ok) << c.in;
  }
}

TEST(Utils, TimeAndVersion) {
  // gettime counts seconds and getTimeInMilliseconds counts milliseconds, so their bounds differ
  // by 1000.
  EXPECT_GT(utils::gettime(), 1.6e9);
  EXPECT_GT(utils::getTimeInMilliseconds(), 1600000000000LL);
  EXPECT_STREQ(kiteVersion(), "kite-3.8");
}

TEST(StringUtils, FormatCutsAtBuffer) {
  EXPECT_EQ(StringUtils::format("%d-%s", 7, "x"), "7-x");
  std::string big(200000, 'a');
  // 200000 characters are cut to 102399.
  EXPECT_EQ(StringUtils::format("%s", big.c_str()).size(), 102399u);
}

TEST(StringUtils, UTF8ToUTF16Strict) {
  // Set beforehand so that failed calls can be shown to leave out unchanged.
  std::u16string out = u"keep";
  EXPECT_FALSE(StringUtils::UTF8ToUTF16("\xED\xA0\x80", out));  // encoded surrogate
  EXPECT_EQ(out, u"keep");
  // Overlong forms, a code point past U+10FFFF, a five-byte form, a stray continuation byte and
  // two sequences cut off at the end.
  const char* bad[] = {"\xC0\xAF", "\xE0\x80\x80", "\xF4\x90\x80\x80", "\xF8\x88\x80\x80\x80",
                       "\x80", "ab\xC3", "\xF0\x9F\x98"};
  for (const char* b : bad) {
    EXPECT_FALSE(StringUtils::UTF8ToUTF16(b, out)) << b;
    EXPECT_EQ(out, u"keep");
  }
  // A four-byte sequence becomes a surrogate pair.
  ASSERT_TRUE(StringUtils::UTF8ToUTF16("\xF0\x9F\x98\x80", out));
  EXPECT_EQ(out, (std::u16string{0xD83D, 0xDE00}));
  ASSERT_TRUE(StringUtils::UTF8ToUTF16("a\xC3\xA9\xE4\xB8\xAD", out));
  EXPECT_EQ(out, u"aé中");
  ASSERT_TRUE(StringUtils::UTF8ToUTF16("", out));
  EXPECT_TRUE(out.empty());
  // Plain ASCII and text past a zero byte: the text up to the zero.
  const std::pair<std::string, std::u16string> upToZero[] = {
      {"L001 0000013", u"L001 0000013"},
      {std::string("ab\0cd", 5), u"ab"},
      {std::string("a\0\xC3\xA9", 4), u"a"},
  };
  // Conversion stops at the first zero byte and succeeds, even when valid multibyte text follows
  // it.
  for (const auto& c : upToZero) {
    ASSERT_TRUE(StringUtils::UTF8ToUTF16(c.first, out)) << c.first;
    EXPECT_EQ(out, c.second) << c.first;
  }
}

TEST(StringUtils, RoundTripsThroughUTF16AndUTF32) {
  const std::string text = "h\xC3\xA9llo \xE4\xB8\xAD \xF0\x9F\x98\x80";
  std::u16string u16;
  std::string back;
  ASSERT_TRUE(StringUtils::UTF8ToUTF16(text, u16));
  ASSERT_TRUE(StringUtils::UTF16ToUTF8(u16, back));
  EXPECT_EQ(back, text);
  std::u32string u32;
  ASSERT_TRUE(StringUtils::UTF8ToUTF32(text, u32));
  // h, é, l, l, o, space, 中, space and the emoji make 9 code points.
  EXPECT_EQ(u32.size(), 9u);
  EXPECT_EQ(u32.back(), U'\U0001F600');
  back = "keep";
  // A lone high or low surrogate fails and leaves back unchanged.
  EXPECT_FALSE(StringUtils::UTF16ToUTF8(std::u16string{0xD83D}, back));  // lone high surrogate
  EXPECT_FALSE(StringUtils::UTF16ToUTF8(std::u16string{0xDE00, u'a'}, back));
  EXPECT_EQ(back, "keep");
}

TEST(StringUtils, CharacterCount) {
  EXPECT_EQ(StringUtils::getCharacterCountInUTF8String("a\xC3\xA9"), 2);
  // A sequence cut off at the end makes the count 0, not the 2 complete characters.
  EXPECT_EQ(StringUtils::getCharacterCountInUTF8String("ab\xC3"), 0);
  // The count stops at the zero byte.
  EXPECT_EQ(StringUtils::getCharacterCountInUTF8String(std::string("ab\0cd", 5)), 2);
}

TEST(StringUtils, Classes) {
  EXPECT_TRUE(StringUtils::isCJKUnicode(0x3042));
  EXPECT_FALSE(StringUtils::isCJKUnicode(0x0041));
  EXPECT_TRUE(StringUtils::isUnicodeSpace(0x3000));
  // Ideographic space 0x3000 counts as a space, but 0x200B does not.
  EXPECT_FALSE(StringUtils::isUnicodeSpace(0x200B));
}

TEST(StringUtils, WideConversionReportsOffendingSequence) {
  std::string text = "ok\xFF!";
  char buffer[16];
  char* cursor = buffer;
  const unsigned char* error = nullptr;
  // With 1 as the first argument the call fails, and error points at the 0xFF byte at offset 2.
  EXPECT_FALSE(ConvertUTF8toWide(1, text, cursor, error));
  EXPECT_EQ(error, reinterpret_cast<const unsigned char*>(text.data()) + 2);
  // A first argument of 3 is refused even for plain ASCII.
  EXPECT_FALSE(ConvertUTF8toWide(3, "a", cursor, error));
}

namespace {
class Made : public Ref {};
Ref* makeMade() { return new Made(); }
}  // namespace

// A failed lookup must not block a later registration under the same name.
TEST(ObjectFactory, FailedLookupDoesNotBlockRegistration) {
  auto* factory = ObjectFactory::getInstance();
  // The name is not registered yet, so the lookup gives null without holding the name.
  EXPECT_EQ(factory->createObject("LateWidget"), nullptr);
  // Constructing the TInfo is what registers the creator under the name.
  ObjectFactory::TInfo info("LateWidget", &makeMade);
  Ref* obj = factory->createObject("LateWidget");
  ASSERT_NE(obj, nullptr);
  obj->release();
  // First registration stays; the function-object form is used when no plain function.
  ObjectFactory::TInfo other("LateWidget", ObjectFactory::InstanceFunc([] { return static_cast<Ref*>(nullptr); }));
  obj = factory->createObject("LateWidget");
  ASSERT_NE(obj, nullptr);
  obj->release();
  // Only the function-object form is given here, and that is the form used.
  ObjectFactory::TInfo lambda("ByFunc", ObjectFactory::InstanceFunc([] { return static_cast<Ref*>(new Made()); }));
  obj = factory->createObject("ByFunc");
  ASSERT_NE(obj, nullptr);
  obj->release();
  // Drops the singleton so that these registrations do not carry over into later tests.
  ObjectFactory::destroyInstance();
}

TEST(RandomHelper, SharedEngineAcrossThreads) {
  std::mt19937* a = nullptr;
  std::mt19937* b = nullptr;
  std::thread t1([&] { a = &RandomHelper::getEngine(); });
  std::thread t2([&] { b = &RandomHelper::getEngine(); });
  t1.join();
  t2.join();
  // Both threads get the same address, so there is one shared engine and not one per thread.
  EXPECT_EQ(a, b);
  int v = RandomHelper::random_int(3, 5);
  EXPECT_GE(v, 3);
  EXPECT_LE(v, 5);
}
