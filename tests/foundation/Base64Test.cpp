#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "foundation/Base64.h"
#include "support/LogCapture.h"

using namespace kite;

namespace {
// Decodes text; returns the bytes, or "<error>" when the decoder refused it.
std::string decode(const std::string& text) {
  unsigned char* out = nullptr;
  int n = base64Decode(reinterpret_cast<const unsigned char*>(text.data()),
                       static_cast<unsigned int>(text.size()), &out);
  if (!out) return n == 0 ? "<error>" : "<null>";
  std::string r(reinterpret_cast<char*>(out), n);
  std::free(out);
  return r;
}
}  // namespace

// Padding, skipped characters and incomplete groups decode as documented.
TEST(Base64, DecodeTable) {
  struct Case { const char* in; const char* out; } cases[] = {
      {"TWFu", "Man"}, {"TWE=", "Ma"}, {"TQ==", "M"}, {"TWE", ""},
      {"TW Fu", "Man"}, {"TW\nFu\r\n", "Man"}, {"", ""},
      {"TWFuTWFu", "ManMan"}, {"TWFu=TWFu", "Man"}, {"/+8=", "\xff\xef"},
  };
  for (const auto& c : cases) EXPECT_EQ(decode(c.in), c.out) << c.in;
}

// A lone sextet before the pad is an error: no buffer, length 0, a log line.
TEST(Base64, LoneSextetBeforePadIsError) {
  test::LogCapture logs;
  EXPECT_EQ(decode("T==="), "<error>");
  EXPECT_TRUE(logs.contains("Base64Utils: error decoding"));
}

// Embedded zero bytes are skipped like any other foreign byte.
TEST(Base64, ZeroByteSkipped) {
  EXPECT_EQ(decode(std::string("TW\0Fu", 5)), "Man");
}
