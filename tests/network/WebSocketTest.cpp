// The WebSocket client against the test server: URL reading, handshake
// protocols, fragmented writes, delivery on the main thread, the ways a
// socket closes, size limits and TLS checks.
#include <sys/socket.h>

#include <memory>

#include "network/NetworkFixture.h"
#include "network/ServerTrust.h"
#include "network/WebSocket.h"
#include "servers/TestListener.h"
#include "servers/TestTls.h"
#include "servers/WebSocketTestServer.h"
#include "support/TcpPeer.h"

extern "C" size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));

namespace kite::test {
namespace {

using network::WebSocket;
using Frame = WebSocketTestServer::Frame;

// Records every event in order ("open", "message", "error", "close").
struct Recorder : WebSocket::Delegate {
  void onOpen(WebSocket*) override { events.push_back("open"); }
  void onMessage(WebSocket* ws, const WebSocket::Data& data) override {
    events.push_back("message");
    messages.emplace_back(data.bytes, static_cast<size_t>(data.len));
    binary.push_back(data.isBinary);
    if (!data.isBinary) terminated.push_back(data.bytes[data.len] == '\0');
    if (onMessageDo) onMessageDo(ws);
  }
  void onClose(WebSocket*) override { events.push_back("close"); }
  void onError(WebSocket*, const WebSocket::ErrorCode& code) override {
    events.push_back("error");
    EXPECT_EQ(code, expectedError);
  }
  int count(const std::string& kind) const { return static_cast<int>(std::count(events.begin(), events.end(), kind)); }

  std::vector<std::string> events;
  std::vector<std::string> messages;
  std::vector<bool> binary;
  std::vector<bool> terminated;
  std::function<void(WebSocket*)> onMessageDo;
  WebSocket::ErrorCode expectedError = WebSocket::ErrorCode::CONNECTION_FAILURE;
};

class WebSocketTest : public NetworkFixture {
 protected:
  void SetUp() override {
    NetworkFixture::SetUp();
    ASSERT_TRUE(ws_server.start());
  }
  void TearDown() override {
    socket.reset();
    ws_server.stop();
    NetworkFixture::TearDown();
  }
  // A socket to the test server, pumped until it is open.
  void openSocket(const std::vector<std::string>* protocols = nullptr) {
    socket = std::make_unique<WebSocket>();
    ASSERT_TRUE(socket->init(recorder, ws_server.url("/chat"), protocols));
    ASSERT_TRUE(pumpUntil([&] { return recorder.count("open") == 1; }));
    EXPECT_EQ(socket->getReadyState(), WebSocket::State::OPEN);
    // The server may see the handshake through after the client does.
    ASSERT_TRUE(ws_server.waitForConnections(++_opened));
  }

  WebSocketTestServer ws_server;
  Recorder recorder;
  std::unique_ptr<WebSocket> socket;

 private:
  size_t _opened = 0;
};

// Host, port and path come from the URL's parts; the port only from the
// authority, an IPv6 literal in brackets.
TEST(WebSocketUrl, Parts) {
  struct Case {
    std::string url, host;
    int port;
    std::string path;
    bool secure;
  } cases[] = {
      {"ws://example.com:8080/chat", "example.com", 8080, "/chat", false},
      {"wss://example.com/x", "example.com", 443, "/x", true},
      {"ws://example.com", "example.com", 80, "/", false},
      {"ws://example.com/a:99", "example.com", 80, "/a:99", false},
      {"ws://example.com/p?q=1:2", "example.com", 80, "/p?q=1:2", false},
      {"wss://[::1]:9000/p", "::1", 9000, "/p", true},
      {"ws://[::1]/p", "::1", 80, "/p", false},
  };
  for (const auto& c : cases) {
    const auto a = WebSocket::parseUrl(c.url);
    EXPECT_EQ(a.host, c.host) << c.url;
    EXPECT_EQ(a.port, c.port) << c.url;
    EXPECT_EQ(a.path, c.path) << c.url;
    EXPECT_EQ(a.secure, c.secure) << c.url;
  }
}

// The handshake offers "default-protocol" without a list, else the names
// joined by ", ".
TEST_F(WebSocketTest, HandshakeProtocols) {
  openSocket();
  socket->close();
  recorder = Recorder();
  const std::vector<std::string> names = {"chat", "superchat"};
  openSocket(&names);
  const auto hs = ws_server.handshakes();
  ASSERT_EQ(hs.size(), 2u);
  EXPECT_EQ(hs[0].path, "/chat");
  EXPECT_EQ(hs[0].headers.at("sec-websocket-protocol"), "default-protocol");
  EXPECT_EQ(hs[1].headers.at("sec-websocket-protocol"), "chat, superchat");
}

// Long messages go out in 2048-byte fragments, 2048 bytes as one frame; a
// send before the open is dropped; echoes come back whole, text with a
// zero byte after it, binary marked binary.
TEST_F(WebSocketTest, FragmentsAndEchoes) {
  socket = std::make_unique<WebSocket>();
  ASSERT_TRUE(socket->init(recorder, ws_server.url("/chat")));
  socket->send("too early");
  ASSERT_TRUE(pumpUntil([&] { return recorder.count("open") == 1; }));
  socket->send(std::string(5000, 't'));
  socket->send(std::string(2048, 'u'));
  const unsigned char bytes[] = {0, 1, 2, 255};
  socket->send(bytes, sizeof bytes);
  ASSERT_TRUE(ws_server.waitForFrames(5));
  ASSERT_TRUE(pumpUntil([&] { return recorder.count("message") == 3; }));
  const std::vector<Frame> expected = {{1, false, 2048}, {0, false, 2048}, {0, true, 904}, {1, true, 2048},
                                       {2, true, 4}};
  EXPECT_EQ(ws_server.frames(), expected);
  EXPECT_EQ(recorder.messages[0], std::string(5000, 't'));
  EXPECT_EQ(recorder.messages[1], std::string(2048, 'u'));
  EXPECT_EQ(recorder.messages[2], std::string("\0\1\2\xff", 4));
  EXPECT_EQ(recorder.binary, (std::vector<bool>{false, false, true}));
  EXPECT_EQ(recorder.terminated, (std::vector<bool>{true, true}));
}

// A message the server sends in three frames is delivered once, whole.
TEST_F(WebSocketTest, FragmentedMessageDeliveredOnce) {
  openSocket();
  ws_server.sendFrames({{1, "ab"}, {0, "cd"}, {0, "ef"}}, true);
  ASSERT_TRUE(pumpUntil([&] { return recorder.count("message") == 1; }));
  pumpFor(100);
  EXPECT_EQ(recorder.messages, (std::vector<std::string>{"abcdef"}));
}

// close() calls onClose once before it returns; a second close does nothing.
TEST_F(WebSocketTest, CloseIsSynchronousAndOnce) {
  openSocket();
  socket->close();
  EXPECT_EQ(recorder.count("close"), 1);
  EXPECT_EQ(socket->getReadyState(), WebSocket::State::CLOSED);
  socket->close();
  socket->send("after");
  pumpFor(100);
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"open", "close"}));
}

// A server that closes gives one onClose.
TEST_F(WebSocketTest, ServerCloseGivesOneClose) {
  openSocket();
  ws_server.closeAll();
  ASSERT_TRUE(pumpUntil([&] { return recorder.count("close") == 1; }));
  pumpFor(100);
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"open", "close"}));
  EXPECT_EQ(socket->getReadyState(), WebSocket::State::CLOSED);
}

// A refused port, a TLS server whose certificate is not trusted, a server
// that answers the upgrade with a wrong accept key and one that never
// answers it (the handshake time-out) give onError then onClose, and the
// socket is CLOSED from the close on.
TEST_F(WebSocketTest, FailedConnectionsReportErrorThenClose) {
  WebSocketTestServer tls;
  ASSERT_TRUE(tls.start(true));
  TcpPeer wrongKey, silent;
  ASSERT_TRUE(wrongKey.listening() && silent.listening());
  const auto local = [](int port) { return "ws://127.0.0.1:" + std::to_string(port) + "/"; };
  const auto savedTimeout = WebSocket::getHandshakeTimeout();
  struct Case {
    std::string url;
    TcpPeer* answering;  // accepts and sends a 101 with a wrong key
    WebSocket::ErrorCode error;
  } cases[] = {
      {local(TcpPeer::unusedPort()), nullptr, WebSocket::ErrorCode::CONNECTION_FAILURE},
      {tls.url("/"), nullptr, WebSocket::ErrorCode::CONNECTION_FAILURE},
      {local(wrongKey.port()), &wrongKey, WebSocket::ErrorCode::CONNECTION_FAILURE},
      {local(silent.port()), nullptr, WebSocket::ErrorCode::TIME_OUT},
  };
  for (const Case& c : cases) {
    Recorder r;
    r.expectedError = c.error;
    // Read by init; short only where the time-out is the point.
    const bool timesOut = c.error == WebSocket::ErrorCode::TIME_OUT;
    WebSocket::setHandshakeTimeout(timesOut ? std::chrono::milliseconds(300) : savedTimeout);
    WebSocket ws;
    ASSERT_TRUE(ws.init(r, c.url));
    if (c.answering) {
      ASSERT_TRUE(c.answering->accept());
      c.answering->send(
          "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
          "Sec-WebSocket-Accept: d3Jvbmcga2V5IGZvciB0aGlzIHNvY2tldA==\r\n\r\n");
    }
    ASSERT_TRUE(pumpUntil([&] { return r.count("close") == 1; })) << c.url;
    EXPECT_EQ(ws.getReadyState(), WebSocket::State::CLOSED) << c.url;
    pumpFor(100);
    EXPECT_EQ(r.events, (std::vector<std::string>{"error", "close"})) << c.url;
    EXPECT_EQ(ws.getReadyState(), WebSocket::State::CLOSED) << c.url;
  }
  WebSocket::setHandshakeTimeout(savedTimeout);
  EXPECT_TRUE(tls.handshakes().empty());
}

// With the engine's server trust anchored to the test certificate a wss
// peer is accepted and echoes, but not under a name its certificate does not
// hold; an anchor file that is missing rejects it before any handshake.
TEST_F(WebSocketTest, WssTrustFollowsTheServerTrustSetting) {
  WebSocketTestServer tls;
  ASSERT_TRUE(tls.start(true));
  const std::string der = dir.write("server.der", testCertificateDer());
  std::string byName = tls.url("/");
  byName.replace(byName.find("127.0.0.1"), 9, "localhost");
  const struct {
    std::string anchor;
    std::string url;
    std::vector<std::string> events;
  } cases[] = {
      {der, tls.url("/"), {"open", "message", "close"}},
      {dir.path() + "absent.der", tls.url("/"), {"error", "close"}},
      {der, byName, {"error", "close"}},  // the certificate names 127.0.0.1 only
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.anchor + " " + c.url);
    network::setServerTrustCertificate(c.anchor);
    Recorder r;
    WebSocket ws;
    ASSERT_TRUE(ws.init(r, c.url));
    ASSERT_TRUE(pumpUntil([&] { return r.count("open") == 1 || r.count("close") == 1; }));
    if (r.count("open")) {
      ws.send("over tls");
      ASSERT_TRUE(pumpUntil([&] { return r.count("message") == 1; }));
      EXPECT_EQ(r.messages, (std::vector<std::string>{"over tls"}));
      ws.close();
    }
    EXPECT_EQ(r.events, c.events);
  }
  network::setServerTrustCertificate("");
  EXPECT_EQ(tls.handshakes().size(), 1u);
}

// A received message above the limit closes the socket with an error.
TEST_F(WebSocketTest, MessageAboveLimitClosesWithError) {
  openSocket();
  socket->setMaxMessageSize(1000);
  socket->send(std::string(1000, 'a'));
  ASSERT_TRUE(pumpUntil([&] { return recorder.count("message") == 1; }));
  socket->send(std::string(1001, 'b'));
  ASSERT_TRUE(pumpUntil([&] { return recorder.count("close") == 1; }));
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"open", "message", "error", "close"}));
}

// Closing or destroying the socket in a callback ends that delivery pass.
TEST_F(WebSocketTest, CloseOrDestroyInCallbackEndsDelivery) {
  for (bool destroy : {false, true}) {
    SCOPED_TRACE(destroy);
    recorder = Recorder();
    openSocket();
    recorder.onMessageDo = [&](WebSocket* ws) {
      if (destroy)
        socket.reset();
      else
        ws->close();
    };
    ws_server.sendFrames({{1, "one"}, {1, "two"}}, false);
    // Both messages wait in the list before the next frame delivers them.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(pumpUntil([&] { return recorder.count("message") >= 1; }));
    pumpFor(100);
    EXPECT_EQ(recorder.messages, (std::vector<std::string>{"one"}));
    EXPECT_EQ(recorder.count("close"), 1);
    socket.reset();
  }
}

// A socket that is its own delegate, as a script's is: its destructor
// closes it, and each event runs what the test asks.
struct SelfSocket : WebSocket, WebSocket::Delegate {
  ~SelfSocket() override { close(); }
  void onOpen(WebSocket*) override { act(); }
  void onMessage(WebSocket*, const Data&) override {}
  void onClose(WebSocket*) override {
    ++closes;
    act();
  }
  void onError(WebSocket*, const ErrorCode&) override { act(); }
  void act() {
    ++events;
    if (onEvent) onEvent();  // may delete this socket
  }
  std::function<void()> onEvent;
  int events = 0;
  int closes = 0;
};

// Whatever the URL and protocols, a socket closed or destroyed before its
// worker runs, or from inside its own callbacks, ends quietly (ASan, TSan:
// the worker reads only what init finished, nothing after the socket).
TEST_F(WebSocketTest, OddSocketsClosedOrDestroyedAnyTime) {
  TestListener dropping, silent;
  ASSERT_TRUE(dropping.start([](int) {}));
  ASSERT_TRUE(silent.start([](int fd) {
    char buffer[256];
    while (::recv(fd, buffer, sizeof buffer, 0) > 0) {
    }
  }));
  const std::string local = "ws://127.0.0.1:";
  const std::vector<std::string> none, blank{""}, odd{"", ",", "a, b", "\r\n", std::string(3000, 'p')};
  const struct Case {
    std::string url;
    const std::vector<std::string>* protocols;
    bool answers;  // some event comes unasked
  } cases[] = {
      {"", nullptr, true},
      {"ws://", &none, true},
      {"wss://", &blank, true},
      {"ws://[", &odd, true},
      {"ws://[::1", nullptr, true},
      {local, &blank, true},
      {local + "-1/", &odd, true},
      {local + "99999999999/", nullptr, true},
      {local + std::to_string(TcpPeer::unusedPort()) + "/", &odd, true},
      {local + std::to_string(dropping.port()) + "/" + std::string(3000, 'x'), &odd, true},
      {local + std::to_string(silent.port()) + "/", &blank, false},
      {ws_server.url("/chat"), &none, true},
      {ws_server.url("/chat"), &odd, true},
      {"ws://" + std::string(300, 'h') + "." + std::string(300, 'h') + "/", nullptr, true},
  };
  enum Action { CloseNow, DestroyNow, CloseInCallbacks, DestroyInCallback };
  for (int round = 0; round < 20; ++round) {
    for (const Case& c : cases) {
      for (Action action : {CloseNow, DestroyNow, CloseInCallbacks, DestroyInCallback}) {
        if (round >= 2 && action >= CloseInCallbacks) continue;  // these wait for the worker's events
        SCOPED_TRACE(c.url.substr(0, 40) + " action " + std::to_string(action));
        auto socket = std::make_unique<SelfSocket>();
        SelfSocket* ws = socket.get();
        if (action == CloseInCallbacks) ws->onEvent = [ws] { ws->close(); };
        if (action == DestroyInCallback) ws->onEvent = [&socket] { socket.reset(); };
        socket->init(*socket, c.url, c.protocols);
        if (action == CloseNow) {
          socket->close();
          EXPECT_LE(socket->closes, 1);  // none when the worker failed first
        } else if (action == DestroyNow) {
          socket.reset();
        } else if (c.answers) {
          ASSERT_TRUE(pumpUntil([&] { return !socket || socket->events > 0; }));
        }
        for (int i = 0; i < 3; ++i) frame();
        if (action == CloseNow) {
          EXPECT_EQ(socket->events, socket->closes);  // its worker ended without a word
        }
        if (socket) socket->close();  // after an error: no close event
        if (socket) {
          EXPECT_LE(socket->closes, 1);
        }
      }
    }
  }
}

// Sockets set up at the same time each hold TLS state of their own: every
// one of a batch to a closed port frees it (the heap ends where it began),
// and every one of a batch to a trusted server opens.
TEST_F(WebSocketTest, OverlappingWssSetUpsFreeTheirTlsState) {
  if (&__sanitizer_get_current_allocated_bytes == nullptr) GTEST_SKIP() << "heap counting needs a sanitizer runtime";
  WebSocketTestServer tls;
  ASSERT_TRUE(tls.start(true));
  network::setServerTrustCertificate(dir.write("server.der", testCertificateDer()));
  const std::string closed = "wss://127.0.0.1:" + std::to_string(TcpPeer::unusedPort()) + "/";
  auto batch = [&](const std::string& url, const char* outcome) {
    std::vector<Recorder> recorders(16);
    std::vector<std::unique_ptr<WebSocket>> sockets;
    for (Recorder& r : recorders) {
      sockets.push_back(std::make_unique<WebSocket>());
      EXPECT_TRUE(sockets.back()->init(r, url));
    }
    EXPECT_TRUE(pumpUntil([&] {
      return std::all_of(recorders.begin(), recorders.end(), [](const Recorder& r) { return !r.events.empty(); });
    }));
    for (const Recorder& r : recorders) EXPECT_EQ(r.events.front(), outcome) << url;
  };
  batch(closed, "error");  // the first set-up's one-off state is made here
  const size_t before = __sanitizer_get_current_allocated_bytes();
  for (int round = 0; round < 3; ++round) batch(closed, "error");
  const size_t after = __sanitizer_get_current_allocated_bytes();
  EXPECT_LT(after, before + (64u << 10)) << "grew by " << after - before << " bytes";
  batch(tls.url("/"), "open");
  network::setServerTrustCertificate("");
}

// A socket that outlives the director (a script's, collected at exit)
// finds the scheduler gone and leaves it alone (ASan: no freed scheduler).
TEST_F(WebSocketTest, SocketOutlivesTheDirector) {
  openSocket();
  Director::getInstance()->end();
  Director::getInstance()->mainLoop();
  ASSERT_FALSE(Director::hasInstance());
  socket.reset();
  EXPECT_FALSE(Director::hasInstance());
}

}  // namespace
}  // namespace kite::test
