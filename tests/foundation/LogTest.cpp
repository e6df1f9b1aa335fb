/*
 * Checks kite::log through LogCapture: every call yields one captured line ending in a newline,
 * text beyond 16,380 characters is cut, and an empty message still writes its line end.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/Log.h"
#include "support/LogCapture.h"

using kite::test::LogCapture;

// Long messages are cut to 16,380 characters plus the line end.
TEST(Log, LongMessageIsCut) {
  LogCapture cap;
  std::string msg(20000, 'x');
  kite::log("%s", msg.c_str());
  ASSERT_EQ(cap.lines().size(), 1u);
  EXPECT_EQ(cap.lines()[0], std::string(16380, 'x') + "\n");
}

TEST(Log, EmptyFormatWritesLineEnd) {
  LogCapture cap;
  kite::log("%s", "");
  ASSERT_EQ(cap.lines().size(), 1u);
  EXPECT_EQ(cap.lines()[0], "\n");
}

TEST(Log, FormatsArguments) {
  LogCapture cap;
  kite::log("a %d b %s", 42, "c");
  EXPECT_EQ(cap.lines().at(0), "a 42 b c\n");
}
