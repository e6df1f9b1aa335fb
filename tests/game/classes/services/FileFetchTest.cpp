// FileDataFromDLServer against the test server: the polling form, the
// handler form, failures that can be retried, and one fetch at a time.
#include "classes/services/FileDataFromDLServer.h"
#include "game/classes/services/ServicesFixture.h"

namespace kite::test {
namespace {

class FileFetchTest : public ServicesFixture {
 protected:
  void SetUp() override {
    ServicesFixture::SetUp();
    fetch = FileDataFromDLServer::getInstance();
    fetch->registerScriptHandler(recorder());
  }
  const char* poll(const std::string& path) {
    return fetch->getFileDataFromServer(server.url(path).c_str(), "unused.txt");
  }
  // Polls every frame until a text comes back.
  std::string pollUntilText(const std::string& path) {
    std::string text;
    EXPECT_TRUE(pumpUntil([&] {
      const char* t = poll(path);
      if (t) text = t;
      return t != nullptr;
    }));
    return text;
  }

  FileDataFromDLServer* fetch = nullptr;
};

// The first poll starts the fetch and returns null, polls stay null while it
// runs, the first poll after it returns the text, and the next one starts
// a new fetch.
TEST_F(FileFetchTest, PollingReturnsTheTextOnceThenStartsAgain) {
  HttpTestServer::Resource held{"notice: servers are up"};
  held.holdAfter = 5;
  server.serve("/notice", held);
  EXPECT_EQ(poll("/notice"), nullptr);
  server.waitUntilHolding();
  for (int i = 0; i < 3; ++i) {
    frame();
    EXPECT_EQ(poll("/notice"), nullptr);
  }
  server.release();
  EXPECT_EQ(pollUntilText("/notice"), "notice: servers are up");
  EXPECT_EQ(server.count("GET", "/notice"), 1);
  EXPECT_EQ(calls().back().args, (std::vector<double>{2, 1.0}));
  EXPECT_EQ(poll("/notice"), nullptr);
  EXPECT_EQ(pollUntilText("/notice"), "notice: servers are up");
  EXPECT_EQ(server.count("GET", "/notice"), 2);
}

// No length: no text and (0, 1.0) to the handler; the poll after the failure
// ends it and the next starts it again, which can then succeed.
TEST_F(FileFetchTest, AFailedFetchCanBeRetried) {
  HttpTestServer::Resource noLength{"text"};
  noLength.reportLength = false;
  server.serve("/list", noLength);
  EXPECT_EQ(poll("/list"), nullptr);
  ASSERT_TRUE(pumpUntil([this] { return finalStatus(); }));
  EXPECT_EQ(calls().back().args, (std::vector<double>{0, 1.0}));
  EXPECT_EQ(server.count("GET", "/list"), 0);
  EXPECT_EQ(poll("/list"), nullptr);  // ends the failed fetch
  server.serve("/list", {"text"});
  EXPECT_EQ(pollUntilText("/list"), "text");
  EXPECT_EQ(server.count("HEAD", "/list"), 2);
}

// Failed tries start with empty data: a cut body or an error page never
// shows up in the text.
TEST_F(FileFetchTest, RetriesStartWithEmptyData) {
  const std::string body = "0123456789abcdefghij";
  HttpTestServer::Resource cut{body};
  cut.dropFirst = 1;
  cut.dropAfter = 8;
  cut.failFirst = 0;
  server.serve("/cut", cut);
  HttpTestServer::Resource error{body};
  error.failFirst = 2;
  server.serve("/error", error);
  EXPECT_EQ(pollUntilText("/cut"), body);
  EXPECT_EQ(server.count("GET", "/cut"), 2);
  EXPECT_EQ(pollUntilText("/error"), body);
  EXPECT_EQ(server.count("GET", "/error"), 3);
}

// requestDownloadFile reports through the handler; a second one while it
// runs is refused; the polling form does not start a second worker either.
TEST_F(FileFetchTest, OneFetchAtATime) {
  HttpTestServer::Resource held{"version 3"};
  held.holdAfter = 2;
  server.serve("/v", held);
  ASSERT_TRUE(fetch->requestDownloadFile(server.url("/v").c_str(), "", true));
  server.waitUntilHolding();
  EXPECT_FALSE(fetch->requestDownloadFile(server.url("/v").c_str(), "", true));
  EXPECT_EQ(poll("/v"), nullptr);
  server.release();
  ASSERT_TRUE(pumpUntil([this] { return finalStatus(); }));
  EXPECT_EQ(calls().back().args, (std::vector<double>{2, 1.0}));
  EXPECT_EQ(server.count("GET", "/v"), 1);
}

// A body beyond the size bound fails the fetch at once (no further tries)
// and keeps no data; the bound of a fetch is the one when it started.
TEST_F(FileFetchTest, BodiesBeyondTheBoundFail) {
  struct Restore {
    ~Restore() { FileDataFromDLServer::setMaxDataSize(FileDataFromDLServer::kDefaultMaxDataSize); }
  } restore;
  EXPECT_EQ(FileDataFromDLServer::getMaxDataSize(), 16u << 20);
  server.serve("/big", {"0123456789abcdefghij"});
  FileDataFromDLServer::setMaxDataSize(19);
  test::LogCapture log;
  EXPECT_EQ(poll("/big"), nullptr);
  ASSERT_TRUE(pumpUntil([this] { return finalStatus(); }));
  EXPECT_EQ(calls().back().args, (std::vector<double>{0, 1.0}));
  EXPECT_EQ(server.count("GET", "/big"), 1);
  EXPECT_TRUE(log.contains("sends more than 19 bytes"));
  EXPECT_EQ(poll("/big"), nullptr);  // ends the failed fetch
  FileDataFromDLServer::setMaxDataSize(20);
  EXPECT_EQ(pollUntilText("/big"), "0123456789abcdefghij");
}

}  // namespace
}  // namespace kite::test
