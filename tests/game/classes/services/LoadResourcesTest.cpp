// The resource update wrapper: the updater's reports folded into a polled
// code and percentage, the calls before create, and scripts driving a real
// update against the test server to its end.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "classes/services/LoadResources.h"
#include "classes/services/PlatformBridge.h"
#include "foundation/UserDefault.h"
#include "game/classes/services/ServicesFixture.h"
#include "support/LogCapture.h"
#include "support/PackageFixtures.h"

namespace kite::test {
namespace {

// Each row: reports in order ('p' progress with value, 'e' error of kind
// value, 's' success), then the code, the percentage and isEnd.
TEST(LoadResources, ReportsFoldIntoCodeAndProgress) {
  struct Report {
    char kind;
    int value;
  };
  struct Case {
    std::vector<Report> reports;
    int code;
    int progress;
    bool end;
  };
  const Case cases[] = {
      {{}, 2, 0, false},
      {{{'p', -1}}, 2, 0, false},
      {{{'p', 40}, {'p', -1}}, 2, 40, false},
      {{{'p', 40}, {'e', 2}}, 1, 40, false},  // no new version keeps the percentage
      {{{'p', 100}, {'s', 0}}, 4, 100, true},
      {{{'e', 0}}, 3, 0, false},
      {{{'p', 10}, {'e', 1}}, 3, 10, false},
      {{{'p', 70}, {'e', 3}}, 3, 70, false},  // an unpacking failure ends the work too
      {{{'e', 1}, {'p', 5}}, 2, 5, false},
      {{{'e', 9}}, 2, 0, false},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    LoadResources* r = LoadResources::getInstance();
    for (const Report& report : cases[i].reports) {
      if (report.kind == 'p') r->onProgress(report.value);
      else if (report.kind == 'e') r->onError(report.value);
      else r->onSuccess();
    }
    EXPECT_EQ(r->getCode(), cases[i].code) << "case " << i;
    EXPECT_EQ(r->getProgress(), cases[i].progress) << "case " << i;
    EXPECT_EQ(r->isEnd(), cases[i].end) << "case " << i;
    LoadResources::destroyInstance();
  }
}

// Without an updater the calls answer nothing and say so.
TEST(LoadResources, CallsBeforeCreate) {
  LogCapture log;
  LoadResources* r = LoadResources::getInstance();
  EXPECT_EQ(r->checkUpdate(), 0);
  r->update();
  EXPECT_EQ(r->getCode(), 2);
  EXPECT_TRUE(log.contains("LoadResources::checkUpdate: no updater; call create first"));
  EXPECT_TRUE(log.contains("LoadResources::update: no updater; call create first"));
  LoadResources::destroyInstance();
}

class LoadResourcesLuaTest : public ServicesFixture {
 protected:
  void SetUp() override {
    ServicesFixture::SetUp();
    _savedPaths = FileUtils::getInstance()->getSearchPaths();
    UserDefault::destroyInstance();
    UserDefault::getInstance()->setStringForKey("current-version-code", "1");
    UserDefault::getInstance()->setStringForKey("downloaded-version-code", "");
  }
  void TearDown() override {
    // An update's worker posts its last report (which lets its updater go)
    // just after the one a test waits for: give it the frames to run.
    for (int i = 0; i < 50; ++i) {
      frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    LoadResources::destroyInstance();
    UserDefault::destroyInstance();
    FileUtils::getInstance()->setSearchPaths(_savedPaths);
    ServicesFixture::TearDown();
  }
  void serve(const std::string& path, const std::string& body, int status = 200) {
    HttpTestServer::Resource r;
    r.body = body;
    r.status = status;
    server.serve(path, r);
  }
  // Creates, checks and updates from Lua into folder, then polls until the
  // code leaves 2; "size code progress isEnd".
  std::string updateFromLua(const std::string& folder) {
    const std::string start = run("local r = LoadResources:getInstance() r:create('" + server.url("/pkg") + "', '" +
                                  server.url("/version") + "', '" + folder + "') size_ = r:checkUpdate() r:update()");
    if (!start.empty()) return start;
    pumpUntil([&] { return run("assert(LoadResources:getInstance():getCode() == 2)") != ""; });
    EXPECT_EQ(run("local r = LoadResources:getInstance() "
                  "result_ = size_ .. ' ' .. r:getCode() .. ' ' .. r:getProgress() .. ' ' .. tostring(r:isEnd())"),
              "");
    lua_getglobal(L, "result_");
    const std::string out = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
    lua_settop(L, 0);
    return out;
  }

 private:
  std::vector<std::string> _savedPaths;
};

// A script runs an update to its end: done (4) with the files in place, no
// new version (1), and failures (3) of the network, the package and the folder.
TEST_F(LoadResourcesLuaTest, ScriptPollsToTheEnd) {
  const std::string package = writeZipArchive(dir.path() + "p.zip", {{"res/new.txt", "two"}});
  const std::string size = std::to_string(package.size());
  serve("/version", "2");
  serve("/pkg/patch2/1-2.zip", package);
  EXPECT_EQ(updateFromLua(dir.path() + "upd"), size + " 4 100 true");
  EXPECT_EQ(readFile(dir.path() + "upd/res/new.txt"), "two");
  EXPECT_EQ(FileUtils::getInstance()->getSearchPaths().front(), dir.path() + "upd/");

  struct Case {
    const char* what;
    const char* version;
    int versionStatus;
    std::string body;
    std::string folder;
    std::string expected;
  };
  const Case cases[] = {
      {"no new version", "2", 200, package, dir.path() + "upd", "0 1 0 false"},
      {"no version file", "3", 404, package, dir.path() + "upd", "0 3 0 false"},
      {"a package that does not unpack", "3", 200, "not a zip", dir.path() + "upd", "9 3 100 false"},
      {"a folder outside the writable one", "3", 200, package, "/tmp/kite-elsewhere", "0 3 0 false"},
  };
  for (const Case& c : cases) {
    LoadResources::destroyInstance();
    serve("/version", c.version, c.versionStatus);
    serve("/pkg/patch3/2-3.zip", c.body);
    EXPECT_EQ(updateFromLua(c.folder), c.expected) << c.what;
  }
}

// destroyInstance empties the scripts' values of the plain singletons; a
// destroyed wrapper's running update reports to nobody.
TEST_F(LoadResourcesLuaTest, DestroyedSingletons) {
  EXPECT_EQ(run("local r = LoadResources:getInstance() LoadResources:destroyInstance() "
                "local ok, e = pcall(r.getCode, r) assert(not ok) error(e, 0)"),
            "invalid 'self' in function 'lua_braskclasses_LoadResources_getCode'");
  EXPECT_EQ(run("local p = PlatformBridge:getInstance() PlatformBridge:destroyInstance() "
                "local ok, e = pcall(p.getOpenUDID, p) assert(not ok) error(e, 0)"),
            "invalid 'self' in function 'lua_braskclasses_PlatformBridge_getOpenUDID'");

  HttpTestServer::Resource held;
  held.body = writeZipArchive(dir.path() + "p.zip", {{"late.txt", "late"}});
  held.holdAfter = 10;
  server.serve("/pkg/patch2/1-2.zip", held);
  serve("/version", "2");
  EXPECT_EQ(run("local r = LoadResources:getInstance() r:create('" + server.url("/pkg") + "', '" +
                server.url("/version") + "', '" + dir.path() + "late') r:update()"),
            "");
  server.waitUntilHolding();
  LoadResources::destroyInstance();
  server.release();
  // The worker ends (its files land) and its reports run without the wrapper.
  ASSERT_TRUE(pumpUntil([&] { return !readFile(dir.path() + "late/late.txt").empty(); }));
  // Its report of success removes the package it unpacked.
  ASSERT_TRUE(pumpUntil([&] {
    return !FileUtils::getInstance()->isFileExist(dir.path() + "late/kite-update-temp-package.zip");
  }));
  EXPECT_EQ(LoadResources::getInstance()->getCode(), 2);
}

}  // namespace
}  // namespace kite::test
