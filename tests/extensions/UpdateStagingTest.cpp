// The updaters' staging folder: an archive joins it whole or not at all, a
// commit moves everything into the storage folder or nothing, and an install
// killed at any step is finished or undone by the next start.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <string>

#include "extensions/AssetsManagerSupport.h"
#include "foundation/FileUtils.h"
#include "foundation/UserDefault.h"
#include "network/NetworkFixture.h"
#include "support/LogCapture.h"
#include "support/PackageFixtures.h"
#include "support/TempDir.h"
#include "UpdateFixtures.h"

namespace kite::test {
namespace {

using extension::InstallPlan;
using extension::UnpackLimits;
using extension::UpdateStaging;

bool presentOnDisk(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// An archive refused part-way (too many entries, a bad name) leaves none of
// its entries, while what was staged before stays.
TEST(UpdateStagingTest, RefusedArchiveLeavesNothing) {
  TempDir dir;
  const std::string storage = dir.path() + "store/";
  UpdateStaging staging(storage, FileUtils::getInstance());
  ASSERT_TRUE(staging.reset());
  dir.write("store/" + std::string(UpdateStaging::KT_FOLDER_NAME) + "before.txt", "b");
  const std::string three = writeZipArchive(dir.path() + "three.zip", {{"1.txt", "1"}, {"2.txt", "2"}, {"3.txt", "3"}});
  const std::string bad = writeZipArchive(dir.path() + "bad.zip", {{"ok.txt", "o"}, {"../up.txt", "u"}});
  UnpackLimits two;
  two.maxEntries = 2;
  LogCapture log;
  EXPECT_FALSE(staging.unpack(dir.path() + "three.zip", staging.path(), two));
  EXPECT_FALSE(staging.unpack(dir.path() + "bad.zip", staging.path() + "sub/"));
  EXPECT_FALSE(staging.unpack(dir.path() + "three.zip", storage));  // not inside the staging folder
  for (const char* name : {"1.txt", "2.txt", "ok.txt", "sub/ok.txt"}) EXPECT_FALSE(presentOnDisk(staging.path() + name)) << name;
  EXPECT_FALSE(presentOnDisk(storage + "1.txt"));
  EXPECT_FALSE(presentOnDisk(storage + "kite-update-unpacking"));
  EXPECT_TRUE(staging.unpack(dir.path() + "three.zip", staging.path() + "sub/"));
  EXPECT_EQ(readAll(staging.path() + "sub/3.txt"), "3");
  EXPECT_EQ(readAll(staging.path() + "before.txt"), "b");
}

// A commit merges folders and replaces files; when one staged entry cannot go
// (a file where a folder goes, or the reverse) nothing moves.
TEST(UpdateStagingTest, CommitMovesAllOrNothing) {
  for (const bool blocked : {false, true}) {
    SCOPED_TRACE(blocked);
    TempDir dir;
    FileUtils::getInstance()->setWritablePath(dir.path());
    const std::string storage = dir.path() + "store/";
    dir.write("store/a.txt", "old a");
    dir.write("store/res/keep.txt", "keep");
    if (blocked) dir.write("store/res/deep", "a file where a folder goes");
    UpdateStaging staging(storage, FileUtils::getInstance());
    ASSERT_TRUE(staging.reset());
    const std::string s = "store/" + std::string(UpdateStaging::KT_FOLDER_NAME);
    dir.write(s + "a.txt", "new a");
    dir.write(s + "res/b.txt", "b");
    dir.write(s + "res/deep/c.txt", "c");
    dir.write(s + "fresh/d.txt", "d");
    LogCapture log;
    EXPECT_EQ(staging.commit(), !blocked);
    EXPECT_EQ(readAll(storage + "a.txt"), blocked ? "old a" : "new a");
    EXPECT_EQ(readAll(storage + "res/keep.txt"), "keep");
    EXPECT_EQ(presentOnDisk(storage + "res/b.txt"), !blocked);
    EXPECT_EQ(presentOnDisk(storage + "fresh/d.txt"), !blocked);
    EXPECT_EQ(presentOnDisk(storage + "res/deep/c.txt"), !blocked);
    EXPECT_EQ(presentOnDisk(staging.path()), blocked);
    EXPECT_TRUE(treeOf(dir.path() + UpdateStaging::KT_RECORDS_FOLDER_NAME).empty());
  }
  FileUtils::getInstance()->setWritablePath("");
}

// An install killed before its first change, in the middle or after its last
// change (the record still there): the next start finds the record and leaves
// one version whole with its own manifest (the manifest updater) or its own
// recorded version (the package updater). Staged files damaged after the kill
// make it put the old version back.
class UpdateInstallKillTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fu = FileUtils::getInstance();
    box = std::make_unique<TempDir>();
    fu->setWritablePath(dir().path());
    UserDefault::destroyInstance();
    storage = dir().path() + "store/";
  }
  void TearDown() override {
    UpdateStaging::setStepHook(nullptr);
    UserDefault::destroyInstance();
    fu->setWritablePath("");
  }
  // The old version in the storage folder and the new one staged.
  void prepare(InstallPlan::Kind kind) {
    for (const auto& [path, body] : oldFiles(kind)) dir().write("store/" + path, body);
    for (const auto& [path, body] : newFiles(kind))
      if (!oldFiles(kind).count(path) || oldFiles(kind).at(path) != body)
        dir().write("store/" + std::string(UpdateStaging::KT_FOLDER_NAME) + path, body);
    UserDefault::getInstance()->setStringForKey(extension::KT_KEY_OF_VERSION, "1");
    UserDefault::getInstance()->flush();
  }
  static std::map<std::string, std::string> oldFiles(InstallPlan::Kind kind) {
    std::map<std::string, std::string> f{{"a.txt", "a1"}, {"keep.txt", "k"}, {"gone.txt", "g1"}, {"res/b.txt", "b1"}};
    if (kind == InstallPlan::Kind::MANIFEST) {
      f["project.manifest"] = "{\"version\": \"1\"}";
      f["project.manifest.temp"] = "{\"version\": \"2\"}";  // the download states
    }
    return f;
  }
  static std::map<std::string, std::string> newFiles(InstallPlan::Kind kind) {
    std::map<std::string, std::string> f{{"a.txt", "a2"}, {"keep.txt", "k"}, {"res/b.txt", "b2"}, {"res/deep/c.txt", "c2"}};
    if (kind == InstallPlan::Kind::MANIFEST) f["project.manifest"] = "{\"version\": \"2\"}";
    return f;
  }
  static InstallPlan plan(InstallPlan::Kind kind) {
    InstallPlan p;
    p.kind = kind;
    p.version = "2";
    p.previousVersion = "1";
    p.drops = {"gone.txt"};
    if (kind == InstallPlan::Kind::MANIFEST) {
      p.drops.push_back("project.manifest.temp");
      p.last = "project.manifest";
    }
    return p;
  }
  // The version the storage folder says it holds.
  std::string installedVersion(InstallPlan::Kind kind) {
    if (kind == InstallPlan::Kind::PACKAGE) return UserDefault::getInstance()->getStringForKey(extension::KT_KEY_OF_VERSION);
    const std::string manifest = readAll(storage + "project.manifest");
    return manifest == oldFiles(kind)["project.manifest"] ? "1" : manifest == newFiles(kind)["project.manifest"] ? "2" : manifest;
  }

  const TempDir& dir() const { return *box; }

  std::unique_ptr<TempDir> box;
  FileUtils* fu = nullptr;
  std::string storage;
};

TEST_F(UpdateInstallKillTest, NextStartSeesOneVersionWhole) {
  // Four changes: a.txt, res/b.txt, res/deep/c.txt, the drop of gone.txt,
  // and for the manifest updater the drop of its download states and the
  // manifest last.
  for (const auto kind : {InstallPlan::Kind::PACKAGE, InstallPlan::Kind::MANIFEST}) {
    const size_t changes = kind == InstallPlan::Kind::MANIFEST ? 6 : 4;
    for (size_t step = 0; step <= changes; ++step) {
      for (const bool damaged : {false, true}) {
        SCOPED_TRACE(std::string(kind == InstallPlan::Kind::PACKAGE ? "package" : "manifest") + " killed at " +
                     std::to_string(step) + (damaged ? ", staged file damaged" : ""));
        TearDown();
        SetUp();
        prepare(kind);
        ASSERT_TRUE(killedAtStep(step, [&] { UpdateStaging(storage, fu).install(plan(kind)); }));
        ASSERT_EQ(treeOf(dir().path() + UpdateStaging::KT_RECORDS_FOLDER_NAME).size(), 1u);
        if (damaged) {
          // The last staged file, cut short, while it waits to move.
          const std::string last = storage + UpdateStaging::KT_FOLDER_NAME +
                                   (kind == InstallPlan::Kind::MANIFEST ? "project.manifest" : "res/deep/c.txt");
          if (!presentOnDisk(last)) continue;
          truncate(last.c_str(), 0);
        }
        LogCapture log;
        EXPECT_EQ(UpdateStaging::recoverInstalls(fu), 1);
        const std::string version = installedVersion(kind);
        EXPECT_EQ(version, damaged ? "1" : "2");
        // Undone, the manifest updater starts its next update afresh.
        auto undone = oldFiles(kind);
        undone.erase("project.manifest.temp");
        EXPECT_EQ(treeOf(storage), version == "2" ? newFiles(kind) : undone);
        EXPECT_TRUE(treeOf(dir().path() + UpdateStaging::KT_RECORDS_FOLDER_NAME).empty());
        // A second start finds nothing to do.
        EXPECT_EQ(UpdateStaging::recoverInstalls(fu), 0);
      }
    }
  }
}

// A record that is not one, or names a path outside its storage folder, is
// refused with a log line and removed; nothing moves.
TEST_F(UpdateInstallKillTest, RefusedRecordsMoveNothing) {
  prepare(InstallPlan::Kind::PACKAGE);
  const std::string records = std::string(UpdateStaging::KT_RECORDS_FOLDER_NAME);
  const std::string put = "{\"path\": \"../x.txt\", \"put\": false}";
  for (const std::string& text :
       {std::string("not json"), std::string("{\"storage\": \"../\", \"kind\": \"package\", \"version\": \"2\", "
                                          "\"previousVersion\": \"1\", \"steps\": []}"),
        "{\"storage\": \"store/\", \"kind\": \"package\", \"version\": \"2\", \"previousVersion\": \"1\", "
        "\"steps\": [" + put + "]}"}) {
    SCOPED_TRACE(text);
    dir().write("x.txt", "outside");
    dir().write(records + "r.json", text);
    LogCapture log;
    EXPECT_EQ(UpdateStaging::recoverInstalls(fu), 0);
    EXPECT_TRUE(log.contains("is refused"));
    EXPECT_EQ(readAll(dir().path() + "x.txt"), "outside");
    EXPECT_EQ(treeOf(storage + "kite-update-staging/").size(), 3u);
    EXPECT_TRUE(treeOf(dir().path() + records).empty());
  }
  EXPECT_EQ(UserDefault::getInstance()->getStringForKey(extension::KT_KEY_OF_VERSION), "1");
}

}  // namespace
}  // namespace kite::test
