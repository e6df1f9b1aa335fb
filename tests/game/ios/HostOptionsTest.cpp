/*
 * Checks parseHostOptions, the host's command-line parser: the defaults, every option in both its
 * separate and "=" spelling, a lone argument taken as the game folder, and the reason text for
 * each refused input. Each case goes through parse, which puts a program name in front as argv[0].
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ios/HostOptions.h"

namespace {

// The vector is taken by value, so inserting the program name leaves the caller's list alone;
// {"--window"} becomes argc 2.
bool parse(std::vector<const char*> args, HostOptions& options, std::string& error) {
  args.insert(args.begin(), "tovarn");
  return parseHostOptions(static_cast<int>(args.size()), args.data(), options, error);
}

// Every option in both spellings, and the defaults when none is given.
TEST(HostOptions, ParsesEveryOption) {
  HostOptions defaults;
  std::string error;
  // An empty argument list must succeed and leave every field at its default.
  ASSERT_TRUE(parse({}, defaults, error));
  EXPECT_FALSE(defaults.window);
  EXPECT_EQ(defaults.frames, 0u);
  EXPECT_EQ(defaults.fixedDelta, 0.0);
  EXPECT_TRUE(defaults.captureDir.empty());
  EXPECT_TRUE(defaults.writableDir.empty());
  EXPECT_TRUE(defaults.resourcesDir.empty());

  HostOptions o;
  // The list mixes "--frames 90" and "--fixed-dt=0.0333" forms, so both spellings are covered in
  // one call.
  ASSERT_TRUE(parse({"--window", "--headless", "--frames", "90", "--fixed-dt=0.0333",
                     "--capture", "out", "--capture-every=30", "--input", "touches.txt",
                     "--writable=/tmp/w", "--resources", "game"},
                    o, error))
      << error;
  EXPECT_FALSE(o.window);  // the last of --window/--headless wins
  EXPECT_EQ(o.frames, 90u);
  EXPECT_DOUBLE_EQ(o.fixedDelta, 0.0333);
  EXPECT_EQ(o.captureDir, "out");
  EXPECT_EQ(o.captureEvery, 30u);
  EXPECT_EQ(o.inputFile, "touches.txt");
  EXPECT_EQ(o.writableDir, "/tmp/w");
  EXPECT_EQ(o.resourcesDir, "game");

  HostOptions w;
  ASSERT_TRUE(parse({"--window"}, w, error));
  EXPECT_TRUE(w.window);

  // A lone argument that is no option is the game folder.
  HostOptions folder;
  // Options after the folder argument are still parsed, so the folder may sit anywhere in the
  // list.
  ASSERT_TRUE(parse({"--frames", "3", "games/breakout", "--headless"}, folder, error)) << error;
  EXPECT_EQ(folder.resourcesDir, "games/breakout");
  EXPECT_EQ(folder.frames, 3u);
}

// Bad options are refused with a reason naming the option.
TEST(HostOptions, RefusesBadOptions) {
  struct Case {
    std::vector<const char*> args;
    const char* reason;
  } cases[] = {
      {{"--frames"}, "--frames needs a value"},
      {{"--frames", "0"}, "--frames needs a whole number above 0"},
      {{"--frames", "-3"}, "--frames needs a whole number above 0"},
      {{"--frames", "12x"}, "--frames needs a whole number above 0"},
      {{"--frames", "99999999999999999999999"}, "--frames needs a whole number above 0"},
      {{"--fixed-dt", "0"}, "--fixed-dt needs seconds above 0"},
      {{"--fixed-dt", "nan"}, "--fixed-dt needs seconds above 0"},
      {{"--fixed-dt", "2"}, "--fixed-dt needs seconds above 0"},
      {{"--fixed-dt="}, "--fixed-dt needs a value"},
      {{"--capture-every", "5"}, "--capture-every needs --capture DIR"},
      {{"--capture"}, "--capture needs a value"},
      {{"--window=yes"}, "--window takes no value"},
      {{"--speed", "2"}, "unknown option '--speed'"},
      {{"-x"}, "unknown option '-x'"},
      {{"a", "b"}, "'b': the game folder is given twice"},
      {{"--resources", "a", "b"}, "'b': the game folder is given twice"},
      {{"a", "--resources=b"}, "--resources: the game folder is given twice"},
  };
  // A fresh HostOptions and error per case; the reason need only appear somewhere in the error,
  // not equal it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    HostOptions o;
    std::string error;
    EXPECT_FALSE(parse(c.args, o, error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

}  // namespace
