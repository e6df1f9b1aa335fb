/*
 * Checks ConfigParser: reading every member, keeping defaults for missing or wrongly typed values
 * and logging why, preferring the debug-runtime copy of config.json over the shipped one, and the
 * replaceAll helper. Each case purges the singleton and has a fresh instance read a temporary
 * file, then check compares every getter against an Expect whose defaults are the parser's own.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "game/GameTestSupport.h"
#include "foundation/FileUtils.h"
#include "runtime/ConfigParser.h"
#include "runtime/FileServer.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

using kite::FileUtils;

namespace {

// Defaults equal the parser's values when nothing is configured; cases override only the fields
// they change.
struct Expect {
  float width = 960, height = 640;
  const char* name = "simulator";
  const char* entry = "";
  bool landscape = true;
  bool windowTop = false;
  int consolePort = 6010, uploadPort = 6020, debugPort = 1024;
  size_t screenSizes = 0;
};

// A fresh parser that has read `json` from a file of its own.
ConfigParser* readText(const kite::test::TempDir& dir, const std::string& json) {
  gametest::writableFolder();
  ConfigParser::purge();
  ConfigParser* config = ConfigParser::getInstance();
  // The same case.json is overwritten for every case, so no case sees another's text.
  config->readConfig(dir.write("case.json", json));
  return config;
}

void check(ConfigParser* c, const Expect& e) {
  EXPECT_EQ(c->getInitViewSize().width, e.width);
  EXPECT_EQ(c->getInitViewSize().height, e.height);
  EXPECT_EQ(c->getInitViewName(), e.name);
  EXPECT_EQ(c->getEntryFile(), e.entry);
  EXPECT_EQ(c->isLanscape(), e.landscape);
  EXPECT_EQ(c->isWindowTop(), e.windowTop);
  EXPECT_EQ(c->getConsolePort(), e.consolePort);
  EXPECT_EQ(c->getUploadPort(), e.uploadPort);
  EXPECT_EQ(c->getDebugPort(), e.debugPort);
  EXPECT_EQ(c->getScreenSizes().size(), e.screenSizes);
}

// Good values are taken; width and height are swapped so the width is the larger.
TEST(ConfigParser, ReadsEveryMember) {
  kite::test::TempDir dir;
  // Portrait 640 by 1136 is expected back as 1136 by 640, and screen size B has no height, so only
  // A and C are kept.
  ConfigParser* c = readText(dir, R"({"init_cfg": {"width": 640, "height": 1136,
      "name": "Tovarn", "isLandscape": false, "entry": "src/main.lua", "consolePort": 7001,
      "debugPort": 7002, "uploadPort": 7003, "isWindowTop": true},
      "simulator_screen_size": [{"title": "A", "width": 10, "height": 20},
                                {"title": "B", "width": 30},
                                {"title": "C", "width": 40, "height": 50}]})");
  Expect e;
  e.width = 1136;
  e.height = 640;
  e.name = "Tovarn";
  e.landscape = false;
  e.entry = "src/main.lua";
  e.consolePort = 7001;
  e.debugPort = 7002;
  e.uploadPort = 7003;
  e.windowTop = true;
  e.screenSizes = 2;  // B lacks its height
  check(c, e);
  // Index 1 is C, not B, because the incomplete entry is skipped rather than kept with a default.
  EXPECT_EQ(c->getScreenSizes()[1].title, "C");
  EXPECT_EQ(c->getScreenSizes()[1].width, 40);
  EXPECT_EQ(c->getScreenSizes()[1].height, 50);
  ConfigParser::purge();
}

// Missing or wrongly typed members keep their defaults; a wrong type is logged.
TEST(ConfigParser, WrongTypesAndMissingMembersKeepDefaults) {
  struct Case {
    const char* json;
    const char* logged;  // null: nothing is logged
    Expect expect;
  };
  Expect portrait;
  portrait.landscape = false;
  Expect sizes;
  sizes.screenSizes = 1;
  Expect named;
  named.name = "kept";
  // Width alone, a zero port and a port of 3000000000 keep their defaults silently; an init_cfg
  // array still lets simulator_screen_size be read; empty text logs nothing.
  const Case cases[] = {
      {R"({"init_cfg": {"width": 1136}})", nullptr, {}},
      {R"({"init_cfg": {"width": "1136", "height": 640}})", "\"width\" is not a non-negative integer", {}},
      {R"({"init_cfg": {"width": -5, "height": 640}})", "\"width\" is not a non-negative integer", {}},
      {R"({"init_cfg": {"width": 1136.5, "height": 640}})", "\"width\" is not a non-negative integer", {}},
      {R"({"init_cfg": {"isLandscape": "no"}})", "\"isLandscape\" is not a boolean", {}},
      {R"({"init_cfg": {"isLandscape": 0, "name": "kept"}})", "\"isLandscape\" is not a boolean", named},
      {R"({"init_cfg": {"name": 12}})", "\"name\" is not a string", {}},
      {R"({"init_cfg": {"entry": ["main.lua"]}})", "\"entry\" is not a string", {}},
      {R"({"init_cfg": {"consolePort": 0}})", nullptr, {}},
      {R"({"init_cfg": {"consolePort": 3000000000}})", nullptr, {}},
      {R"({"init_cfg": {"debugPort": "80"}})", "\"debugPort\" is not a non-negative integer", {}},
      {R"({"init_cfg": {"uploadPort": true}})", "\"uploadPort\" is not a non-negative integer", {}},
      {R"({"init_cfg": {"isWindowTop": null}})", "\"isWindowTop\" is not a boolean", {}},
      {R"({"init_cfg": {"isLandscape": false, "bogus": 1}})", nullptr, portrait},
      {R"({"init_cfg": [1, 2], "simulator_screen_size": [{"title": "A", "width": 1, "height": 2}]})",
       "\"init_cfg\" is not an object", sizes},
      {R"({"simulator_screen_size": {"title": "A"}})", "\"simulator_screen_size\" is not an array", {}},
      {R"({"simulator_screen_size": [7, {"title": 1, "width": 1, "height": 2},
          {"title": "A", "width": 1, "height": 2}]})", "is not an object; skipped", sizes},
      {R"([1, 2, 3])", "is not a JSON object", {}},
      {R"({"init_cfg": )", "read json file", {}},
      // A second line says where and why.
      {"{\"init_cfg\": {\n \"width\" 1}}",
       "config.json: at offset 24 (line 2): Missing a colon after a name of object member.", {}},
      {"", nullptr, {}},
  };
  kite::test::TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    // A new capture per case, so each case sees only its own log lines.
    kite::test::LogCapture logs;
    ConfigParser* parser = readText(dir, c.json);
    check(parser, c.expect);
    if (c.logged) {
      EXPECT_TRUE(logs.contains(c.logged));
    } else {
      // The streamed front line is evaluated only when the expectation fails, that is when lines
      // exist.
      EXPECT_TRUE(logs.lines().empty()) << logs.lines().front();
    }
  }
  ConfigParser::purge();
}

// The debug-runtime copy wins over the shipped one; the search paths are left as they were.
TEST(ConfigParser, DebugRuntimeCopyWins) {
  const std::string& writable = gametest::writableFolder();
  kite::test::TempDir resources;
  resources.write("config.json", R"({"init_cfg": {"entry": "shipped.lua"}})");
  FileUtils* utils = FileUtils::getInstance();
  const std::vector<std::string> before = {resources.path()};
  utils->setSearchPaths(before);
  // Paths are read back after setting, so the comparisons below use whatever form the utilities
  // store.
  const std::vector<std::string> paths = utils->getSearchPaths();

  ConfigParser::purge();
  // Purge then getInstance alone yields the entry, so a new instance reads config.json through the
  // search paths.
  EXPECT_EQ(ConfigParser::getInstance()->getEntryFile(), "shipped.lua");
  EXPECT_EQ(utils->getSearchPaths(), paths);

  // The debug copy lives in the writable folder's "debugruntime/" subfolder, where the file is
  // written below.
  EXPECT_EQ(FileServer::getShareInstance()->getWritePath(), writable + "debugruntime/");
  kite::test::TempDir unused;
  const std::string copy = writable + "debugruntime/config.json";
  utils->createDirectory(writable + "debugruntime/");
  FILE* f = fopen(copy.c_str(), "w");
  ASSERT_NE(f, nullptr);
  fputs(R"({"init_cfg": {"entry": "debug.lua"}})", f);
  fclose(f);
  ConfigParser::purge();
  EXPECT_EQ(ConfigParser::getInstance()->getEntryFile(), "debug.lua");
  EXPECT_EQ(utils->getSearchPaths(), paths);

  // The copy is removed so later tests read the shipped file again.
  remove(copy.c_str());
  ConfigParser::purge();
  utils->setSearchPaths({});
}

// Replaced text is not searched again.
TEST(ConfigParser, ReplaceAll) {
  std::string path = "a\\b\\c";
  EXPECT_EQ(replaceAll(path, "\\", "/"), "a/b/c");
  std::string as = "aaa";
  // Each "a" becomes "aa" without the inserted text being matched again, so three become six; an
  // empty pattern leaves the text unchanged.
  EXPECT_EQ(replaceAll(as, "a", "aa"), "aaaaaa");
  std::string none = "xyz";
  EXPECT_EQ(replaceAll(none, "", "q"), "xyz");
}

}  // namespace
