// The manifest-driven updater against the test server: updates, deletions,
// failures and retries, resuming, shipped against cached manifests, archives,
// refused paths and storage folders, and events kept to their own manager.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/Director.h"
#include "extensions/AssetsManagerEx.h"
#include "extensions/EventListenerAssetsManagerEx.h"
#include "foundation/EventDispatcher.h"
#include "foundation/FileUtils.h"
#include "network/NetworkFixture.h"
#include "support/ClearPool.h"
#include "support/LogCapture.h"
#include "support/PackageFixtures.h"
#include "UpdateFixtures.h"

namespace kite::test {
namespace {

using extension::AssetsManagerEx;
using extension::EventAssetsManagerEx;
using extension::EventListenerAssetsManagerEx;
using extension::Manifest;
using Code = EventAssetsManagerEx::EventCode;
using MState = AssetsManagerEx::State;

bool exists(const std::string& path) { return FileUtils::getInstance()->isFileExist(path); }

// One asset of a manifest: its key, file path, served body and manifest fields.
struct Asset {
  std::string key;
  std::string path;
  std::string body;
  std::string md5 = "";  // "" : the body's digest; "none": no "md5" member; "empty": ""
  bool compressed = false;
  int state = -1;        // downloadState, -1 for none
};

class AssetsManagerExTest : public NetworkFixture {
 protected:
  void SetUp() override {
    NetworkFixture::SetUp();
    fu = FileUtils::getInstance();
    savedPaths = fu->getSearchPaths();
    fu->setWritablePath(dir.path());
    storage = dir.path() + "update/";
    auto* dispatcher = Director::getInstance()->getEventDispatcher();
    wasEnabled = dispatcher->isEnabled();
    dispatcher->setEnabled(true);
  }
  void TearDown() override {
    auto* dispatcher = Director::getInstance()->getEventDispatcher();
    for (auto* l : listeners) dispatcher->removeEventListener(l);
    dispatcher->setEnabled(wasEnabled);
    for (auto* m : managers) m->release();
    clearPool();
    fu->setSearchPaths(savedPaths);
    fu->setWritablePath("");
    NetworkFixture::TearDown();
  }

  static std::string digest(const Asset& a) {
    return a.md5.empty() ? md5Hex(a.body) : a.md5 == "empty" ? "" : a.md5;
  }
  std::string manifestJson(const std::string& version, const std::vector<Asset>& assets,
                           bool withVersionUrl = true, const std::string& extra = "") {
    std::string json = "{\"version\": \"" + version + "\", \"packageUrl\": \"" +
                        server.url("/pkg") + "\", \"remoteManifestUrl\": \"" +
                        server.url("/project.manifest") + "\"";
    if (withVersionUrl) json += ", \"remoteVersionUrl\": \"" + server.url("/version.manifest") + "\"";
    json += extra + ", \"assets\": {";
    for (size_t i = 0; i < assets.size(); ++i) {
      const Asset& a = assets[i];
      json += (i ? ", \"" : "\"") + a.key + "\": {\"path\": \"" + a.path + "\"" +
              (a.md5 == "none" ? "" : ", \"md5\": \"" + digest(a) + "\"") +
              (a.compressed ? ", \"compressed\": true" : "") +
              (a.state >= 0 ? ", \"downloadState\": " + std::to_string(a.state) : "") + "}";
    }
    return json + "}}";
  }
  // The application's manifest, shipped outside the storage folder.
  std::string ship(const std::string& version, const std::vector<Asset>& assets,
                   bool withVersionUrl = true) {
    return dir.write("app/project.manifest", manifestJson(version, assets, withVersionUrl));
  }
  // The server's version file, project manifest and asset files.
  void publish(const std::string& version, const std::vector<Asset>& assets,
               const std::string& extra = "") {
    HttpTestServer::Resource v;
    v.body = "{\"version\": \"" + version + "\"}";
    server.serve("/version.manifest", v);
    HttpTestServer::Resource m;
    m.body = manifestJson(version, assets, true, extra);
    server.serve("/project.manifest", m);
    for (const Asset& a : assets) serveAsset(a.path, a.body);
  }
  void serveAsset(const std::string& path, const std::string& body, int status = 200) {
    HttpTestServer::Resource r;
    r.body = body;
    r.status = status;
    server.serve("/pkg/" + path, r);
  }

  AssetsManagerEx* manager(const std::string& shipped, const std::string& folder) {
    auto* m = AssetsManagerEx::create(shipped, folder);
    m->retain();
    managers.push_back(m);
    listen(m, &events);
    return m;
  }
  // Records codes in order; byte progress (a progression naming a download)
  // depends on chunking and is left out; asset keys go to sets.
  void listen(AssetsManagerEx* m, std::vector<std::string>* into) {
    auto* l = EventListenerAssetsManagerEx::create(m, [this, m, into](EventAssetsManagerEx* e) {
      EXPECT_EQ(e->getAssetsManagerEx(), m);
      if (e->getEventCode() == Code::UPDATE_PROGRESSION && !e->getAssetId().empty()) return;
      std::string s = std::to_string(static_cast<int>(e->getEventCode()));
      if (e->getEventCode() == Code::UPDATE_PROGRESSION && !e->getMessage().empty())
        s += " " + e->getMessage();
      if (e->getEventCode() == Code::ASSET_UPDATED) updated.insert(e->getAssetId());
      if (e->getEventCode() == Code::ASSET_UPDATE_ERROR) failed[e->getAssetId()] = e->getMessage();
      if (e->getEventCode() == Code::DECOMPRESS_ERROR) s += " " + e->getMessage();
      lastPercentByFile = e->getPercentByFile();
      into->push_back(s);
    });
    Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(l, 1);
    listeners.push_back(l);
  }
  // Pumps frames until the last event is one that ends a run.
  bool runUntilEnd() {
    return pumpUntil([&] {
      if (events.empty()) return false;
      const std::string& last = events.back();
      return last == "1" || last == "2" || last == "4" || last == "8" || last == "9";
    });
  }
  std::vector<std::string> take() {
    std::vector<std::string> out;
    out.swap(events);
    return out;
  }
  Manifest::DownloadState savedState(const std::string& file, const std::string& key) {
    auto* m = new Manifest(file);
    auto state = m->getAssets().count(key) ? m->getAssets().at(key).downloadState
                                           : Manifest::DownloadState::NOT_STARTED;
    EXPECT_TRUE(m->isLoaded()) << file;
    m->release();
    return state;
  }

  FileUtils* fu = nullptr;
  std::string storage;
  std::vector<std::string> savedPaths;
  std::vector<AssetsManagerEx*> managers;
  std::vector<EventListenerAssetsManagerEx*> listeners;
  std::vector<std::string> events;
  std::set<std::string> updated;
  std::map<std::string, std::string> failed;
  float lastPercentByFile = -1;
  bool wasEnabled = false;
};

const Asset kA1{"a", "a.txt", "a1"};
const Asset kB1{"b", "b.txt", "b1"};
const Asset kGone{"gone", "gone.txt", "x"};

// v1 to v2: a modified (digest in upper case), c added in a new folder, gone
// deleted, b unchanged and not fetched; the new manifest is installed and its
// search paths come first.
TEST_F(AssetsManagerExTest, UpdatesAddsModifiesAndDeletes) {
  std::string shipped = ship("1.0", {kA1, kB1, kGone});
  dir.write("update/gone.txt", "old");
  Asset a2{"a", "a.txt", "a2", md5Hex("a2", true)};
  publish("2.0", {a2, kB1, {"c", "res/c.txt", "c2"}}, ", \"searchPaths\": [\"res\"]");
  AssetsManagerEx* m = manager(shipped, storage);
  ASSERT_EQ(m->getLocalManifest()->getVersion(), "1.0");
  m->update();
  ASSERT_TRUE(runUntilEnd());
  EXPECT_EQ(take(), (std::vector<std::string>{"3", "3", "5 Start to update 2 files from remote package.",
                                              "5", "6", "5", "6", "8"}));
  EXPECT_EQ(updated, (std::set<std::string>{"a", "c"}));
  EXPECT_FLOAT_EQ(lastPercentByFile, 100.f);
  EXPECT_EQ(m->getState(), MState::UP_TO_DATE);
  EXPECT_EQ(readAll(storage + "a.txt"), "a2");
  EXPECT_EQ(readAll(storage + "res/c.txt"), "c2");
  EXPECT_FALSE(exists(storage + "gone.txt"));
  EXPECT_EQ(server.count("GET", "/pkg/b.txt"), 0);
  EXPECT_FALSE(exists(storage + "project.manifest.temp"));
  auto* installed = new Manifest(storage + "project.manifest");
  EXPECT_EQ(installed->getVersion(), "2.0");
  installed->release();
  EXPECT_EQ(m->getLocalManifest()->getVersion(), "2.0");
  EXPECT_EQ(m->getRemoteManifest(), nullptr);
  ASSERT_GE(fu->getSearchPaths().size(), 2u);
  EXPECT_EQ(fu->getSearchPaths()[0], storage + "res/");
  EXPECT_EQ(fu->getSearchPaths()[1], storage);
  // Equal versions now: a new check says so.
  m->checkUpdate();
  EXPECT_EQ(take(), (std::vector<std::string>{"4"}));
}

// A diff that only deletes ends finished through the empty batch; a remote
// manifest equal in version to the local one is up to date whatever its assets.
TEST_F(AssetsManagerExTest, DeletionOnlyAndEqualVersions) {
  std::string shipped = ship("1.0", {kA1, kGone});
  dir.write("update/gone.txt", "old");
  publish("2.0", {kA1});
  AssetsManagerEx* m = manager(shipped, storage);
  m->update();
  ASSERT_TRUE(runUntilEnd());
  EXPECT_EQ(take(), (std::vector<std::string>{"3", "3", "5 Start to update 0 files from remote package.", "8"}));
  EXPECT_FALSE(exists(storage + "gone.txt"));

  publish("2.0", {kB1});
  AssetsManagerEx* again = manager(shipped, storage);
  EXPECT_EQ(again->getLocalManifest()->getVersion(), "2.0");
  again->update();
  ASSERT_TRUE(runUntilEnd());
  EXPECT_EQ(take(), (std::vector<std::string>{"4"}));
  EXPECT_EQ(server.count("GET", "/project.manifest"), 1);
}

// A failing asset (missing on the server, or not matching its digest) is one
// ASSET_UPDATE_ERROR, then UPDATE_FAILED with the states saved; update() then
// changes nothing, and downloadFailedAssets brings it in and finishes.
TEST_F(AssetsManagerExTest, FailedAssetIsRetried) {
  struct Case {
    const char* name;
    std::string body;
    int status;
  };
  for (const Case& c : {Case{"missing", "", 404}, Case{"tampered", "c-evil", 200}}) {
    SCOPED_TRACE(c.name);
    TempDir here;
    fu->setWritablePath(here.path());
    storage = here.path() + "update/";
    std::string shipped = here.write("app/project.manifest", manifestJson("1.0", {kA1}));
    Asset c2{"c", "c.txt", "c2"};
    publish("2.0", {kA1, c2});
    serveAsset("c.txt", c.body, c.status);
    AssetsManagerEx* m = manager(shipped, storage);
    m->update();
    ASSERT_TRUE(runUntilEnd());
    EXPECT_EQ(take(), (std::vector<std::string>{"3", "3", "5 Start to update 1 files from remote package.",
                                                "7", "9"}));
    ASSERT_EQ(failed.count("c"), 1u);
    EXPECT_FALSE(failed["c"].empty());
    EXPECT_FALSE(exists(storage + "c.txt"));
    EXPECT_FALSE(exists(storage + "project.manifest"));
    EXPECT_EQ(m->getState(), MState::FAILED_TO_UPDATE);
    EXPECT_NE(savedState(storage + "project.manifest.temp", "c"), Manifest::DownloadState::SUCCEEDED);
    EXPECT_EQ(savedState(storage + "project.manifest.temp", "a"), Manifest::DownloadState::SUCCEEDED);

    m->update();
    pumpFor(50);
    EXPECT_TRUE(events.empty());
    serveAsset("c.txt", "c2");
    m->downloadFailedAssets();
    ASSERT_TRUE(runUntilEnd());
    EXPECT_EQ(take(), (std::vector<std::string>{"5", "6", "8"}));
    EXPECT_EQ(readAll(storage + "c.txt"), "c2");
    EXPECT_FALSE(exists(storage + "project.manifest.temp"));
    EXPECT_EQ(m->getLocalManifest()->getVersion(), "2.0");
    failed.clear();
    updated.clear();
  }
}

// Until every asset is in, the storage folder is as it was: a failed batch
// has replaced no installed file (a modified one arrived, another failed)
// and deleted none; the retry that completes the update puts them all in.
TEST_F(AssetsManagerExTest, FailedUpdateLeavesStorageAsItWas) {
  const Asset keep{"keep", "keep.txt", "k"};
  std::string shipped = ship("1.0", {kA1, keep});
  dir.write("update/a.txt", "a1");
  dir.write("update/keep.txt", "k");
  publish("2.0", {{"a", "a.txt", "a2"}, {"c", "res/c.txt", "c2"}});
  serveAsset("res/c.txt", "", 404);
  AssetsManagerEx* m = manager(shipped, storage);
  m->update();
  ASSERT_TRUE(runUntilEnd());
  EXPECT_EQ(take().back(), "9");
  EXPECT_EQ(updated, std::set<std::string>{"a"});
  EXPECT_EQ(failed.count("c"), 1u);
  EXPECT_EQ(readAll(storage + "a.txt"), "a1");
  EXPECT_EQ(readAll(storage + "keep.txt"), "k");
  EXPECT_FALSE(exists(storage + "res/c.txt"));
  EXPECT_FALSE(exists(storage + "project.manifest"));

  serveAsset("res/c.txt", "c2");
  m->downloadFailedAssets();
  ASSERT_TRUE(runUntilEnd());
  EXPECT_EQ(take(), (std::vector<std::string>{"5", "6", "8"}));
  EXPECT_EQ(server.count("GET", "/pkg/a.txt"), 1);
  EXPECT_EQ(readAll(storage + "a.txt"), "a2");
  EXPECT_EQ(readAll(storage + "res/c.txt"), "c2");
  EXPECT_FALSE(exists(storage + "keep.txt"));
  EXPECT_FALSE(exists(storage + "kite-update-staging"));
}

// An update that failed and was retried with downloadFailedAssets, or resumed
// by a new manager, leaves the storage folder exactly as a clean update does:
// the assets the new version dropped are gone, the manifest is the same,
// nothing staged or temporary is left.
TEST_F(AssetsManagerExTest, RetriedUpdateEndsAsACleanOne) {
  const std::string pack = writeZipArchive(dir.path() + "pack.zip", {{"pack/one.txt", "one"}});
  const std::vector<Asset> v1{kA1, kB1, kGone, {"old", "res/old.txt", "o1"}};
  const std::vector<Asset> v2{{"a", "a.txt", "a2"}, kB1, {"c", "res/c.txt", "c2"},
                              {"pack", "res/pack.zip", pack, "", true}};
  struct Case {
    const char* name;
    std::string path;  // the asset that fails first
    std::string body;
    int status;
    bool resumed = false;
  };
  const std::vector<Case> cases{{"clean", "", "", 200},
                                {"missing", "res/c.txt", "", 404},
                                {"tampered", "res/c.txt", "c-evil", 200},
                                {"broken archive", "res/pack.zip", "not a zip", 200},
                                {"resumed", "res/c.txt", "", 404, true}};
  std::map<std::string, std::string> clean;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir here;
    fu->setWritablePath(here.path());
    storage = here.path() + "update/";
    std::string shipped = here.write("app/project.manifest", manifestJson("1.0", v1));
    for (const Asset& a : v1) here.write("update/" + a.path, a.body);
    publish("2.0", v2);
    if (!c.path.empty()) serveAsset(c.path, c.body, c.status);
    AssetsManagerEx* m = manager(shipped, storage);
    m->setVerifyCallback([](const std::string&, const Manifest::Asset&) { return true; });
    m->update();
    ASSERT_TRUE(runUntilEnd());
    if (!c.path.empty()) {
      EXPECT_EQ(take().back(), "9");
      publish("2.0", v2);
      if (c.resumed) {
        m = manager(shipped, storage);
        m->update();
      } else {
        m->downloadFailedAssets();
      }
      ASSERT_TRUE(runUntilEnd());
    }
    EXPECT_EQ(take().back(), "8");
    auto tree = treeOf(storage, true);
    tree.erase("version.manifest");  // fetched by the first run only
    if (clean.empty()) clean = tree;
    EXPECT_EQ(tree, clean);
    EXPECT_EQ(tree.count("gone.txt") + tree.count("res/old.txt"), 0u);
    failed.clear();
    updated.clear();
  }
}

// The client killed at each point of the install (before the first move,
// between moves, after the last one with the record still there): the next
// start leaves the storage folder as a clean update does, and a new manager
// runs on version 2.0 with its own manifest.
TEST_F(AssetsManagerExTest, KilledInstallIsCompletedAtTheNextStart) {
  if (kForkedChildMayNotStartThreads) GTEST_SKIP() << "the child starts the updater's threads";
  const std::vector<Asset> v1{kA1, kGone};
  const std::vector<Asset> v2{{"a", "a.txt", "a2"}, {"c", "res/c.txt", "c2"}};
  publish("2.0", v2);
  std::map<std::string, std::string> clean;
  std::vector<std::map<std::string, std::string>> trees;
  // a.txt, res/c.txt, the drops of gone.txt and the temporary manifest, the manifest.
  for (size_t step = 0; step <= 6; ++step) {
    SCOPED_TRACE(step);
    TempDir here;
    fu->setWritablePath(here.path());
    storage = here.path() + "update/";
    std::string shipped = here.write("app/project.manifest", manifestJson("1.0", v1));
    for (const Asset& a : v1) here.write("update/" + a.path, a.body);
    if (step == 6) {  // past the last point: a clean update
      AssetsManagerEx* m = manager(shipped, storage);
      m->update();
      ASSERT_TRUE(runUntilEnd());
      ASSERT_EQ(take().back(), "8");
      clean = treeOf(storage, true);
      continue;
    }
    ASSERT_TRUE(killedAtStep(step, [&] {
      AssetsManagerEx* m = manager(shipped, storage);
      m->update();
      pumpUntil([] { return false; });
    }));
    LogCapture log;
    EXPECT_EQ(extension::UpdateStaging::recoverInstalls(fu), 1);
    AssetsManagerEx* next = manager(shipped, storage);
    EXPECT_EQ(next->getLocalManifest()->getVersion(), "2.0");
    EXPECT_EQ(readAll(storage + "a.txt"), "a2");
    EXPECT_EQ(readAll(storage + "res/c.txt"), "c2");
    EXPECT_FALSE(exists(storage + "gone.txt"));
    trees.push_back(treeOf(storage, true));
  }
  for (const auto& tree : trees) EXPECT_EQ(tree, clean);
}

// A staged update that cannot go in (a file stands where its folder goes)
// installs nothing: the update fails and the next one starts afresh.
TEST_F(AssetsManagerExTest, BlockedInstallChangesNothing) {
  std::string shipped = ship("1.0", {kA1});
  dir.write("update/a.txt", "a1");
  dir.write("update/res", "a file");
  publish("2.0", {{"a", "a.txt", "a2"}, {"c", "res/c.txt", "c2"}});
  AssetsManagerEx* m = manager(shipped, storage);
  LogCapture log;
  m->update();
  ASSERT_TRUE(runUntilEnd());
  EXPECT_EQ(take().back(), "9");
  EXPECT_TRUE(log.contains("a file stands where the folder"));
  EXPECT_EQ(m->getState(), MState::FAILED_TO_UPDATE);
  EXPECT_EQ(readAll(storage + "a.txt"), "a1");
  EXPECT_EQ(readAll(storage + "res"), "a file");
  EXPECT_FALSE(exists(storage + "project.manifest"));
  EXPECT_FALSE(exists(storage + "project.manifest.temp"));
  EXPECT_FALSE(exists(storage + "kite-update-staging"));
  EXPECT_EQ(m->getLocalManifest()->getVersion(), "1.0");
}

// An asset is kept only when its bytes are checked: against a usable "md5"
// (32 hex digits), else by the verify callback. Without either it is refused
// like a mismatch: the file is not installed and the update fails.
TEST_F(AssetsManagerExTest, AssetsWithoutUsableDigestNeedTheVerifyCallback) {
  const std::string body = "x2";
  struct Case {
    const char* name;
    std::string md5;
    int callback;  // -1 none, 0 refuses, 1 accepts
    bool installed;
  };
  const Case cases[] = {
      {"no md5", "none", -1, false},
      {"empty", "empty", -1, false},
      {"not hex", std::string(32, 'z'), -1, false},
      {"31 digits", md5Hex(body).substr(1), -1, false},
      {"no md5, accepted", "none", 1, true},
      {"no md5, refused", "none", 0, false},
      {"digest decides, not the callback", md5Hex("other"), 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir here;
    fu->setWritablePath(here.path());
    storage = here.path() + "update/";
    std::string shipped = here.write("app/project.manifest", manifestJson("1.0", {}));
    publish("2.0", {{"x", "x.txt", body, c.md5}});
    AssetsManagerEx* m = manager(shipped, storage);
    int asked = 0;
    if (c.callback >= 0)
      m->setVerifyCallback([&](const std::string& path, const Manifest::Asset&) {
        ++asked;
        EXPECT_EQ(readAll(path), body);
        return c.callback == 1;
      });
    m->update();
    ASSERT_TRUE(runUntilEnd());
    const std::vector<std::string> ok{"3", "3", "5 Start to update 1 files from remote package.", "5", "6", "8"};
    const std::vector<std::string> refused{"3", "3", "5 Start to update 1 files from remote package.", "7", "9"};
    EXPECT_EQ(take(), c.installed ? ok : refused);
    EXPECT_EQ(exists(storage + "x.txt"), c.installed);
    EXPECT_EQ(asked, c.callback >= 0 && c.md5 == "none" ? 1 : 0);
    failed.clear();
    updated.clear();
  }
}

// An update left unfinished resumes from its saved states: only what is not
// SUCCEEDED is fetched.
TEST_F(AssetsManagerExTest, InterruptedUpdateResumes) {
  std::string shipped = ship("1.0", {kA1});
  Asset a2{"a", "a.txt", "a2"}, c{"c", "c.txt", "c2"}, d{"d", "d.txt", "d2"};
  dir.write("update/a.txt", "a2");
  Asset sa = a2, sc = c, sd = d;
  sa.state = 2;
  sc.state = 0;
  sd.state = 1;
  dir.write("update/project.manifest.temp", manifestJson("2.0", {sa, sc, sd}));
  publish("2.0", {a2, c, d});
  AssetsManagerEx* m = manager(shipped, storage);
  m->update();
  ASSERT_TRUE(runUntilEnd());
  EXPECT_EQ(take(), (std::vector<std::string>{
                        "3", "3", "5 Resuming from previous unfinished update, 2 files remains to be finished.",
                        "5", "6", "5", "6", "8"}));
  EXPECT_EQ(updated, (std::set<std::string>{"c", "d"}));
  EXPECT_EQ(server.count("GET", "/pkg/a.txt"), 0);
  EXPECT_EQ(readAll(storage + "d.txt"), "d2");
  EXPECT_TRUE(exists(storage + "project.manifest"));
}

// The newer of the shipped and the cached manifest is used; dotted numbers
// compare by number, other versions byte by byte. A newer shipped one empties
// the storage folder.
TEST_F(AssetsManagerExTest, ShippedAgainstCachedManifest) {
  struct Case {
    const char* shipped;
    const char* cached;
    bool emptied;
  };
  const Case cases[] = {{"2.0", "1.9", true},       {"1.9", "2.0", false},  {"1.0", "1.0", false},
                        {"1.0.10", "1.0.9", true},  {"1.0.9", "1.0.10", false},
                        {"1.0", "1.0.0", false},    {"b", "a", true},       {"1.0-b", "1.0-a", true},
                        {"1.0", "1.0a", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.shipped) + " over " + c.cached);
    std::string shipped = ship(c.shipped, {kA1});
    dir.write("update/project.manifest", manifestJson(c.cached, {kA1}));
    dir.write("update/keep.txt", "k");
    AssetsManagerEx* m = manager(shipped, storage);
    EXPECT_EQ(m->getLocalManifest()->getVersion(), c.emptied ? c.shipped : c.cached);
    EXPECT_EQ(exists(storage + "keep.txt"), !c.emptied);
    EXPECT_EQ(exists(storage + "project.manifest"), !c.emptied);
  }
}

// A compressed asset is unpacked beside it and removed; one that fails to
// unpack fails the update without installing the manifest, and a retry with a
// sound archive finishes it.
TEST_F(AssetsManagerExTest, CompressedAssetsAreUnpacked) {
  std::string shipped = ship("1.0", {kA1});
  std::string bad = writeZipArchive(dir.path() + "bad.zip", {{"ok.txt", "fine"}, {"../evil.txt", "evil"}});
  std::string good = writeZipArchive(dir.path() + "good.zip", {{"pack/one.txt", "one"}, {"two.txt", "two"}});
  publish("2.0", {kA1, {"pack", "res/pack.zip", bad, "not-a-digest", true}});
  AssetsManagerEx* m = manager(shipped, storage);
  std::vector<std::string> verified;
  m->setVerifyCallback([&](const std::string& path, const Manifest::Asset& asset) {
    verified.push_back(path.substr(storage.size()) + " " + asset.md5);
    return true;
  });
  m->update();
  ASSERT_TRUE(runUntilEnd());
  const std::string staged = storage + "kite-update-staging/res/pack.zip";
  EXPECT_EQ(take(), (std::vector<std::string>{"3", "3", "5 Start to update 1 files from remote package.",
                                              "5", "6", "10 Unable to decompress file " + staged, "9"}));
  EXPECT_EQ(verified, std::vector<std::string>{"kite-update-staging/res/pack.zip not-a-digest"});
  EXPECT_FALSE(exists(dir.path() + "evil.txt"));
  EXPECT_FALSE(exists(storage + "evil.txt"));
  EXPECT_FALSE(exists(storage + "res/ok.txt"));  // the entry before the refused one
  EXPECT_FALSE(exists(storage + "res/pack.zip"));
  EXPECT_FALSE(exists(storage + "project.manifest"));
  EXPECT_EQ(m->getLocalManifest()->getVersion(), "1.0");
  EXPECT_EQ(savedState(storage + "project.manifest.temp", "pack"), Manifest::DownloadState::NOT_STARTED);

  serveAsset("res/pack.zip", good);
  m->downloadFailedAssets();
  ASSERT_TRUE(runUntilEnd());
  EXPECT_EQ(take(), (std::vector<std::string>{"5", "6", "8"}));
  EXPECT_EQ(readAll(storage + "res/pack/one.txt"), "one");
  EXPECT_EQ(readAll(storage + "res/two.txt"), "two");
  EXPECT_FALSE(exists(storage + "res/ok.txt"));
  EXPECT_FALSE(exists(storage + "res/pack.zip"));
  EXPECT_FALSE(exists(storage + "kite-update-staging"));
  EXPECT_EQ(m->getLocalManifest()->getVersion(), "2.0");
}

// Asset keys or paths that leave the storage folder are errors: nothing is
// fetched, written or deleted for them, and the update fails.
TEST_F(AssetsManagerExTest, AssetPathsOutsideStorageAreRefused) {
  std::string shipped = ship("1.0", {kA1, {"victim", "../victim.txt", "v"}});
  dir.write("victim.txt", "v");
  publish("2.0", {kA1, {"esc", "../escape.txt", "e"}, {"../key", "fine.txt", "f"}});
  AssetsManagerEx* m = manager(shipped, storage);
  m->update();
  ASSERT_TRUE(runUntilEnd());
  EXPECT_EQ(take(), (std::vector<std::string>{"3", "3", "5 Start to update 0 files from remote package.",
                                              "7", "7", "7", "9"}));
  EXPECT_EQ(failed.size(), 3u);
  EXPECT_TRUE(exists(dir.path() + "victim.txt"));
  EXPECT_FALSE(exists(dir.path() + "escape.txt"));
  EXPECT_FALSE(exists(storage + "fine.txt"));
  EXPECT_EQ(server.count("GET", "/pkg/../escape.txt") + server.count("GET", "/pkg/fine.txt"), 0);
  // Nothing failed that a retry could fetch.
  LogCapture log;
  m->downloadFailedAssets();
  EXPECT_TRUE(log.contains("no failed assets"));
  EXPECT_EQ(m->getState(), MState::FAILED_TO_UPDATE);
}

// Manifest errors: no version file is no event; a missing, oversized or broken
// project manifest is an error and back to UNCHECKED; downloadFailedAssets with
// nothing failed does nothing.
TEST_F(AssetsManagerExTest, ManifestErrors) {
  std::string shipped = ship("1.0", {kA1});
  AssetsManagerEx* m = manager(shipped, storage);
  m->checkUpdate();  // neither file on the server
  ASSERT_TRUE(runUntilEnd());
  EXPECT_EQ(take(), (std::vector<std::string>{"1"}));
  EXPECT_EQ(m->getState(), MState::UNCHECKED);

  HttpTestServer::Resource huge;
  huge.body = "{\"version\": \"2.0\"" + std::string(17u << 20, ' ') + "}";
  server.serve("/project.manifest", huge);
  m->checkUpdate();
  ASSERT_TRUE(runUntilEnd());
  EXPECT_EQ(take(), (std::vector<std::string>{"1"}));

  HttpTestServer::Resource broken;
  broken.body = "{\"version\": ";
  server.serve("/project.manifest", broken);
  m->checkUpdate();
  ASSERT_TRUE(runUntilEnd());
  EXPECT_EQ(take(), (std::vector<std::string>{"2"}));
  EXPECT_EQ(m->getState(), MState::UNCHECKED);

  publish("2.0", {kA1});
  server.serve("/version.manifest", HttpTestServer::Resource{"", 404});
  m->checkUpdate();
  ASSERT_TRUE(pumpUntil([&] { return !events.empty(); }));
  EXPECT_EQ(take(), (std::vector<std::string>{"3"}));
  EXPECT_EQ(m->getState(), MState::NEED_UPDATE);
  LogCapture log;
  m->downloadFailedAssets();
  pumpFor(50);
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(log.contains("no failed assets"));
  EXPECT_EQ(m->getState(), MState::NEED_UPDATE);
}

// A storage folder not strictly inside the writable folder is never touched:
// the manager only reports NO_LOCAL_MANIFEST.
TEST_F(AssetsManagerExTest, StorageOutsideWritableOnlyReports) {
  std::string shipped = ship("2.0", {kA1});
  dir.write("project.manifest", manifestJson("1.0", {kA1}));
  dir.write("keep.txt", "k");
  for (const std::string& folder :
       {std::string(""), std::string("/"), dir.path(), dir.path() + "./", dir.path() + "a/../",
        dir.path() + "../elsewhere/", std::string("update/")}) {
    SCOPED_TRACE(folder);
    LogCapture log;
    AssetsManagerEx* m = manager(shipped, folder);
    EXPECT_TRUE(log.contains("not inside the writable folder"));
    m->update();
    m->checkUpdate();
    m->downloadFailedAssets();
    EXPECT_EQ(take(), (std::vector<std::string>{"0", "0", "0"}));
  }
  EXPECT_TRUE(exists(dir.path() + "keep.txt"));
  EXPECT_TRUE(exists(dir.path() + "project.manifest"));
  EXPECT_EQ(server.requests().size(), 0u);
}

// With two managers alive, a listener hears only its own; its clone the same.
TEST_F(AssetsManagerExTest, ListenersHearOnlyTheirManager) {
  AssetsManagerEx* first = manager(dir.path() + "none.manifest", storage);
  auto* second = AssetsManagerEx::create(dir.path() + "none.manifest", dir.path() + "other/");
  second->retain();
  managers.push_back(second);
  std::vector<std::string> secondEvents;
  listen(second, &secondEvents);
  auto* copy = listeners.front()->clone();
  ASSERT_NE(copy, nullptr);
  Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(copy, 2);
  listeners.push_back(copy);

  first->checkUpdate();
  second->update();
  second->checkUpdate();
  EXPECT_EQ(events, (std::vector<std::string>{"0", "0"}));  // the listener and its clone
  EXPECT_EQ(secondEvents, (std::vector<std::string>{"0", "0"}));
}

}  // namespace
}  // namespace kite::test
