// HttpMsgService against the test server: the form it sends, its tries,
// the status check, one upload at a time, and what it keeps out of the log.
#include <unistd.h>

#include <cstdio>

#include "classes/services/HttpMsgService.h"
#include "game/classes/services/ServicesFixture.h"

namespace kite::test {
namespace {

constexpr const char* KT_TEST_CODE = "Q7ZK2M9XWD4RT8YB3NC6PH5LV";

class HttpUploadTest : public ServicesFixture {
 protected:
  void SetUp() override {
    ServicesFixture::SetUp();
    _savedCode = HttpMsgService::accessCode();
    HttpMsgService::setAccessCode(KT_TEST_CODE);
    service = HttpMsgService::getInstance();
    service->registerScriptHandler(recorder());
  }
  void TearDown() override {
    HttpMsgService::setAccessCode(_savedCode);
    ServicesFixture::TearDown();
  }
  bool delivered() {
    return pumpUntil([this] { return !calls().empty(); });
  }

  HttpMsgService* service = nullptr;
  std::string _savedCode;
};

// The form holds the access code, then the file under its own name, and the
// handler hears true once, on the frame after the worker finished.
TEST_F(HttpUploadTest, SendsTheCodeAndTheFileAndReportsOnce) {
  server.serve("/up", {"stored"});
  const std::string content = pattern(5000);
  const std::string path = dir.write("shots/shot.png", content);
  LogCapture log;
  service->requestUploadFile(server.url("/up").c_str(), path.c_str());
  ASSERT_TRUE(delivered());
  for (int i = 0; i < 5; ++i) frame();
  const auto c = calls();
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(c[0].args, std::vector<double>{1});

  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  const auto parts = parseMultipart(requests[0]);
  ASSERT_EQ(parts.count("code"), 1u);
  ASSERT_EQ(parts.count("file"), 1u);
  EXPECT_EQ(parts.at("code").content, KT_TEST_CODE);
  EXPECT_EQ(parts.at("code").filename, "");
  EXPECT_EQ(parts.at("file").filename, "shot.png");
  EXPECT_EQ(parts.at("file").contentType, "application/octet-stream");
  EXPECT_EQ(parts.at("file").content, content);
  EXPECT_LT(requests[0].body.find("name=\"code\""), requests[0].body.find("name=\"file\""));
  for (const auto& line : log.lines()) EXPECT_EQ(line.find(KT_TEST_CODE), std::string::npos) << line;
}

// Each try that fails (an error status, a cut connection, an answer cut
// inside its headers) is tried again, up to five tries in all, with no pause.
TEST_F(HttpUploadTest, RetriesFailedTriesUpToFive) {
  struct Case {
    const char* name;
    HttpTestServer::Resource resource;
    bool result;
    int posts;
  };
  HttpTestServer::Resource status500;
  status500.failFirst = 1;
  HttpTestServer::Resource always404;
  always404.failFirst = 99;
  always404.failStatus = 404;
  HttpTestServer::Resource dropped;
  dropped.dropFirst = 99;
  HttpTestServer::Resource dropTwice;
  dropTwice.dropFirst = 2;
  HttpTestServer::Resource cutHeaders;
  cutHeaders.dropFirst = 99;
  cutHeaders.dropInHeaders = true;
  HttpTestServer::Resource cutHeadersOnce = cutHeaders;
  cutHeadersOnce.dropFirst = 1;
  const Case cases[] = {
      {"500 then 200", status500, true, 2},
      {"404 always", always404, false, 5},
      {"no answer", dropped, false, 5},
      {"two cut, then fine", dropTwice, true, 3},
      {"answers cut inside their headers", cutHeaders, false, 5},
      {"one answer cut inside its headers", cutHeadersOnce, true, 2},
  };
  const std::string path = dir.write("log.txt", "lines");
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const std::string at = std::string("/") + std::to_string(&k - cases);
    server.serve(at, k.resource);
    run("__calls = {}");
    service->requestUploadFile(server.url(at).c_str(), path.c_str());
    ASSERT_TRUE(delivered());
    EXPECT_EQ(calls()[0].args, std::vector<double>{static_cast<double>(k.result)});
    EXPECT_EQ(server.count("POST", at), k.posts);
  }
}

// A server that cannot be reached, and a file that cannot be read, are
// failures reported to the handler.
TEST_F(HttpUploadTest, UnreachableServerAndMissingFileFail) {
  HttpTestServer closed;
  ASSERT_TRUE(closed.start());
  const std::string url = closed.url("/up");
  closed.stop();
  const std::string path = dir.write("a.bin", "x");
  service->requestUploadFile(url.c_str(), path.c_str());
  ASSERT_TRUE(delivered());
  EXPECT_EQ(calls()[0].args, std::vector<double>{0});

  server.serve("/up", {"ok"});
  run("__calls = {}");
  service->requestUploadFile(server.url("/up").c_str(), (dir.path() + "missing.bin").c_str());
  ASSERT_TRUE(delivered());
  EXPECT_EQ(calls()[0].args, std::vector<double>{0});
}

// A second request while an upload runs is refused; the first completes.
TEST_F(HttpUploadTest, RefusesASecondRequestWhileRunning) {
  HttpTestServer::Resource held{"ok"};
  held.holdAfter = 0;
  server.serve("/up", held);
  const std::string path = dir.write("a.bin", "abc");
  service->requestUploadFile(server.url("/up").c_str(), path.c_str());
  server.waitUntilHolding();
  LogCapture log;
  service->requestUploadFile(server.url("/up").c_str(), path.c_str());
  EXPECT_TRUE(log.contains("refused"));
  server.release();
  ASSERT_TRUE(delivered());
  for (int i = 0; i < 3; ++i) frame();
  EXPECT_EQ(calls().size(), 1u);
  EXPECT_EQ(server.count("POST", "/up"), 1);
}

// Files outside the writable folder are not sent; the handler hears false.
TEST_F(HttpUploadTest, RefusesFilesOutsideTheWritableFolder) {
  server.serve("/up", {"ok"});
  for (const char* path : {"/etc/passwd", "../outside.txt", "a/../../b"}) {
    SCOPED_TRACE(path);
    run("__calls = {}");
    service->requestUploadFile(server.url("/up").c_str(), path);
    ASSERT_TRUE(delivered());
    EXPECT_EQ(calls()[0].args, std::vector<double>{0});
  }
  EXPECT_TRUE(server.requests().empty());
}

// A URL's user name, password and query never reach the log.
TEST_F(HttpUploadTest, KeepsCredentialsOutOfTheLog) {
  const std::string path = dir.write("a.bin", "abc");
  const std::string url = "http://player:hunter2@127.0.0.1:" + std::to_string(server.port()) + "/nothing?token=t0k3n";
  LogCapture log;
  service->requestUploadFile(url.c_str(), path.c_str());
  ASSERT_TRUE(delivered());
  EXPECT_FALSE(log.lines().empty());
  for (const auto& line : log.lines()) {
    EXPECT_EQ(line.find("hunter2"), std::string::npos) << line;
    EXPECT_EQ(line.find("t0k3n"), std::string::npos) << line;
    EXPECT_EQ(line.find("player"), std::string::npos) << line;
  }
  EXPECT_EQ(server.requests().at(0).header("authorization").substr(0, 6), "Basic ");
}

// Transfers print no verbose trace: nothing of the requests reaches stderr.
TEST_F(HttpUploadTest, WritesNoTransferTrace) {
  server.serve("/up", {"ok"});
  const std::string path = dir.write("a.bin", "abc");
  const std::string trace = dir.path() + "stderr.txt";
  fflush(stderr);
  const int saved = dup(2);
  FILE* sink = fopen(trace.c_str(), "w");
  ASSERT_NE(sink, nullptr);
  dup2(fileno(sink), 2);
  service->requestUploadFile(server.url("/up").c_str(), path.c_str());
  const bool done = delivered();
  fflush(stderr);
  dup2(saved, 2);
  close(saved);
  fclose(sink);
  ASSERT_TRUE(done);
  const std::string text = readFile(trace);
  EXPECT_EQ(text.find("POST"), std::string::npos) << text;
  EXPECT_EQ(text.find("127.0.0.1"), std::string::npos) << text;
}

}  // namespace
}  // namespace kite::test
