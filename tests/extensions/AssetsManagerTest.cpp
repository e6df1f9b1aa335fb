// The resource-package updater against the test server: the patch URL from
// the two versions, kept check results, no new version, a package already
// downloaded, refused version texts and storage folders, failures, and a
// manager dropped while its worker runs.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "app/Director.h"
#include "extensions/AssetsManager.h"
#include "foundation/FileUtils.h"
#include "foundation/UserDefault.h"
#include "network/NetworkFixture.h"
#include "support/ClearPool.h"
#include "support/LogCapture.h"
#include "support/PackageFixtures.h"
#include "UpdateFixtures.h"

namespace kite::test {
namespace {

using extension::AssetsManager;

bool onDisk(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

class AssetsManagerTest : public NetworkFixture {
 protected:
  void SetUp() override {
    NetworkFixture::SetUp();
    fu = FileUtils::getInstance();
    savedPaths = fu->getSearchPaths();
    UserDefault::destroyInstance();
    fu->setWritablePath(dir.path());
    ud = UserDefault::getInstance();
    storage = dir.path() + "upd/";
    // A patch of a file in a new folder and one at the top.
    package = writeZipArchive(dir.path() + "patch.zip", {{"res/a.txt", "a4"}, {"b.txt", "b4"}});
  }
  void TearDown() override {
    for (auto* m : managers) m->release();
    clearPool();
    UserDefault::destroyInstance();
    fu->setSearchPaths(savedPaths);
    fu->setWritablePath("");
    NetworkFixture::TearDown();
  }

  void serve(const std::string& path, const std::string& body, int status = 200, int headStatus = 0) {
    HttpTestServer::Resource r;
    r.body = body;
    r.status = status;
    r.headStatus = headStatus;
    server.serve(path, r);
  }
  AssetsManager* manager(const std::string& folder) {
    AssetsManager* m = AssetsManager::create(
        server.url("/pkg").c_str(), server.url("/version").c_str(), folder.c_str(),
        [this](int code) { errors.push_back(code); }, [this](int p) { progress.push_back(p); },
        [this] { ++successes; });
    m->retain();
    managers.push_back(m);
    return m;
  }
  bool waitForEnd() {
    return pumpUntil([&] { return successes > 0 || !errors.empty(); });
  }
  std::string key(const char* name) { return ud->getStringForKey(name); }

  FileUtils* fu = nullptr;
  UserDefault* ud = nullptr;
  std::vector<std::string> savedPaths;
  std::vector<AssetsManager*> managers;
  std::string storage;
  std::string package;
  std::vector<int> errors;
  std::vector<int> progress;
  int successes = 0;
};

// Installed 3 and a version file "4\n": the check sizes patch4/3-4.zip (asked
// once), the update unpacks it into place, records both versions and puts the
// storage folder first; progress rises to 100 on whole-percent changes.
TEST_F(AssetsManagerTest, UpdatesFromInstalledToServerVersion) {
  ud->setStringForKey("current-version-code", "3");
  serve("/version", "4\n");
  serve("/pkg/patch4/3-4.zip", package);
  AssetsManager* m = manager(dir.path() + "upd");
  EXPECT_EQ(m->getStoragePath(), storage);
  EXPECT_EQ(m->checkUpdate(), static_cast<int64_t>(package.size()));
  EXPECT_EQ(m->checkUpdate(), static_cast<int64_t>(package.size()));
  EXPECT_EQ(server.count("GET", "/version"), 1);
  m->update();
  ASSERT_TRUE(waitForEnd());
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(successes, 1);
  EXPECT_EQ(readAll(storage + "res/a.txt"), "a4");
  EXPECT_EQ(readAll(storage + "b.txt"), "b4");
  EXPECT_EQ(key("current-version-code"), "4");
  EXPECT_EQ(key("downloaded-version-code"), "4");
  EXPECT_EQ(m->getVersion(), "4");
  EXPECT_EQ(fu->getSearchPaths().front(), storage);
  EXPECT_FALSE(onDisk(storage + "kite-update-temp-package.zip"));
  EXPECT_FALSE(onDisk(storage + "kite-update-staging"));
  EXPECT_TRUE(treeOf(dir.path() + extension::UpdateStaging::KT_RECORDS_FOLDER_NAME).empty());
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.back(), 100);
  for (size_t i = 1; i < progress.size(); ++i) EXPECT_LE(progress[i - 1], progress[i]);

  // The next manager keeps its own last percentage: its 100 is reported too.
  serve("/version", "5");
  serve("/pkg/patch5/4-5.zip", package);
  progress.clear();
  successes = 0;
  AssetsManager* next = manager(dir.path() + "upd2/");
  next->update();
  ASSERT_TRUE(waitForEnd());
  EXPECT_EQ(successes, 1);
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.back(), 100);
}

// The client killed before the package's first move, between its moves or
// after the last one: the next start completes the install and records the
// new version, so the folder holds version 4 whole.
TEST_F(AssetsManagerTest, KilledInstallIsCompletedAtTheNextStart) {
  if (kForkedChildMayNotStartThreads) GTEST_SKIP() << "the child starts the updater's threads";
  serve("/version", "4");
  serve("/pkg/patch4/3-4.zip", package);
  const std::map<std::string, std::string> installed{{"b.txt", "b4"}, {"keep.txt", "k"}, {"res/a.txt", "a4"}};
  for (size_t step = 0; step <= 2; ++step) {
    SCOPED_TRACE(step);
    const std::string folder = dir.path() + "upd" + std::to_string(step) + "/";
    dir.write("upd" + std::to_string(step) + "/b.txt", "b3");
    dir.write("upd" + std::to_string(step) + "/keep.txt", "k");
    ud->setStringForKey("current-version-code", "3");
    ud->flush();
    ASSERT_TRUE(killedAtStep(step, [&] {
      manager(folder)->update();
      for (;;) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }));
    // The next start: the user defaults are read again from disk.
    UserDefault::destroyInstance();
    LogCapture log;
    EXPECT_EQ(extension::UpdateStaging::recoverInstalls(fu), 1);
    ud = UserDefault::getInstance();
    EXPECT_EQ(key("current-version-code"), "4");
    EXPECT_EQ(treeOf(folder), installed);
  }
}

// A check result is kept, except -1 (a new version of unknown size).
TEST_F(AssetsManagerTest, CheckResultIsKeptUnlessUnknown) {
  struct Case {
    const char* name;
    int headStatus;
    bool known;
  };
  for (const Case& c : {Case{"sized", 0, true}, Case{"unsized", 404, false}}) {
    SCOPED_TRACE(c.name);
    serve("/version", "7");
    serve("/pkg/patch7/-7.zip", package, 200, c.headStatus);
    AssetsManager* m = manager(storage);
    int before = server.count("GET", "/version");
    int64_t first = m->checkUpdate();
    EXPECT_EQ(first, c.known ? static_cast<int64_t>(package.size()) : -1);
    EXPECT_EQ(m->checkUpdate(), first);
    EXPECT_EQ(server.count("GET", "/version") - before, c.known ? 1 : 2);
  }
}

// The server's version equal to the installed one: NO_NEW_VERSION, the
// storage folder first in the search paths, and update() starts no worker.
TEST_F(AssetsManagerTest, EqualVersionIsNoNewVersion) {
  ud->setStringForKey("current-version-code", "4");
  serve("/version", "4");
  AssetsManager* m = manager(storage);
  EXPECT_EQ(m->checkUpdate(), 0);
  EXPECT_EQ(fu->getSearchPaths().front(), storage);
  m->update();
  ASSERT_TRUE(waitForEnd());
  pumpFor(50);
  EXPECT_EQ(errors, std::vector<int>{2});
  EXPECT_EQ(successes, 0);
  EXPECT_EQ(server.requests().size(), 1u);
}

// A package already downloaded for the server's version is unpacked from disk.
TEST_F(AssetsManagerTest, DownloadedPackageUnpacksWithoutDownload) {
  ud->setStringForKey("current-version-code", "3");
  ud->setStringForKey("downloaded-version-code", "4");
  dir.write("upd/kite-update-temp-package.zip", package);
  serve("/version", "4");
  serve("/pkg/patch4/3-4.zip", package);
  AssetsManager* m = manager(storage);
  m->update();
  ASSERT_TRUE(waitForEnd());
  EXPECT_EQ(successes, 1);
  EXPECT_EQ(server.count("GET", "/pkg/patch4/3-4.zip"), 0);
  EXPECT_EQ(readAll(storage + "b.txt"), "b4");
  EXPECT_EQ(key("current-version-code"), "4");
}

// Version texts outside A-Z a-z 0-9 . _ - (or above 256 bytes), an unusable
// installed version and storage folders outside the writable folder are
// NETWORK errors before any package request.
TEST_F(AssetsManagerTest, RefusedVersionsAndFolders) {
  struct Case {
    const char* name;
    std::string served;
    std::string installed;
    std::string folder;  // "" : the fixture's storage folder
    int requests = 1;    // the version fetch, or none when refused before it
  };
  const Case cases[] = {
      {"slash", "4/../x", "3", ""},
      {"space", "4 5", "3", ""},
      {"long", std::string(300, '1'), "3", ""},
      {"blank", " \n", "3", ""},
      {"installed", "4", "3?x=y", "", 0},
      {"root", "4", "3", "/", 0},
      {"writable", "4", "3", "WRITABLE", 0},
      {"parent", "4", "3", "WRITABLE../x/", 0},
      {"relative", "4", "3", "upd/", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    errors.clear();
    ud->setStringForKey("current-version-code", c.installed);
    serve("/version", c.served);
    std::string folder = c.folder.empty() ? storage : c.folder;
    if (folder.rfind("WRITABLE", 0) == 0) folder = dir.path() + folder.substr(8);
    int before = static_cast<int>(server.requests().size());
    AssetsManager* m = manager(folder);
    m->update();
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(errors, std::vector<int>{1});
    EXPECT_EQ(successes, 0);
    auto requests = server.requests();
    EXPECT_EQ(static_cast<int>(requests.size()) - before, c.requests);
    for (const auto& r : requests) EXPECT_EQ(r.target.find("/pkg"), std::string::npos);
  }
}

// A failed download keeps the versions; a package that does not unpack clears
// the downloaded version and leaves none of its files, not even those before
// the bad entry.
TEST_F(AssetsManagerTest, FailuresKeepVersionsAndFiles) {
  struct Case {
    const char* name;
    int status;
    std::string body;
    int code;
    bool cutHeaders;  // the package's answer ends halfway through its header block
  };
  const std::string bad = writeZipArchive(dir.path() + "bad.zip", {{"first.txt", "1"}, {"../evil.txt", "e"}});
  for (const Case& c : {Case{"server error", 500, package, 1, false}, Case{"bad entry", 200, bad, 3, false},
                        Case{"cut header block", 200, package, 1, true}}) {
    SCOPED_TRACE(c.name);
    errors.clear();
    ud->setStringForKey("current-version-code", "3");
    ud->setStringForKey("downloaded-version-code", "");
    serve("/version", "4");
    HttpTestServer::Resource r;
    r.body = c.body;
    r.status = c.status;
    r.dropFirst = c.cutHeaders ? 1 : 0;
    r.dropInHeaders = c.cutHeaders;
    server.serve("/pkg/patch4/3-4.zip", r);
    AssetsManager* m = manager(storage);
    m->update();
    ASSERT_TRUE(waitForEnd());
    pumpFor(50);
    EXPECT_EQ(errors, std::vector<int>{c.code});
    EXPECT_EQ(key("current-version-code"), "3");
    EXPECT_EQ(key("downloaded-version-code"), "");
    EXPECT_FALSE(onDisk(storage + "first.txt"));
    EXPECT_FALSE(onDisk(dir.path() + "evil.txt"));
    EXPECT_FALSE(onDisk(storage + "kite-update-staging"));
  }
}

// The check blocks its thread: a version file dripping a byte every 400 ms
// (about 12 s in all) ends at the check's time-out with NETWORK.
TEST_F(AssetsManagerTest, SlowVersionFileIsCutOff) {
  HttpTestServer::Resource slow;
  slow.body = "4" + std::string(30, ' ');
  slow.dripMs = 400;
  server.serve("/version", slow);
  AssetsManager* m = manager(storage);
  EXPECT_EQ(m->getCheckTimeout(), AssetsManager::KT_DEFAULT_CHECK_TIMEOUT);
  m->setCheckTimeout(1);
  EXPECT_EQ(m->checkUpdate(), 0);
  ASSERT_TRUE(waitForEnd());
  EXPECT_EQ(errors, std::vector<int>{1});
  EXPECT_EQ(server.count("HEAD", "/pkg/patch4/-4.zip"), 0);
}

// The worker and its posted functions hold the manager: dropped mid-download,
// it still reports success and goes afterwards.
TEST_F(AssetsManagerTest, WorkerHoldsTheManager) {
  ud->setStringForKey("current-version-code", "3");
  serve("/version", "4");
  HttpTestServer::Resource held;
  held.body = package;
  held.holdAfter = 10;
  server.serve("/pkg/patch4/3-4.zip", held);
  // The callbacks die with the manager: the token shows when it is gone.
  auto token = std::make_shared<int>(0);
  const std::weak_ptr<int> alive = token;
  AssetsManager* m = AssetsManager::create(
      server.url("/pkg").c_str(), server.url("/version").c_str(), storage.c_str(),
      [this](int code) { errors.push_back(code); }, nullptr, [this, token] { ++successes; });
  token.reset();
  m->update();
  server.waitUntilHolding();
  clearPool();  // the last outside hold
  server.release();
  ASSERT_TRUE(waitForEnd());
  EXPECT_EQ(successes, 1);
  EXPECT_TRUE(pumpUntil([&] { return alive.expired(); }));
  EXPECT_EQ(readAll(storage + "b.txt"), "b4");
}

// The trailing "/" rule, and folders made with the process's umask left alone.
TEST_F(AssetsManagerTest, StoragePathAndFolders) {
  AssetsManager* m = manager("x");
  EXPECT_EQ(m->getStoragePath(), "x/");
  m->setStoragePath("");
  EXPECT_EQ(m->getStoragePath(), "");
  m->setStoragePath("y/");
  EXPECT_EQ(m->getStoragePath(), "y/");
  mode_t before = umask(027);
  EXPECT_TRUE(m->createDirectory((dir.path() + "made").c_str()));
  EXPECT_TRUE(m->createDirectory((dir.path() + "made").c_str()));
  EXPECT_EQ(umask(before), 027u);
  struct stat st;
  ASSERT_EQ(::stat((dir.path() + "made").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0750u);
}

}  // namespace
}  // namespace kite::test
