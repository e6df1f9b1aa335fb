// HttpDownload against the test server: fresh and resumed files, servers
// that ignore ranges, cut transfers, error statuses, progress once per
// frame, one download at a time and paths kept in the writable folder.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "classes/services/HttpDownload.h"
#include "game/classes/services/ServicesFixture.h"

namespace kite::test {
namespace {

class HttpDownloadTest : public ServicesFixture {
 protected:
  void SetUp() override {
    ServicesFixture::SetUp();
    download = HttpDownload::getInstance();
    download->registerScriptHandler(recorder());
  }
  // Requests and waits for the final status; returns the last call's args.
  std::vector<double> fetch(const std::string& path, const std::string& file, bool resume) {
    run("__calls = {}");
    EXPECT_TRUE(download->requestDownloadFile(server.url(path).c_str(), file.c_str(), resume));
    EXPECT_TRUE(pumpUntil([this] { return finalStatus(); }));
    const auto c = calls();
    return c.empty() ? std::vector<double>{} : c.back().args;
  }
  std::string rangeOfLastGet() {
    std::string range = "none";
    for (const auto& r : server.requests())
      if (r.method == "GET") range = r.header("range");
    return range;
  }

  HttpDownload* download = nullptr;
  const std::string body = pattern(3000);
};

const std::vector<double> kSuccess{2, 1.0};
const std::vector<double> kFailure{0, 1.0};

// A fresh download writes the whole body; progress reports reach the
// handler at most once per frame and the last call is (2, 1.0).
TEST_F(HttpDownloadTest, DownloadsAndReportsOncePerFrame) {
  HttpTestServer::Resource held{body};
  held.holdAfter = 1000;
  server.serve("/f", held);
  const std::string file = dir.path() + "f.bin";
  ASSERT_TRUE(download->requestDownloadFile(server.url("/f").c_str(), file.c_str(), false));
  server.waitUntilHolding();
  ASSERT_TRUE(pumpUntil([this] {
    for (const auto& c : calls())
      if (c.args[0] == 1 && c.args[1] > 0.3f) return true;
    return false;
  }));
  server.release();
  ASSERT_TRUE(pumpUntil([this] { return finalStatus(); }));
  const auto c = calls();
  EXPECT_EQ(c.back().args, kSuccess);
  for (size_t i = 1; i < c.size(); ++i) EXPECT_LT(c[i - 1].frame, c[i].frame);
  for (size_t i = 0; i + 1 < c.size(); ++i) {
    EXPECT_EQ(c[i].args[0], 1);
    EXPECT_GE(c[i].args[1], 0.0);
    EXPECT_LE(c[i].args[1], 1.0);
  }
  EXPECT_EQ(readFile(file), body);
  EXPECT_EQ(rangeOfLastGet(), "");
}

// Resuming a 1000-byte file asks from byte 1000 and appends; a server that
// ignores the range makes the file start afresh; without resume the file is
// emptied first; a complete file resumes to success without a transfer, and
// one longer than the resource starts afresh.
TEST_F(HttpDownloadTest, ResumesAppendsOrRestarts) {
  struct Case {
    const char* name;
    bool ranges;
    bool resume;
    std::string local;
    std::string range;  // of the GET, "none" for no GET
    long long offset;
  };
  const Case cases[] = {
      {"resume from 1000", true, true, body.substr(0, 1000), "bytes=1000-", 1000},
      {"server ignores the range", false, true, body.substr(0, 1000), "bytes=1000-", 1000},
      {"no resume empties the file", true, false, std::string(5000, 'j'), "", 0},
      {"resume with no local file", true, true, "", "", 0},
      {"resume of a complete file", true, true, body, "none", 3000},
      {"resume of a longer file starts afresh", true, true, body + "more", "", 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const std::string at = "/" + std::to_string(&k - cases);
    HttpTestServer::Resource res{body};
    res.ranges = k.ranges;
    server.serve(at, res);
    const std::string file = k.local.empty() ? dir.path() + "r" + at.substr(1) : dir.write("r" + at.substr(1), k.local);
    EXPECT_EQ(fetch(at, file, k.resume), kSuccess);
    EXPECT_EQ(readFile(file), body);
    std::string range = "none";
    for (const auto& r : server.requests())
      if (r.method == "GET" && r.target == at) range = r.header("range");
    EXPECT_EQ(range, k.range);
    EXPECT_EQ(download->getResumeOffset(), k.offset);
  }
}

// A try cut off after 1500 bytes is continued from byte 1500 (or restarted
// when the server ignores ranges): the file never holds a byte twice.
TEST_F(HttpDownloadTest, RetriesNeverDuplicateBytes) {
  struct Case {
    bool ranges;
    bool resume;
    const char* secondRange;
  };
  const Case cases[] = {{true, false, "bytes=1500-"}, {true, true, "bytes=1500-"}, {false, false, "bytes=1500-"},
                        {false, true, "bytes=1500-"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << "ranges " << k.ranges << " resume " << k.resume);
    const std::string at = "/" + std::to_string(&k - cases);
    HttpTestServer::Resource res{body};
    res.ranges = k.ranges;
    res.dropFirst = 1;
    res.dropAfter = 1500;
    server.serve(at, res);
    const std::string file = dir.path() + "d" + at.substr(1);
    EXPECT_EQ(fetch(at, file, k.resume), kSuccess);
    EXPECT_EQ(readFile(file), body);
    EXPECT_EQ(server.count("GET", at), 2);
    EXPECT_EQ(rangeOfLastGet(), k.secondRange);
  }
}

// A retry goes on from where the cut try stopped, and so does the progress
// the handler sees: it never goes back within a request.
TEST_F(HttpDownloadTest, ProgressNeverGoesBackOnARetry) {
  const std::string small = pattern(300);
  HttpTestServer::Resource cut{small};
  cut.dropFirst = 1;
  cut.dropAfter = 250;
  cut.dripMs = 1;
  server.serve("/cut", cut);
  const std::string file = dir.path() + "cut.bin";
  EXPECT_EQ(fetch("/cut", file, false), kSuccess);
  EXPECT_EQ(readFile(file), small);
  EXPECT_EQ(server.count("GET", "/cut"), 2);
  const auto c = calls();
  for (size_t i = 1; i < c.size(); ++i) EXPECT_GE(c[i].args[1], c[i - 1].args[1]) << "call " << i;
}

// An answer without a length (chunked, or ended by the connection) is
// fetched, its progress unknown (0) until the end. A resume asks for the
// rest and keeps it only when the server answers that range; a whole answer
// or a refused range (the file was complete) starts the file over.
TEST_F(HttpDownloadTest, FetchesAnswersWithoutALength) {
  struct Case {
    const char* name;
    bool chunked;
    bool ranges;
    std::string partial;  // "<file>.temp" before a resume; "" for a plain download
    std::string range;    // of the last GET
  };
  const Case cases[] = {
      {"chunked", true, true, "", ""},
      {"ended by the connection", false, true, "", ""},
      {"chunked, resumed", true, true, body.substr(0, 1000), "bytes=1000-"},
      {"chunked, resumed, ranges ignored", true, false, body.substr(0, 1000), "bytes=1000-"},
      {"chunked, resumed when complete", true, true, body, ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const std::string at = "/u" + std::to_string(&k - cases);
    HttpTestServer::Resource res{body};
    res.reportLength = false;
    res.chunked = k.chunked;
    res.ranges = k.ranges;
    server.serve(at, res);
    const std::string file = dir.path() + at.substr(1);
    if (!k.partial.empty()) dir.write(at.substr(1) + ".temp", k.partial);
    EXPECT_EQ(fetch(at, file, !k.partial.empty()), kSuccess);
    EXPECT_EQ(readFile(file), body);
    EXPECT_EQ(rangeOfLastGet(), k.range);
    const auto c = calls();
    for (size_t i = 0; i + 1 < c.size(); ++i) EXPECT_EQ(c[i].args, (std::vector<double>{1, 0.0}));
  }
}

// Failures before the file is opened leave it untouched: an error status to
// the length probe. An error status to the transfer is a failure after five
// tries, and no error page lands in the file.
TEST_F(HttpDownloadTest, FailuresAreReportedAndSaveNoErrorPage) {
  HttpTestServer::Resource missing{"gone"};
  missing.status = 404;
  HttpTestServer::Resource getFails{body};
  getFails.failFirst = 99;
  getFails.failStatus = 503;
  server.serve("/missing", missing);
  server.serve("/getfails", getFails);

  const std::string keep = dir.write("keep.bin", "keep");
  EXPECT_EQ(fetch("/missing", keep, false), kFailure);
  EXPECT_EQ(readFile(keep), "keep");
  EXPECT_EQ(server.count("GET", "/missing"), 0);

  const std::string file = dir.path() + "page.bin";
  EXPECT_EQ(fetch("/getfails", file, false), kFailure);
  EXPECT_EQ(server.count("GET", "/getfails"), 5);
  EXPECT_EQ(readFile(file), "");
}

// A transfer that fails after the length probe (an error status, a cut
// connection, an answer cut inside its headers, a body shorter than its
// length or than the probe's) leaves the existing file as it was; a
// resumable one keeps its partial bytes in "<file>.temp", and the next
// resume finishes from them.
TEST_F(HttpDownloadTest, FailedTransferLeavesTheFile) {
  struct Case {
    const char* name;
    int failFirst;
    int dropFirst;
    long dropAfter;
    bool inHeaders;
    bool lengthOnHeadOnly;
  };
  const Case cases[] = {{"error status", 99, 0, -1, false, false},
                        {"cut before the answer", 0, 99, -1, false, false},
                        {"cut inside the headers", 0, 99, -1, true, false},
                        {"short body", 0, 99, 100, false, false},
                        {"short of the probe's length", 0, 99, 100, false, true}};
  for (const bool resume : {false, true}) {
    for (const Case& k : cases) {
      SCOPED_TRACE(::testing::Message() << k.name << (resume ? ", resumed" : ""));
      const std::string at = "/" + std::to_string(&k - cases) + (resume ? "r" : "");
      HttpTestServer::Resource res{body};
      res.failFirst = k.failFirst;
      res.dropFirst = k.dropFirst;
      res.dropAfter = k.dropAfter;
      res.dropInHeaders = k.inHeaders;
      res.lengthOnHeadOnly = k.lengthOnHeadOnly;
      server.serve(at, res);
      const std::string file = dir.write("keep" + at.substr(1), "the player's file");
      EXPECT_EQ(fetch(at, file, resume), kFailure);
      EXPECT_EQ(readFile(file), "the player's file");
      const std::string partial = resume ? "the player's file" + body.substr(17, k.dropAfter > 0 ? 500 : 0) : "";
      EXPECT_EQ(readFile(file + ".temp"), partial);
      EXPECT_EQ(access((file + ".temp").c_str(), F_OK) == 0, resume);
    }
  }
  // The server mended, a resume goes on from the kept partial file.
  const std::string file = dir.path() + "keep3r";
  server.serve("/3r", {body});
  EXPECT_EQ(fetch("/3r", file, true), kSuccess);
  EXPECT_EQ(rangeOfLastGet(), "bytes=517-");
  EXPECT_EQ(readFile(file), "the player's file" + body.substr(17));
  EXPECT_NE(access((file + ".temp").c_str(), F_OK), 0);
}

// A resume answered with a range that does not start at the asked byte is
// never appended: a range from byte 0 replaces the partial file, one from
// elsewhere fails the try and the next starts the file afresh.
TEST_F(HttpDownloadTest, ResumeChecksTheAnsweredRange) {
  const std::string ten = "0123456789";
  for (const long from : {0L, 2L}) {
    SCOPED_TRACE(from);
    const std::string at = "/w" + std::to_string(from);
    HttpTestServer::Resource res{ten};
    res.rangeFrom = from;
    server.serve(at, res);
    const std::string file = dir.write("w" + std::to_string(from), "0123");
    EXPECT_EQ(fetch(at, file, true), kSuccess);
    EXPECT_EQ(readFile(file), ten);
    EXPECT_EQ(server.count("GET", at), from == 0 ? 1 : 2);
  }
}

// A missing folder, or a path leaving the writable folder, gives (0, 0.0).
TEST_F(HttpDownloadTest, BadPathsGiveZeroProgress) {
  server.serve("/f", {body});
  for (const std::string& path : {dir.path() + "nofolder/f.bin", std::string("../f.bin"), std::string("/tmp/f.bin")}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(fetch("/f", path, false), (std::vector<double>{0, 0.0}));
  }
  EXPECT_EQ(server.count("GET", "/f"), 0);
  EXPECT_EQ(fetch("/f", "sub/../f.bin", false), (std::vector<double>{0, 0.0}));
  EXPECT_EQ(fetch("/f", "f.bin", false), kSuccess);  // relative: inside the writable folder
  EXPECT_EQ(readFile(dir.path() + "f.bin"), body);
}

// A request while a download runs is refused and changes nothing.
TEST_F(HttpDownloadTest, RefusesASecondRequestWhileRunning) {
  HttpTestServer::Resource held{body};
  held.holdAfter = 100;
  server.serve("/f", held);
  server.serve("/other", {"other"});
  const std::string file = dir.path() + "f.bin";
  ASSERT_TRUE(download->requestDownloadFile(server.url("/f").c_str(), file.c_str(), false));
  server.waitUntilHolding();
  EXPECT_FALSE(download->requestDownloadFile(server.url("/other").c_str(), file.c_str(), false));
  server.release();
  ASSERT_TRUE(pumpUntil([this] { return finalStatus(); }));
  EXPECT_EQ(calls().back().args, kSuccess);
  EXPECT_EQ(readFile(file), body);
  EXPECT_EQ(server.count("HEAD", "/other"), 0);
}

// The whole answer of the test server to raw request bytes.
std::string exchange(int port, const std::string& request) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(port));
  std::string reply;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == ssize_t(request.size())) {
    char buf[1024];
    ssize_t n;
    while ((n = ::recv(fd, buf, sizeof buf, 0)) > 0) reply.append(buf, size_t(n));
  }
  ::close(fd);
  return reply;
}

// The test server answers a malformed length or range with 400 and goes on
// serving.
TEST_F(HttpDownloadTest, ServerAnswersMalformedRequestsWith400) {
  server.serve("/f", {body});
  for (const char* head : {"POST /f HTTP/1.1\r\nContent-Length: abc\r\n\r\n",
                           "POST /f HTTP/1.1\r\nContent-Length: 99999999999999999999999\r\n\r\n",
                           "POST /f HTTP/1.1\r\nContent-Length: 12x\r\n\r\n",
                           "GET /f HTTP/1.1\r\nRange: bytes=x-\r\n\r\n",
                           "GET /f HTTP/1.1\r\nRange: 100-\r\n\r\n"}) {
    SCOPED_TRACE(head);
    EXPECT_EQ(exchange(server.port(), head).rfind("HTTP/1.1 400 Bad Request\r\n", 0), 0u);
  }
  const std::string ranged = exchange(server.port(), "GET /f HTTP/1.1\r\nRange: bytes=2990-\r\n\r\n");
  EXPECT_EQ(ranged.rfind("HTTP/1.1 206 ", 0), 0u);
  EXPECT_EQ(ranged.substr(ranged.size() - 10), body.substr(2990));
}

}  // namespace
}  // namespace kite::test
