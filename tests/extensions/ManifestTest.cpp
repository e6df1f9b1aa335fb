/*
 * Tests the manifest reader against JSON files written into a temporary folder. The tests cover
 * fallbacks for wrong-typed keys, refusal of unreadable files, version comparison, md5 diffs, the
 * list of assets to resume, search-path prepending and saving recorded download states. Each
 * manifest is held by a ManifestPtr that releases it when it leaves scope. The fixture saves
 * FileUtils' search paths before each test and restores them after, because prependSearchPaths
 * changes that shared singleton and would otherwise carry into later tests.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "extensions/Manifest.h"
#include "foundation/FileUtils.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace kite::test {
namespace {

using extension::Manifest;
using State = Manifest::DownloadState;

// One manifest object per test, released at the end.
struct ManifestPtr {
  explicit ManifestPtr(const std::string& path = "") : m(new Manifest(path)) {}
  // Releasing in the destructor still runs when an ASSERT returns from the test early, so a failed
  // check does not leak the manifest.
  ~ManifestPtr() { m->release(); }
  Manifest* operator->() const { return m; }
  Manifest* get() const { return m; }
  Manifest* m;
};

class ManifestTest : public ::testing::Test {
 protected:
  void SetUp() override { _paths = FileUtils::getInstance()->getSearchPaths(); }
  void TearDown() override { FileUtils::getInstance()->setSearchPaths(_paths); }
  std::string write(const std::string& name, const std::string& text) {
    // Returns the full path of the written file, which the tests hand straight to the manifest.
    return dir.write(name, text);
  }
  TempDir dir;

 private:
  std::vector<std::string> _paths;
};

// Keys of the wrong type fall back to their defaults; the first of a repeated key wins.
TEST_F(ManifestTest, WrongTypedKeysGiveDefaults) {
  std::string path = write("m/project.manifest", R"({
    "version": 3, "remoteVersionUrl": "http://h/v", "engineVersion": "e1",
    "groupVersions": {"g1": "1.1", "g2": 7},
    "packageUrl": "http://h/pkg",
    "assets": {
      "a": {},
      "b": {"md5": 1, "path": 2, "compressed": "yes", "downloadState": "2"},
      "c": {"md5": "abc", "path": "dir/c.png", "compressed": true, "downloadState": 1},
      "d": {"downloadState": 9},
      "e": 5,
      "a": {"md5": "second"}
    },
    "searchPaths": ["res", 3, "lib/"]
  })");
  ManifestPtr m(path);
  ASSERT_TRUE(m->isLoaded());
  // The version part counts as loaded even though "version" had the wrong type and fell back.
  EXPECT_TRUE(m->isVersionLoaded());
  EXPECT_EQ(m->getVersion(), "");
  EXPECT_EQ(m->getVersionFileUrl(), "http://h/v");
  // No manifest URL key is present, so it stays at its default.
  EXPECT_EQ(m->getManifestFileUrl(), "");
  EXPECT_EQ(m->getEngineVersion(), "e1");
  EXPECT_EQ(m->getGroups(), (std::vector<std::string>{"g1", "g2"}));
  // A non-string group version becomes "0", unlike the top-level version.
  EXPECT_EQ(m->getGroupVersions().at("g2"), "0");
  // A slash is appended to the package URL.
  EXPECT_EQ(m->getPackageUrl(), "http://h/pkg/");
  // The root is the manifest file's own folder under the temp directory, with a trailing slash.
  EXPECT_EQ(m->getManifestRoot(), dir.path() + "m/");

  // The path defaults to the key. downloadState counts only as a number in range: 1 becomes
  // DOWNLOADING, while the string "2" and the number 9 give NOT_STARTED. The non-string md5 and
  // path of "b" and its string compressed fall back too.
  struct Case {
    const char* key;
    std::string md5, path;
    bool compressed;
    State state;
  } cases[] = {
      {"a", "", "a", false, State::NOT_STARTED},
      {"b", "", "b", false, State::NOT_STARTED},
      {"c", "abc", "dir/c.png", true, State::DOWNLOADING},
      {"d", "", "d", false, State::NOT_STARTED},
      {"e", "", "e", false, State::NOT_STARTED},
  };
  // There are five keys despite the repeated "a": the first one is kept, so its md5 is not
  // "second". "e", a plain number, still becomes an asset with every default.
  ASSERT_EQ(m->getAssets().size(), 5u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const Manifest::Asset& a = m->getAssets().at(c.key);
    EXPECT_EQ(a.md5, c.md5);
    EXPECT_EQ(a.path, c.path);
    EXPECT_EQ(a.compressed, c.compressed);
    EXPECT_EQ(a.downloadState, c.state);
  }
  std::string root = dir.path() + "m/";
  // The non-string 3 is dropped and "res" gains a slash; the root comes first, then the entries in
  // reverse of the file's order.
  EXPECT_EQ(m->getSearchPaths(), (std::vector<std::string>{root, root + "lib/", root + "res/"}));
}

// Files that are missing, empty, not an object, not JSON or too large leave the
// manifest unloaded, also when it held a document before; refusals are logged.
TEST_F(ManifestTest, UnreadableFilesLeaveItUnloaded) {
  // Every case starts from this loaded manifest, so each one shows that a failed parse also clears
  // a document that was there before.
  std::string good = write("good.manifest", R"({"version": "1", "assets": {"a": {}}})");
  struct Case {
    const char* name;
    std::string path;
    const char* logged;
  } cases[] = {
      {"missing", dir.path() + "none.manifest", nullptr},
      {"empty", write("empty.manifest", ""), nullptr},
      {"array", write("array.manifest", "[1, 2]"), nullptr},
      {"broken", write("broken.manifest", R"({"version": )"), "is not valid JSON"},
      {"deep", write("deep.manifest", std::string(100000, '[')), "is not valid JSON"},
      {"large", write("large.manifest", "{}" + std::string(Manifest::KT_MAX_MANIFEST_SIZE, ' ')),
       "above the limit"},
  };
  // The deep case is 100000 open brackets and is refused as invalid JSON. The large case is valid
  // JSON, "{}" plus KT_MAX_MANIFEST_SIZE spaces, so it is two bytes over the limit and refused for
  // size alone.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ManifestPtr m(good);
    ASSERT_TRUE(m->isLoaded());
    LogCapture log;
    m->parse(c.path);
    EXPECT_FALSE(m->isLoaded());
    EXPECT_FALSE(m->isVersionLoaded());
    EXPECT_TRUE(m->getAssets().empty());
    // parseVersion on the same bad file fails too, leaving the version unloaded.
    m->parseVersion(c.path);
    EXPECT_FALSE(m->isVersionLoaded());
    // The missing, empty and array files are checked only for the unloaded result, not for a log
    // line.
    if (c.logged) {
      EXPECT_TRUE(log.contains(c.logged));
    }
  }
}

// Versions match only with equal version texts and the same groups in the same order.
TEST_F(ManifestTest, VersionEqualsNeedsGroupsInOrder) {
  // The base differs from the first case only in an asset's md5, so assets play no part in the
  // comparison.
  ManifestPtr base(write("base", R"({"version": "1.0", "groupVersions": {"a": "1", "b": "2"},
                                     "assets": {"x": {"md5": "1"}}})"));
  struct Case {
    const char* json;
    bool equal;
  } cases[] = {
      {R"({"version": "1.0", "groupVersions": {"a": "1", "b": "2"},
           "assets": {"x": {"md5": "2"}}})", true},
      {R"({"version": "1.0", "groupVersions": {"b": "2", "a": "1"}})", false},
      {R"({"version": "1.0", "groupVersions": {"a": "1", "b": "3"}})", false},
      {R"({"version": "1.0", "groupVersions": {"a": "1"}})", false},
      {R"({"version": "1.00", "groupVersions": {"a": "1", "b": "2"}})", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    ManifestPtr other;
    // Only the version part is parsed into the comparison manifest.
    other->parseVersion(write("other", c.json));
    // Versions compare as text, so "1.00" differs from "1.0".
    EXPECT_EQ(base->versionEquals(other.get()), c.equal);
    // The check runs both ways, so a manifest lacking group b differs whichever side it is on.
    EXPECT_EQ(other->versionEquals(base.get()), c.equal);
  }
}

// Differences by md5 only: the deleted entry carries this asset, the others the remote one.
TEST_F(ManifestTest, GenDiffListsAddedDeletedAndModified) {
  ManifestPtr local(write("l/project.manifest", R"({"assets": {
    "same": {"md5": "1", "path": "p1"}, "nomd5": {}, "gone": {"md5": "g"},
    "changed": {"md5": "old", "path": "old/path"}}})"));
  ManifestPtr remote(write("r/project.manifest", R"({"assets": {
    "same": {"md5": "1", "path": "other", "compressed": true}, "nomd5": {"path": "q"},
    "changed": {"md5": "new", "path": "new/path"}, "fresh": {"md5": "f", "compressed": true}}})"));
  // "same" has an equal md5, so its changed path and compressed flag do not make it differ.
  // "nomd5" lacks an md5 on both sides and is not listed either, which leaves gone, changed and
  // fresh.
  auto diff = local->genDiff(remote.get());
  ASSERT_EQ(diff.size(), 3u);
  EXPECT_EQ(diff.at("gone").type, Manifest::DiffType::DELETED);
  // The deleted entry keeps the local asset, hence md5 "g".
  EXPECT_EQ(diff.at("gone").asset.md5, "g");
  EXPECT_EQ(diff.at("changed").type, Manifest::DiffType::MODIFIED);
  EXPECT_EQ(diff.at("changed").asset.path, "new/path");
  EXPECT_EQ(diff.at("fresh").type, Manifest::DiffType::ADDED);
  EXPECT_TRUE(diff.at("fresh").asset.compressed);
}

// Units for every asset not yet succeeded; a key already listed keeps its unit; an asset
// whose key or path leaves the storage folder is left out with a log line.
TEST_F(ManifestTest, GenResumeAssetsList) {
  // "done" has state 2, SUCCEEDED, and is skipped. "up", "/abs" and "back" are refused, since a
  // path defaults to its key and "/abs" is absolute. That leaves half, new and kept.
  ManifestPtr m(write("s/project.manifest", R"({"packageUrl": "http://h/p", "assets": {
    "done": {"downloadState": 2}, "half": {"path": "d/half.bin", "downloadState": 1},
    "new": {}, "kept": {}, "up": {"path": "../x"}, "/abs": {}, "back": {"path": "a\\b"}}})"));
  network::DownloadUnits units;
  // A unit already under this key is left as it is, so its srcUrl survives.
  units["kept"].srcUrl = "earlier";
  LogCapture log;
  m->genResumeAssetsList(&units);
  ASSERT_EQ(units.size(), 3u);
  const network::DownloadUnit& half = units.at("half");
  // The source URL is the package URL, which gained a slash, plus the asset path; storage is the
  // manifest's folder plus the same path.
  EXPECT_EQ(half.srcUrl, "http://h/p/d/half.bin");
  EXPECT_EQ(half.storagePath, dir.path() + "s/d/half.bin");
  EXPECT_EQ(half.customId, "half");
  // DOWNLOADING (state 1) resumes a partial download; a not-started asset starts fresh.
  EXPECT_TRUE(half.resumeDownload);
  EXPECT_FALSE(units.at("new").resumeDownload);
  EXPECT_EQ(units.at("new").storagePath, dir.path() + "s/new");
  EXPECT_EQ(units.at("kept").srcUrl, "earlier");
  for (const char* key : {"up", "/abs", "back"})
    EXPECT_TRUE(log.contains(std::string("asset \"") + key + "\""));
}

// Manifest paths go in front, in their order, then the manifest's folder, then the earlier
// paths; paths leaving the folder are skipped with a log line; nothing is deduplicated.
TEST_F(ManifestTest, PrependSearchPathsOrder) {
  ManifestPtr m(write("f/project.manifest",
                      R"({"searchPaths": ["res", "../up", "lib/", "/abs", "a\\b"]})"));
  std::string root = dir.path() + "f/";
  FileUtils::getInstance()->setSearchPaths({"/earlier/"});
  std::vector<std::string> earlier = FileUtils::getInstance()->getSearchPaths();
  LogCapture log;
  m->prependSearchPaths();
  // The paths are prepended in file order, res/ then lib/, with the manifest folder after them and
  // the earlier /earlier/ path last.
  std::vector<std::string> once{root + "res/", root + "lib/", root};
  once.insert(once.end(), earlier.begin(), earlier.end());
  EXPECT_EQ(FileUtils::getInstance()->getSearchPaths(), once);
  for (const char* bad : {"../up", "/abs", "a\\b"})
    EXPECT_TRUE(log.contains(std::string("\"") + bad + "\" leaves"));
  // A second call puts the same three in front again rather than skipping paths already present.
  m->prependSearchPaths();
  const auto& twice = FileUtils::getInstance()->getSearchPaths();
  ASSERT_EQ(twice.size(), once.size() + 3);
  // Past the three new entries, the list is exactly the first result.
  EXPECT_EQ(std::vector<std::string>(twice.begin() + 3, twice.end()), once);
}

// Recorded states are written back into the document and read again after a save.
TEST_F(ManifestTest, DownloadStatesSaveAndParseBack) {
  // Four kinds of entry: plain, numeric state, string state and a non-object number.
  std::string path = write("project.manifest", R"({"version": "2", "assets": {
    "a": {"md5": "1"}, "b": {"downloadState": 1}, "c": {"downloadState": "x"}, "d": 4}})");
  ManifestPtr m(path);
  m->setAssetDownloadState("a", State::SUCCEEDED);
  m->setAssetDownloadState("b", State::SUCCEEDED);
  m->setAssetDownloadState("c", State::DOWNLOADING);
  m->setAssetDownloadState("d", State::SUCCEEDED);
  // An unknown key is ignored.
  m->setAssetDownloadState("missing", State::SUCCEEDED);
  // The in-memory asset for "d" takes the new state even though its document entry is a plain
  // number.
  EXPECT_EQ(m->getAssets().at("d").downloadState, State::SUCCEEDED);
  std::string saved = dir.path() + "saved.manifest";
  m->saveToFile(saved);
  // Saving leaves no file with the .saving suffix beside the target.
  EXPECT_FALSE(FileUtils::getInstance()->isFileExist(saved + ".saving"));

  std::string text = FileUtils::getInstance()->getStringFromFile(saved);
  // The first 22 characters show four-space indentation and the original key order, with version
  // first.
  EXPECT_EQ(text.substr(0, 22), "{\n    \"version\": \"2\",\n");
  EXPECT_EQ(text.back(), '\n');
  // "a" keeps its md5 and gains SUCCEEDED written as the number 2, nested eight and twelve spaces
  // deep.
  EXPECT_NE(text.find("\n        \"a\": {\n            \"md5\": \"1\",\n"
                      "            \"downloadState\": 2\n        },"),
            std::string::npos);

  ManifestPtr back(saved);
  ASSERT_TRUE(back->isLoaded());
  EXPECT_EQ(back->getAssets().at("a").downloadState, State::SUCCEEDED);
  // The saved document carries the new states back: "b" from 1 to SUCCEEDED, and "c"'s string
  // replaced by DOWNLOADING.
  EXPECT_EQ(back->getAssets().at("b").downloadState, State::SUCCEEDED);
  EXPECT_EQ(back->getAssets().at("c").downloadState, State::DOWNLOADING);
  // "d" was a number in the document, so its recorded state is not saved and it reads back as
  // NOT_STARTED.
  EXPECT_EQ(back->getAssets().at("d").downloadState, State::NOT_STARTED);
  EXPECT_EQ(back->getAssets().at("a").md5, "1");
}

}  // namespace
}  // namespace kite::test
