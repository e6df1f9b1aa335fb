// The updaters' staging folder: an archive joins it whole or not at all, and
// a commit moves everything into the storage folder or nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "extensions/AssetsManagerSupport.h"
#include "foundation/FileUtils.h"
#include "network/NetworkFixture.h"
#include "support/LogCapture.h"
#include "support/PackageFixtures.h"
#include "support/TempDir.h"

namespace kite::test {
namespace {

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
  }
}

}  // namespace
}  // namespace kite::test
