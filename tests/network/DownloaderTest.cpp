// The downloader against the test server: single downloads, batches in
// groups, unfinished units, resuming, failed moves and dropped owners.
#include <curl/curl.h>
#include <sys/stat.h>

#include <fstream>
#include <memory>
#include <set>
#include <sstream>

#include "network/Downloader.h"
#include "network/NetworkFixture.h"

namespace kite::test {
namespace {

using network::DownloadUnit;
using network::DownloadUnits;
using network::Downloader;

bool exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}


class DownloaderTest : public NetworkFixture {
 protected:
  struct Success {
    std::string url, path, id;
    bool fileInPlace = false;
  };

  void SetUp() override {
    NetworkFixture::SetUp();
    downloader = std::make_shared<Downloader>();
    downloader->setErrorCallback([this](const Downloader::Error& e) {
      EXPECT_TRUE(onMainThread());
      errors.push_back(e);
    });
    downloader->setProgressCallback([this](double total, double now, const std::string&, const std::string& id) {
      EXPECT_TRUE(onMainThread());
      progress.emplace_back(id, now / (total > 0 ? total : 1));
    });
    downloader->setSuccessCallback([this](const std::string& url, const std::string& path, const std::string& id) {
      EXPECT_TRUE(onMainThread());
      successes.push_back({url, path, id, !path.empty() && exists(path) && !exists(path + ".temp")});
    });
  }
  void TearDown() override {
    downloader.reset();
    NetworkFixture::TearDown();
  }
  HttpTestServer::Resource file(const std::string& body) {
    HttpTestServer::Resource r;
    r.body = body;
    r.headers = {{"Content-Type", "application/octet-stream"}};
    return r;
  }
  bool waitForReports(size_t n) {
    return pumpUntil([&] { return errors.size() + successes.size() >= n; });
  }
  const Downloader::Error* errorFor(const std::string& id) const {
    for (const auto& e : errors)
      if (e.customId == id) return &e;
    return nullptr;
  }

  std::shared_ptr<Downloader> downloader;
  std::vector<Downloader::Error> errors;
  std::vector<std::pair<std::string, double>> progress;
  std::vector<Success> successes;
};

// The connect time-out reaches the transfer layer; a negative one is ignored.
TEST_F(DownloaderTest, ConnectionTimeoutReachesTransferLayer) {
  EXPECT_EQ(downloader->getConnectionTimeout(), 5);
  downloader->setConnectionTimeout(9);
  EXPECT_EQ(downloader->getConnectionTimeout(), 9);
  downloader->setConnectionTimeout(-1);
  EXPECT_EQ(downloader->getConnectionTimeout(), 9);
}

// A destination without a folder part is an INVALID_URL and no transfer.
TEST_F(DownloaderTest, DestinationWithoutFolderIsInvalidUrl) {
  server.serve("/a", file("abc"));
  downloader->downloadAsync(server.url("/a"), "nofolder.bin", "id");
  ASSERT_TRUE(waitForReports(1));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].code, Downloader::ErrorCode::INVALID_URL);
  EXPECT_EQ(errors[0].message, "Invalid url or filename not exist error: " + server.url("/a"));
  EXPECT_EQ(errors[0].customId, "id");
  EXPECT_EQ(server.count("GET", "/a"), 0);
}

// A single download creates the missing folder, reports progress to the end
// and leaves only the destination file.
TEST_F(DownloaderTest, SingleDownloadIntoNewFolder) {
  server.serve("/a", file(std::string(50000, 'a')));
  const std::string path = dir.path() + "new/sub/a.bin";
  downloader->downloadAsync(server.url("/a"), path, "one");
  ASSERT_TRUE(waitForReports(1));
  ASSERT_EQ(successes.size(), 1u) << (errors.empty() ? "" : errors[0].message);
  EXPECT_EQ(successes[0].url, server.url("/a"));
  EXPECT_EQ(successes[0].path, path);
  EXPECT_EQ(successes[0].id, "one");
  EXPECT_TRUE(successes[0].fileInPlace);
  EXPECT_EQ(readAll(path), std::string(50000, 'a'));
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.back().second, 1.0);
}

// A 404 fails with libcurl's code and leaves neither body nor ".temp"; a
// redirect is not followed by a single download.
TEST_F(DownloaderTest, SingleDownloadFailuresAndRedirects) {
  const std::string path = dir.path() + "missing.bin";
  downloader->downloadAsync(server.url("/missing"), path, "404");
  ASSERT_TRUE(waitForReports(1));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].code, Downloader::ErrorCode::CURL_EASY_ERROR);
  EXPECT_EQ(errors[0].curle_code, CURLE_HTTP_RETURNED_ERROR);
  EXPECT_EQ(errors[0].message.rfind("Unable to download file: [curl error]", 0), 0u);
  EXPECT_FALSE(exists(path));
  EXPECT_FALSE(exists(path + ".temp"));

  server.serve("/moved", HttpTestServer::redirect("/target"));
  server.serve("/target", file("target"));
  downloader->downloadAsync(server.url("/moved"), dir.path() + "moved.bin", "302");
  ASSERT_TRUE(waitForReports(2));
  EXPECT_EQ(server.count("GET", "/target"), 0);
}

// An answer cut inside its header block fails a single download and a
// batch unit alike; the destination keeps its old bytes.
TEST_F(DownloaderTest, CutAnswerLeavesTheOldFile) {
  HttpTestServer::Resource cut = file("new bytes");
  cut.dropFirst = 2;
  cut.dropInHeaders = true;
  server.serve("/cut", cut);
  const std::string single = dir.write("single.bin", "old single");
  downloader->downloadAsync(server.url("/cut"), single, "single");
  ASSERT_TRUE(waitForReports(1));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].code, Downloader::ErrorCode::CURL_EASY_ERROR);
  EXPECT_EQ(errors[0].curle_code, CURLE_PARTIAL_FILE);
  EXPECT_NE(errors[0].message.find("header block"), std::string::npos) << errors[0].message;
  EXPECT_EQ(readAll(single), "old single");
  EXPECT_FALSE(exists(single + ".temp"));

  DownloadUnits units;
  DownloadUnit u;
  u.srcUrl = server.url("/cut");
  u.storagePath = dir.write("unit.bin", "old unit");
  u.customId = "unit";
  units.emplace("unit", u);
  downloader->batchDownloadAsync(units, "b");
  ASSERT_TRUE(waitForReports(3));
  const auto* e = errorFor("unit");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->code, Downloader::ErrorCode::NETWORK);
  EXPECT_EQ(readAll(u.storagePath), "old unit");
  EXPECT_TRUE(successes.empty() || successes.back().id == "b");
}

// 45 units run as groups of 20, 20 and 5 in the map's order (each group's
// resume probe comes first), each unit's success after its move, then one
// success with the batch id.
TEST_F(DownloaderTest, BatchRunsInGroupsOfTwenty) {
  DownloadUnits units;
  for (int i = 0; i < 45; ++i) {
    const std::string name = "/f" + std::to_string(i);
    server.serve(name, file("content " + std::to_string(i)));
    DownloadUnit u;
    u.srcUrl = server.url(name);
    u.storagePath = dir.path() + "batch" + name;
    u.customId = name;
    units.emplace(name, u);
  }
  std::vector<std::set<std::string>> expected(3);
  int n = 0;
  for (const auto& entry : units) expected[n++ / 20].insert(entry.first);

  downloader->batchDownloadAsync(units, "batch-1");
  ASSERT_TRUE(waitForReports(46));
  EXPECT_TRUE(errors.empty()) << errors[0].message;
  ASSERT_EQ(successes.size(), 46u);
  EXPECT_EQ(successes.back().id, "batch-1");
  EXPECT_EQ(successes.back().url, "");
  EXPECT_EQ(successes.back().path, "");
  for (size_t i = 0; i + 1 < successes.size(); ++i) EXPECT_TRUE(successes[i].fileInPlace) << successes[i].id;
  EXPECT_EQ(readAll(dir.path() + "batch/f7"), "content 7");

  // The batch's probe, then per group: a probe and its GETs.
  std::vector<std::set<std::string>> groups;
  for (const auto& r : server.requests()) {
    if (r.method == "HEAD") {
      groups.emplace_back();
    } else {
      ASSERT_FALSE(groups.empty());
      groups.back().insert(r.target);
    }
  }
  ASSERT_EQ(groups.size(), 4u);
  EXPECT_TRUE(groups[0].empty());
  EXPECT_EQ(groups[1], expected[0]);
  EXPECT_EQ(groups[2], expected[1]);
  EXPECT_EQ(groups[3], expected[2]);
}

// Batch units follow two redirects, not three; units of unknown or zero
// size end as NETWORK and keep their ".temp"; a move that fails is a
// CREATE_FILE naming the destination, with no success for the unit.
TEST_F(DownloaderTest, BatchUnitOutcomes) {
  server.serve("/two", HttpTestServer::redirect("/two-b"));
  server.serve("/two-b", HttpTestServer::redirect("/data"));
  server.serve("/three", HttpTestServer::redirect("/two"));
  server.serve("/data", file("data"));
  HttpTestServer::Resource unsized = file("no length");
  unsized.reportLength = false;
  server.serve("/unsized", unsized);
  server.serve("/empty", file(""));
  const std::string blocked = dir.path() + "out/blocked";
  dir.write("out/blocked/inside", "x");  // a folder in the destination's place

  const std::pair<const char*, const char*> names[] = {
      {"two", "/two"}, {"three", "/three"}, {"unsized", "/unsized"}, {"empty", "/empty"}, {"blocked", "/data"}};
  DownloadUnits units;
  for (const auto& n : names) {
    DownloadUnit u;
    u.srcUrl = server.url(n.second);
    u.storagePath = dir.path() + "out/" + n.first;
    u.customId = n.first;
    units.emplace(n.first, u);
  }
  downloader->batchDownloadAsync(units, "b");
  ASSERT_TRUE(waitForReports(6));

  ASSERT_EQ(successes.size(), 2u);
  EXPECT_EQ(successes[0].id, "two");
  EXPECT_EQ(readAll(dir.path() + "out/two"), "data");
  EXPECT_EQ(successes[1].id, "b");
  for (const char* id : {"three", "unsized", "empty"}) {
    const auto* e = errorFor(id);
    ASSERT_NE(e, nullptr) << id;
    EXPECT_EQ(e->code, Downloader::ErrorCode::NETWORK) << id;
    EXPECT_EQ(e->message, "Unable to download file");
  }
  EXPECT_EQ(readAll(dir.path() + "out/unsized.temp"), "no length");
  EXPECT_TRUE(exists(dir.path() + "out/empty.temp"));
  const auto* moved = errorFor("blocked");
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(moved->code, Downloader::ErrorCode::CREATE_FILE);
  EXPECT_NE(moved->message.find(blocked), std::string::npos) << moved->message;
}

// After a 206 probe a resuming unit continues its ".temp" from its size;
// an answer that is not that range starts the file over.
TEST_F(DownloaderTest, ResumeNeedsMatchingRange) {
  const std::string body = "0123456789abcdefghij";
  struct Case {
    bool serverRanges;
    std::string temp;
  } cases[] = {{true, "0123456"}, {false, "0123456"}, {true, "XXXXXXXXX"}};
  int i = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(i);
    HttpTestServer::Resource r = file(body);
    r.headStatus = 206;
    r.ranges = c.serverRanges;
    const std::string name = "/r" + std::to_string(i);
    server.serve(name, r);
    const std::string path = dir.path() + "resume" + std::to_string(i++);
    dir.write("resume" + std::to_string(i - 1) + ".temp", c.temp);
    DownloadUnit u;
    u.srcUrl = server.url(name);
    u.storagePath = path;
    u.customId = name;
    u.resumeDownload = true;
    successes.clear();
    errors.clear();
    downloader->batchDownloadAsync({{name, u}}, "b");
    ASSERT_TRUE(waitForReports(2));
    EXPECT_TRUE(errors.empty()) << errors[0].message;
    const std::string got = readAll(path);
    // A wrong prefix shows when the server honoured the range: the unit
    // trusts its own ".temp".
    if (c.temp[0] == 'X')
      EXPECT_EQ(got, "XXXXXXXXX" + body.substr(9));
    else
      EXPECT_EQ(got, body);
    EXPECT_EQ(server.requests().back().header("range"), "bytes=" + std::to_string(c.temp.size()) + "-");
  }
}

// A resume answered with a range from another byte is neither appended nor
// written at the start: the unit fails with its ".temp" emptied, and the next
// batch fetches the file whole.
TEST_F(DownloaderTest, ResumeAnsweredFromAnotherByteStartsOver) {
  const std::string body = "0123456789abcdefghij";
  HttpTestServer::Resource r = file(body);
  r.headStatus = 206;
  r.rangeFrom = 3;
  server.serve("/r", r);
  const std::string path = dir.path() + "resume";
  dir.write("resume.temp", "0123456");
  DownloadUnit u;
  u.srcUrl = server.url("/r");
  u.storagePath = path;
  u.customId = "r";
  u.resumeDownload = true;
  downloader->batchDownloadAsync({{"r", u}}, "b");
  ASSERT_TRUE(waitForReports(2));
  ASSERT_NE(errorFor("r"), nullptr);
  EXPECT_FALSE(exists(path));
  EXPECT_EQ(readAll(path + ".temp"), "");
  errors.clear();
  successes.clear();
  downloader->batchDownloadAsync({{"r", u}}, "b");
  ASSERT_TRUE(waitForReports(2));
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(readAll(path), body);
}

// Reports still queued when the owner drops the downloader call nothing.
TEST_F(DownloaderTest, DroppedDownloaderReportsNothing) {
  server.serve("/a", file(std::string(10000, 'z')));
  const std::string path = dir.path() + "dropped.bin";
  std::weak_ptr<Downloader> weak = downloader;
  downloader->downloadAsync(server.url("/a"), path, "x");
  downloader.reset();
  // The worker's own reference goes when it has queued everything.
  for (int i = 0; i < 20000 && !weak.expired(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_TRUE(weak.expired());
  EXPECT_TRUE(exists(path));
  pumpFor(50);
  EXPECT_TRUE(successes.empty());
  EXPECT_TRUE(progress.empty());
}

}  // namespace
}  // namespace kite::test
