// The HTTP client against the test server: status and header text, methods,
// headers, failures, parallel requests, redirects, server trust, cookies.
#include <fstream>
#include <memory>

#include "network/HttpClient.h"
#include "network/HttpCookie.h"
#include "network/NetworkFixture.h"
#include "support/TcpPeer.h"

namespace kite::test {
namespace {

using network::HttpClient;
using network::HttpRequest;
using network::HttpResponse;

struct Result {
  bool done = false;
  bool onMain = false;
  bool succeed = false;
  long code = 0;
  std::string header;
  std::string body;
  std::string error;
  std::string tag;
};

class HttpClientTest : public NetworkFixture {
 protected:
  void TearDown() override {
    HttpClient::destroyInstance();
    NetworkFixture::TearDown();
  }

  // Sends a request; the result fills in on the main thread.
  std::shared_ptr<Result> send(HttpRequest::Type type, const std::string& url,
                               const std::vector<std::string>& headers = {}, const std::string& data = "",
                               std::vector<std::string>* order = nullptr, unsigned timeoutMs = 0) {
    auto result = std::make_shared<Result>();
    auto* request = new HttpRequest();
    request->setTimeout(timeoutMs);
    request->setRequestType(type);
    request->setUrl(url);
    request->setHeaders(headers);
    request->setTag(url);
    if (!data.empty()) request->setRequestData(data.data(), data.size());
    request->setResponseCallback([this, result, order](HttpClient*, HttpResponse* response) {
      result->done = true;
      result->onMain = onMainThread();
      result->succeed = response->isSucceed();
      result->code = response->getResponseCode();
      result->header.assign(response->getResponseHeader()->begin(), response->getResponseHeader()->end());
      result->body.assign(response->getResponseData()->begin(), response->getResponseData()->end());
      result->error = response->getErrorBuffer();
      result->tag = response->getHttpRequest()->getTag();
      if (order) order->push_back(result->tag);
    });
    HttpClient::getInstance()->sendImmediate(request);
    request->release();
    return result;
  }
  std::shared_ptr<Result> get(const std::string& url) { return send(HttpRequest::Type::GET, url); }
  bool wait(const std::shared_ptr<Result>& r) {
    return pumpUntil([&] { return r->done; });
  }
};

// A 404 is a completed request; the header text starts with our status line,
// lists the fields in received order (repeats joined) and has no final newline.
TEST_F(HttpClientTest, StatusLineFieldsAndBody) {
  HttpTestServer::Resource page;
  page.body = "hello";
  page.headers = {{"X-One", "a"}, {"X-Two", "b"}, {"X-One", "c"}};
  server.serve("/page", page);
  auto ok = get(server.url("/page"));
  auto missing = get(server.url("/missing"));
  ASSERT_TRUE(wait(ok));
  ASSERT_TRUE(wait(missing));

  EXPECT_TRUE(ok->onMain);
  EXPECT_TRUE(ok->succeed);
  EXPECT_EQ(ok->code, 200);
  EXPECT_EQ(ok->header.rfind("HTTP/1.1 200 OK\n", 0), 0u) << ok->header;
  EXPECT_NE(ok->header.back(), '\n');
  const size_t one = ok->header.find("X-One: a, c\n");
  EXPECT_NE(one, std::string::npos) << ok->header;
  EXPECT_LT(one, ok->header.find("X-Two: b"));
  EXPECT_EQ(ok->body, "hello");
  EXPECT_EQ(ok->tag, server.url("/page"));

  EXPECT_TRUE(missing->succeed);
  EXPECT_EQ(missing->code, 404);
  EXPECT_EQ(missing->header.rfind("HTTP/1.1 404 Not Found", 0), 0u) << missing->header;
  EXPECT_EQ(missing->body, "not found");
}

struct Target : Ref {
  void onResponse(HttpClient*, HttpResponse* response) { code = response->getResponseCode(); }
  long code = 0;
};

// Without a function the target's selector is called; the request holds the
// target until it goes.
TEST_F(HttpClientTest, TargetAndSelector) {
  server.serve("/t", HttpTestServer::Resource{});
  auto* target = new Target();
  auto* request = new HttpRequest();
  request->setUrl(server.url("/t"));
  request->setResponseCallback(target, KT_HTTPRESPONSE_SELECTOR(Target::onResponse));
  EXPECT_EQ(target->getReferenceCount(), 2u);
  HttpClient::getInstance()->sendImmediate(request);
  request->release();
  ASSERT_TRUE(pumpUntil([&] { return target->code != 0; }));
  EXPECT_EQ(target->code, 200);
  EXPECT_EQ(target->getReferenceCount(), 1u);
  target->release();
}

// A refused connection, a non-http(s) URL, a redirect to file:// and a header
// with a line break all fail with code -1 and a text; the last goes unsent.
TEST_F(HttpClientTest, FailuresHaveCodeMinusOne) {
  HttpTestServer closed;
  ASSERT_TRUE(closed.start());
  const std::string refused = closed.url("/x");
  closed.stop();
  server.serve("/to-file", HttpTestServer::redirect("file:///etc/passwd"));
  std::vector<std::shared_ptr<Result>> results = {
      get(refused),
      get("file:///etc/passwd"),
      get(server.url("/to-file")),
      send(HttpRequest::Type::GET, server.url("/crlf"), {"X-A: 1\r\nX-Injected: 2"}),
  };
  for (auto& r : results) {
    ASSERT_TRUE(wait(r));
    EXPECT_FALSE(r->succeed) << r->tag;
    EXPECT_EQ(r->code, -1) << r->tag;
    EXPECT_FALSE(r->error.empty()) << r->tag;
    EXPECT_TRUE(r->body.empty()) << r->tag;
  }
  EXPECT_EQ(server.count("GET", "/crlf"), 0);
}

// An answer counts only when its header block ended and its body holds the
// length it announces; libcurl itself passes the cut header block and the
// range short of its Content-Range. Whole answers without a length pass.
TEST_F(HttpClientTest, CutAnswersFail) {
  HttpTestServer::Resource cutHeaders{"0123456789"};
  cutHeaders.dropFirst = 1;
  cutHeaders.dropInHeaders = true;
  HttpTestServer::Resource shortRange{"0123456789"};
  shortRange.reportLength = false;
  shortRange.dropFirst = 1;
  shortRange.dropAfter = 3;
  HttpTestServer::Resource chunked{"0123456789abcdefghij"};
  chunked.chunked = true;
  HttpTestServer::Resource unsized{"0123456789"};
  unsized.reportLength = false;
  const struct Case {
    const char* path;
    HttpTestServer::Resource resource;
    std::vector<std::string> headers;
    bool succeed;
    std::string body;
  } cases[] = {
      {"/cut-headers", cutHeaders, {}, false, ""},
      {"/short-range", shortRange, {"Range: bytes=2-"}, false, ""},
      {"/chunked", chunked, {}, true, "0123456789abcdefghij"},
      {"/unsized", unsized, {}, true, "0123456789"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    server.serve(c.path, c.resource);
    auto r = send(HttpRequest::Type::GET, server.url(c.path), c.headers);
    ASSERT_TRUE(wait(r));
    EXPECT_EQ(r->succeed, c.succeed) << r->error;
    EXPECT_EQ(r->code, c.succeed ? 200 : -1);
    EXPECT_EQ(r->body, c.body);
    if (!c.succeed) {
      EXPECT_NE(r->error.find("cut off"), std::string::npos) << r->error;
    }
  }
}

// Requests in a row to one server go over one kept-alive connection; one
// that fails closes it, and the next request opens another.
TEST_F(HttpClientTest, KeptAliveConnectionIsReused) {
  server.setKeepAlive(true);
  server.serve("/n", HttpTestServer::Resource{"numbers"});
  for (int i = 0; i < 10; ++i) {
    auto r = get(server.url("/n?" + std::to_string(i)));
    ASSERT_TRUE(wait(r));
    EXPECT_EQ(r->body, "numbers");
  }
  EXPECT_EQ(server.count("GET", "/n"), 10);
  EXPECT_EQ(server.connections(), 1);

  HttpTestServer::Resource cut{"cut"};
  cut.dropFirst = 1;
  cut.dropInHeaders = true;
  server.serve("/cut", cut);
  auto failed = get(server.url("/cut"));
  ASSERT_TRUE(wait(failed));
  EXPECT_FALSE(failed->succeed);
  auto after = get(server.url("/n"));
  ASSERT_TRUE(wait(after));
  EXPECT_EQ(after->body, "numbers");
  EXPECT_EQ(server.connections(), 2);
}

// A server that accepts and never answers fails the request with code -1
// when its transfer time-out runs out: the request's own (milliseconds)
// before the client's setting (seconds).
TEST_F(HttpClientTest, SilentServerTimesOut) {
  TcpPeer silent;  // never accepts: the system completes the connection
  ASSERT_TRUE(silent.listening());
  const std::string url = "http://127.0.0.1:" + std::to_string(silent.port()) + "/x";
  HttpClient::getInstance()->setTimeoutForTransfer(2);
  std::vector<std::string> order;
  auto byClient = send(HttpRequest::Type::GET, url + "?client", {}, "", &order);
  auto own = send(HttpRequest::Type::GET, url + "?own", {}, "", &order, 200);
  ASSERT_TRUE(wait(byClient));
  ASSERT_TRUE(wait(own));
  for (auto& r : {byClient, own}) {
    EXPECT_FALSE(r->succeed) << r->tag;
    EXPECT_EQ(r->code, -1) << r->tag;
    EXPECT_NE(r->error.find("imed out"), std::string::npos) << r->error;
  }
  EXPECT_EQ(order, (std::vector<std::string>{url + "?own", url + "?client"}));
}

// The method text per type, PUT's forced content type and bodies only where
// there is data.
TEST_F(HttpClientTest, MethodsAndBodies) {
  server.serve("/m", HttpTestServer::Resource{});
  struct Case {
    HttpRequest::Type type;
    std::string data;
    std::string method;
    std::string contentType;
  } cases[] = {
      {HttpRequest::Type::UNSET, "", "GET", ""},
      {HttpRequest::Type::GET, "", "GET", ""},
      {HttpRequest::Type::POST, "", "POST", ""},
      {HttpRequest::Type::POST, "a=1", "POST", "text/plain"},
      {HttpRequest::Type::PUT, "b=2", "PUT", "application/x-www-form-urlencoded"},
      {HttpRequest::Type::DELETE, "", "DELETE", ""},
  };
  for (const auto& c : cases) {
    server.serve("/m", HttpTestServer::Resource{});
    auto r = send(c.type, server.url("/m?" + c.method + c.data), {"Content-Type: text/plain"}, c.data);
    ASSERT_TRUE(wait(r));
    const auto request = server.requests().back();
    EXPECT_EQ(request.method, c.method);
    EXPECT_EQ(request.body, c.data);
    if (!c.data.empty()) {
      EXPECT_EQ(request.header("content-type"), c.contentType) << c.method;
    }
    if (c.data.empty()) {
      EXPECT_TRUE(request.header("content-length").empty() || request.header("content-length") == "0");
    }
  }
}

// A header splits at its first colon, the value keeping a leading blank; a
// header without one names a field with the whole text; a later one wins.
TEST_F(HttpClientTest, HeaderSplitting) {
  server.serve("/h", HttpTestServer::Resource{});
  struct Case {
    std::vector<std::string> headers;
    std::string line;  // the line the server receives for the field
  } cases[] = {
      {{"X-A:v"}, "X-A:v"},
      {{"X-A: v"}, "X-A: v"},
      {{"X-A: a:b"}, "X-A: a:b"},
      {{"X-Alone"}, "X-Alone:X-Alone"},
      {{"X-A: 1", "x-a: 2"}, "X-A: 2"},
  };
  for (const auto& c : cases) {
    auto r = send(HttpRequest::Type::GET, server.url("/h"), c.headers);
    ASSERT_TRUE(wait(r));
    const auto raw = server.requests().back().rawHeaders;
    int found = 0;
    for (const auto& line : raw)
      if (line.size() >= 3 && strncasecmp(line.c_str(), c.line.c_str(), c.line.find(':')) == 0) {
        EXPECT_EQ(line, c.line);
        ++found;
      }
    EXPECT_EQ(found, 1) << c.line;
  }
}

// Two requests run at once and call back in the order they finish.
TEST_F(HttpClientTest, ParallelRequestsCallBackInFinishingOrder) {
  HttpTestServer::Resource slow;
  slow.body = "slow body";
  slow.holdAfter = 2;
  server.serve("/slow", slow);
  HttpTestServer::Resource fast;
  fast.body = "fast";
  server.serve("/fast", fast);
  std::vector<std::string> order;
  auto a = send(HttpRequest::Type::GET, server.url("/slow"), {}, "", &order);
  server.waitUntilHolding();
  auto b = send(HttpRequest::Type::GET, server.url("/fast"), {}, "", &order);
  ASSERT_TRUE(wait(b));
  EXPECT_FALSE(a->done);
  server.release();
  ASSERT_TRUE(wait(a));
  EXPECT_EQ(order, (std::vector<std::string>{server.url("/fast"), server.url("/slow")}));
  EXPECT_EQ(a->body, "slow body");
}

// Redirects are followed and leave only the final body; more than ten fail.
TEST_F(HttpClientTest, RedirectChainKeepsFinalBody) {
  server.serve("/r1", HttpTestServer::redirect("/r2", 301));
  server.serve("/r2", HttpTestServer::redirect(server.url("/final")));
  HttpTestServer::Resource final;
  final.body = "final body";
  server.serve("/final", final);
  server.serve("/loop", HttpTestServer::redirect("/loop"));
  auto r = get(server.url("/r1"));
  auto loop = get(server.url("/loop"));
  ASSERT_TRUE(wait(r));
  ASSERT_TRUE(wait(loop));
  EXPECT_TRUE(r->succeed);
  EXPECT_EQ(r->code, 200);
  EXPECT_EQ(r->body, "final body");
  EXPECT_EQ(r->header.find("Location"), std::string::npos) << r->header;
  EXPECT_FALSE(loop->succeed);
  EXPECT_EQ(server.count("GET", "/loop"), 11);
}

// A body above the size setting fails the request.
TEST_F(HttpClientTest, BodyAboveLimitFails) {
  HttpTestServer::Resource big;
  big.body = std::string(1000, 'x');
  server.serve("/big", big);
  HttpClient::getInstance()->setMaxResponseSize(999);
  auto over = get(server.url("/big"));
  ASSERT_TRUE(wait(over));
  HttpClient::getInstance()->setMaxResponseSize(1000);
  auto at = get(server.url("/big"));
  ASSERT_TRUE(wait(at));
  EXPECT_FALSE(over->succeed);
  EXPECT_EQ(over->code, -1);
  EXPECT_TRUE(at->succeed);
  EXPECT_EQ(at->body.size(), 1000u);
}

// A self-signed server is rejected by the system's anchors, accepted with its
// certificate as the only anchor, and rejected when that file is missing.
TEST_F(HttpClientTest, ServerTrust) {
  HttpTestServer tls;
  ASSERT_TRUE(tls.start(true));
  HttpTestServer::Resource page;
  page.body = "secret";
  tls.serve("/s", page);
  auto untrusted = get(tls.url("/s"));
  ASSERT_TRUE(wait(untrusted));
  EXPECT_FALSE(untrusted->succeed);
  EXPECT_EQ(untrusted->code, -1);

  const std::string der = dir.write("server.der", testCertificateDer());
  HttpClient::getInstance()->setSSLVerification(der);
  auto anchored = get(tls.url("/s"));
  ASSERT_TRUE(wait(anchored));
  EXPECT_TRUE(anchored->succeed) << anchored->error;
  EXPECT_EQ(anchored->body, "secret");

  HttpClient::getInstance()->setSSLVerification(dir.path() + "absent.der");
  auto missing = get(tls.url("/s"));
  ASSERT_TRUE(wait(missing));
  EXPECT_FALSE(missing->succeed);
  HttpClient::getInstance()->setSSLVerification("");
  tls.stop();
}

// With cookies off nothing is sent or kept; once on, a response's cookie goes
// out with the next request and reaches the file when the client goes.
TEST_F(HttpClientTest, CookiesOnlyWhenEnabled) {
  HttpTestServer::Resource set;
  set.headers = {{"Set-Cookie", "sid=42; Path=/; Expires=Wed, 21 Oct 2037 07:28:00 GMT"}};
  server.serve("/set", set);
  server.serve("/echo", HttpTestServer::Resource{});
  ASSERT_TRUE(wait(get(server.url("/set"))));
  ASSERT_TRUE(wait(get(server.url("/echo"))));
  EXPECT_EQ(server.requests().back().header("cookie"), "");

  const std::string file = dir.path() + "cookies.txt";
  HttpClient::getInstance()->enableCookies(file.c_str());
  ASSERT_TRUE(wait(get(server.url("/set"))));
  ASSERT_TRUE(wait(get(server.url("/echo"))));
  EXPECT_EQ(server.requests().back().header("cookie"), "sid=42");
  HttpClient::destroyInstance();

  std::ifstream in(file);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("127.0.0.1\tTRUE\t/\tFALSE\t2139722880\tsid\t42\n"), std::string::npos) << text;
}

// A response that arrives after destroyInstance still reaches its callback
// with a live client, which goes once the callback has run.
TEST_F(HttpClientTest, CallbackAfterDestroyInstanceGetsALiveClient) {
  server.serve("/late", {"late"});
  bool done = false;
  std::string cookieFile = "unset";
  auto* request = new HttpRequest();
  request->setRequestType(HttpRequest::Type::GET);
  request->setUrl(server.url("/late"));
  request->setResponseCallback([&](HttpClient* client, HttpResponse* response) {
    cookieFile = client->getCookieFilename();
    done = response->isSucceed();
  });
  HttpClient::getInstance()->sendImmediate(request);
  request->release();
  HttpClient::destroyInstance();
  ASSERT_TRUE(pumpUntil([&] { return done; }));
  EXPECT_EQ(cookieFile, "");
}

// A cookie keeps the domain it names only when the request's host
// domain-matches it; otherwise it is the request host's. Max-Age saturates.
TEST_F(HttpClientTest, CookieDomainsMustMatchTheRequestHost) {
  struct Case {
    const char* host;
    const char* header;
    const char* domain;
  } cases[] = {
      {"127.0.0.1", "a=1; Domain=.", "127.0.0.1"},
      {"127.0.0.1", "a=1; Domain=example.com", "127.0.0.1"},
      {"127.0.0.1", "a=1; Domain=0.0.1", "127.0.0.1"},
      {"127.0.0.1", "a=1; Domain=127.0.0.1", "127.0.0.1"},
      {"a.b.localhost", "a=1; Domain=.B.localhost", "B.localhost"},
      {"a.b.localhost", "a=1; Domain=a.b.localhost", "a.b.localhost"},
      {"a.b.localhost", "a=1; Domain=calhost", "a.b.localhost"},
      {"a.b.localhost", "a=1; Domain=b.localhost.example", "a.b.localhost"},
      {"a.b.localhost", "a=1; Domain=other.localhost", "a.b.localhost"},
      {"a.b.localhost", "a=1", "a.b.localhost"},
  };
  int n = 0;
  for (const Case& c : cases) {
    HttpTestServer::Resource set;
    set.headers = {{"Set-Cookie", c.header}};
    server.serve("/set", set);
    const std::string file = dir.path() + "cookies" + std::to_string(n++) + ".txt";
    HttpClient::getInstance()->enableCookies(file.c_str());
    const std::string url = "http://" + std::string(c.host) + ":" + std::to_string(server.port()) + "/set";
    auto r = get(url);
    ASSERT_TRUE(wait(r));
    EXPECT_TRUE(r->succeed) << url << " " << r->error;
    const auto cookies = HttpClient::getInstance()->getCookie()->getCookies();
    ASSERT_EQ(cookies.size(), 1u) << c.header;
    EXPECT_EQ(cookies[0].domain, c.domain) << c.host << " " << c.header;
    HttpClient::destroyInstance();
  }

  HttpTestServer::Resource forever;
  forever.headers = {{"Set-Cookie", "a=1; Max-Age=9223372036854775807"}};
  server.serve("/forever", forever);
  HttpClient::getInstance()->enableCookies((dir.path() + "forever.txt").c_str());
  ASSERT_TRUE(wait(get(server.url("/forever"))));
  const auto cookies = HttpClient::getInstance()->getCookie()->getCookies();
  ASSERT_EQ(cookies.size(), 1u);
  EXPECT_EQ(cookies[0].expires, "9223372036854775807");
}

}  // namespace
}  // namespace kite::test
