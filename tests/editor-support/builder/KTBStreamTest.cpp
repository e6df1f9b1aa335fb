#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "editor-support/builder/KTBStream.h"
#include "support/KtbiWriter.h"

namespace kitebuilder {
namespace {

using Bytes = std::vector<unsigned char>;

struct Decoded {
  int value;
  int bytePosition;
};

Decoded decode(const Bytes& bytes, bool isSigned) {
  KTBStream stream;
  stream.reset(bytes.data(), bytes.size());
  int value = stream.readInt(isSigned);
  EXPECT_FALSE(stream.failed()) << stream.failReason();
  EXPECT_EQ(stream.bitPosition(), 0);
  return {value, stream.bytePosition()};
}

// The number codings decode to the documented values and end on a byte boundary.
TEST(KTBStreamTest, NumberCodes) {
  struct Case {
    Bytes bytes;
    bool isSigned;
    int value;
  };
  const Case cases[] = {
      {{0x01}, false, 0},          {{0x02}, false, 1},       {{0x06}, false, 2},
      {{0x04}, false, 3},          {{0xC0, 0x14}, false, 100}, {{0x00, 0xBE, 0x04}, false, 1000},
      {{0x01}, true, 0},           {{0x02}, true, -1},       {{0x06}, true, 1},
      {{0x04}, true, -2},          {{0x40, 0x1A}, true, 37},
  };
  for (const Case& c : cases) {
    Decoded d = decode(c.bytes, c.isSigned);
    EXPECT_EQ(d.value, c.value) << "first byte " << int(c.bytes[0]);
    EXPECT_EQ(d.bytePosition, int(c.bytes.size())) << "value " << c.value;
  }
}

// Whatever the writer encodes, the byte-wise decoder reads back, across the
// whole range of code lengths.
TEST(KTBStreamTest, NumberCodesRoundTrip) {
  std::vector<uint32_t> values = {0, 1, 2, 3, 7, 8, 254, 255, 256, 65535, 1u << 20, 123456789, INT_MAX};
  for (int n = 0; n < 31; ++n) values.push_back((1u << n) - 1);
  test::KtbiBits bits;
  for (uint32_t v : values) bits.u(v);
  for (uint32_t v : values) bits.s(int32_t(v));
  for (uint32_t v : values) bits.s(-int32_t(v));
  const std::string& bytes = bits.bytes();
  KTBStream stream;
  stream.reset(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  for (uint32_t v : values) EXPECT_EQ(stream.readInt(false), int(v));
  for (uint32_t v : values) EXPECT_EQ(stream.readInt(true), int(v));
  for (uint32_t v : values) EXPECT_EQ(stream.readInt(true), -int(v));
  EXPECT_FALSE(stream.failed());
  EXPECT_EQ(stream.bytesLeft(), 0u);
}

// Float tags take one byte (0, 1, -1, 0.5), an s-int (tag 4) or four bytes (any other tag).
TEST(KTBStreamTest, FloatTags) {
  struct Case {
    Bytes bytes;
    float value;
  };
  const Case cases[] = {
      {{0}, 0.0f},   {{1}, 1.0f}, {{2}, -1.0f}, {{3}, 0.5f}, {{4, 0x06}, 1.0f}, {{5, 0x00, 0x00, 0x80, 0x3F}, 1.0f},
      {{9, 0x00, 0x00, 0x20, 0xC1}, -10.0f},
  };
  for (const Case& c : cases) {
    KTBStream stream;
    stream.reset(c.bytes.data(), c.bytes.size());
    EXPECT_EQ(stream.readFloat(), c.value) << "tag " << int(c.bytes[0]);
    EXPECT_EQ(stream.bytePosition(), int(c.bytes.size()));
    EXPECT_FALSE(stream.failed());
  }
}

// A string ends at its first zero byte; the next field starts after all its bytes.
TEST(KTBStreamTest, Utf8StopsAtZeroAndSkipsAll) {
  const Bytes bytes = {0x00, 0x05, 'a', 'b', 0x00, 'c', 'd', 0x07};
  KTBStream stream;
  stream.reset(bytes.data(), bytes.size());
  EXPECT_EQ(stream.readUTF8(), "ab");
  EXPECT_EQ(stream.readByte(), 0x07);
  EXPECT_FALSE(stream.failed());
}

// Reads past the end, over-long codes and numbers above int range fail with
// the offset kept; every later read gives 0.
TEST(KTBStreamTest, FailuresAreStickyAndKeepTheOffset) {
  struct Case {
    const char* what;
    Bytes bytes;
    int reads;  // u-ints read before the failing one
    size_t offset;
  };
  const Case cases[] = {
      {"code past the end", {0x01, 0x00}, 1, 1},
      {"value bits past the end", {0xC0}, 0, 0},
      {"32 leading zeros", {0x00, 0x00, 0x00, 0x00, 0x01}, 0, 0},
      // 31 zeros, then a value above INT_MAX as an unsigned number.
      {"unsigned above int", {0x00, 0x00, 0x00, 0x80, 0xFF, 0xFF, 0xFF, 0x7F}, 0, 8},
  };
  for (const Case& c : cases) {
    KTBStream stream;
    stream.reset(c.bytes.data(), c.bytes.size());
    for (int i = 0; i < c.reads; ++i) stream.readInt(false);
    EXPECT_FALSE(stream.failed()) << c.what;
    EXPECT_EQ(stream.readInt(false), 0) << c.what;
    EXPECT_TRUE(stream.failed()) << c.what;
    EXPECT_FALSE(stream.failReason().empty()) << c.what;
    EXPECT_EQ(stream.failOffset(), c.offset) << c.what;
  }
  const Bytes bytes = {0x00, 0x00, 0x00, 0x00, 0x01, 0x07, 0x07};
  KTBStream stream;
  stream.reset(bytes.data(), bytes.size());
  stream.readInt(false);
  EXPECT_EQ(stream.readByte(), 0);
  EXPECT_EQ(stream.readFloat(), 0.0f);
  EXPECT_EQ(stream.readUTF8(), "");
  EXPECT_FALSE(stream.getBit());
  EXPECT_EQ(stream.failOffset(), 0u);
}

// Counts are checked against the bytes left; a string length past the end fails.
TEST(KTBStreamTest, CountsAndLengthsAreBounded) {
  const Bytes bytes = {0x00, 0x09, 'a', 'b'};
  KTBStream stream;
  stream.reset(bytes.data(), bytes.size());
  EXPECT_TRUE(stream.checkCount(4, "count"));
  EXPECT_FALSE(stream.failed());
  EXPECT_EQ(stream.readUTF8(), "");
  EXPECT_TRUE(stream.failed());

  stream.reset(bytes.data(), bytes.size());
  EXPECT_FALSE(stream.checkCount(5, "too many"));
  EXPECT_EQ(stream.failReason(), "too many");
  stream.reset(bytes.data(), bytes.size());
  EXPECT_FALSE(stream.checkCount(-1, "negative"));
}

// Bits come least significant first and cross into the next byte.
TEST(KTBStreamTest, BitsLeastSignificantFirst) {
  const Bytes bytes = {0x81, 0x02};
  KTBStream stream;
  stream.reset(bytes.data(), bytes.size());
  std::string bits;
  for (int i = 0; i < 10; ++i) bits += stream.getBit() ? '1' : '0';
  EXPECT_EQ(bits, "1000000101");
  EXPECT_EQ(stream.bytePosition(), 1);
  EXPECT_EQ(stream.bitPosition(), 2);
}

}  // namespace
}  // namespace kitebuilder
