#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "game/classes/net/NetFixture.h"
#include "classes/net/BaseMessage.h"
#include "classes/net/SocketMsgService.h"

namespace kite::test {
namespace {

using Service = SocketMsgService;

// A reply payload the recording message handler reads: id, then a string.
std::string reply(short id, const std::string& text) {
  std::string p;
  p += static_cast<char>(id & 0xFF);
  p += static_cast<char>((id >> 8) & 0xFF);
  p += static_cast<char>(text.size() & 0xFF);
  p += static_cast<char>((text.size() >> 8) & 0xFF);
  return p + text;
}

// The frame getBaseMessage(id) + writeInt(value) puts on the wire.
std::string sentFrame(short id, int value) {
  std::string p;
  p += static_cast<char>(id & 0xFF);
  p += static_cast<char>((id >> 8) & 0xFF);
  for (int k = 0; k < 4; ++k) p += static_cast<char>((static_cast<unsigned>(value) >> (8 * k)) & 0xFF);
  return TcpPeer::frame(p);
}

BaseMessage* message(Service* s, short id, int value) {
  BaseMessage* m = s->getBaseMessage(id);
  m->writeInt(value);
  return m;
}

// A listener whose accept queue is full and never accepted: the kernel drops
// further SYNs, so a connect to it neither completes nor fails.
struct SilentListener {
  SilentListener() {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(peer.port()));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    for (int i = 0; i < 8; ++i) {
      const int f = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
      ::connect(f, reinterpret_cast<sockaddr*>(&a), sizeof(a));
      fillers.push_back(f);
    }
  }
  ~SilentListener() {
    for (int f : fillers) close(f);
  }
  int port() const { return peer.port(); }
  TcpPeer peer;
  std::vector<int> fillers;
};

// A name lookup that blocks until released (or 10 s have passed), on the
// lookup's own thread.
class BlockedLookup {
 public:
  Service::NameLookup hook() const {
    auto s = _state;
    return [s](const std::string&, std::string* result) {
      std::unique_lock<std::mutex> lock(s->mutex);
      s->started = true;
      s->changed.notify_all();
      s->changed.wait_for(lock, std::chrono::seconds(10), [&] { return s->released; });
      s->finished = true;
      s->changed.notify_all();
      *result = "127.0.0.1";
      return true;
    };
  }
  bool waitStarted() { return waitFor([this] { return _state->started; }); }
  bool finished() {
    std::lock_guard<std::mutex> lock(_state->mutex);
    return _state->finished;
  }
  // Lets the lookup end and waits until it has.
  ~BlockedLookup() {
    {
      std::lock_guard<std::mutex> lock(_state->mutex);
      _state->released = true;
      _state->changed.notify_all();
    }
    waitFor([this] { return _state->finished || !_state->started; });
  }

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable changed;
    bool started = false;
    bool released = false;
    bool finished = false;
  };
  template <class P>
  bool waitFor(P done) {
    std::unique_lock<std::mutex> lock(_state->mutex);
    return _state->changed.wait_for(lock, std::chrono::seconds(10), done);
  }
  std::shared_ptr<State> _state = std::make_shared<State>();
};

using SocketMsgServiceTest = NetTest;

// A send while idle asks for a relogin, stays queued and leaves on the first frame once connected.
TEST_F(SocketMsgServiceTest, SendWhileIdleWaitsForConnection) {
  service->sendMessage(message(service, 7, 42));
  EXPECT_EQ("relogin", events());
  EXPECT_EQ(1u, service->getSendQueueSize());
  frame();
  EXPECT_EQ("", events());

  TcpPeer peer;
  connect(peer);
  frame();
  EXPECT_EQ(0u, service->getSendQueueSize());
  EXPECT_EQ(sentFrame(7, 42), peer.receive(10));
  EXPECT_EQ("tips true", events());
}

// Two messages queued in one frame leave on two successive frames, in order.
TEST_F(SocketMsgServiceTest, OneMessageSentPerFrame) {
  TcpPeer peer;
  connect(peer);
  service->sendMessage(message(service, 1, 100));
  service->sendMessage(message(service, 2, 200));
  frame();
  EXPECT_EQ(1u, service->getSendQueueSize());
  frame();
  EXPECT_EQ(0u, service->getSendQueueSize());
  EXPECT_EQ(sentFrame(1, 100) + sentFrame(2, 200), peer.receive(20));
}

// A reply arriving one byte per frame is assembled (header over four frames, then payload) and dispatched once.
TEST_F(SocketMsgServiceTest, ReplyAssembledFromOneByteFragments) {
  TcpPeer peer;
  connect(peer);
  service->sendMessage(message(service, 3, 0));
  frame();
  ASSERT_EQ(sentFrame(3, 0), peer.receive(10));
  EXPECT_EQ("tips true", events());

  const std::string bytes = TcpPeer::frame(reply(9, "ok"));
  for (size_t i = 0; i < bytes.size(); ++i) {
    ASSERT_TRUE(peer.send(bytes.substr(i, 1)));
    frameWhenReadable();
    if (i + 1 < bytes.size()) {
      ASSERT_EQ("", events()) << "after byte " << i;
    }
  }
  EXPECT_EQ("msg 9 ok; tips false", events());
}

// Frames that arrive together are dispatched one per frame; an empty frame makes no message.
TEST_F(SocketMsgServiceTest, OneMessageDispatchedPerFrame) {
  TcpPeer peer;
  connect(peer);
  ASSERT_TRUE(peer.send(TcpPeer::frame(reply(1, "a")) + TcpPeer::frame("") + TcpPeer::frame(reply(2, "b")) +
                        TcpPeer::frame(reply(3, "c"))));
  frameWhenReadable();
  EXPECT_EQ("msg 1 a; tips false", events());
  frame();
  EXPECT_EQ("", events());  // the empty frame
  frame();
  EXPECT_EQ("msg 2 b; tips false", events());
  frame();
  EXPECT_EQ("msg 3 c; tips false", events());
  frame();
  EXPECT_EQ("", events());
}

// A refused connect is reported once, on the next frame, as net-broken 4.
TEST_F(SocketMsgServiceTest, RefusedConnectIsNetBroken) {
  service->connectServerIPAddr("127.0.0.1", TcpPeer::unusedPort(), false);
  waitConnectEnd();
  EXPECT_EQ(Service::ConnectFailed, service->getConnectState());
  EXPECT_EQ(-1, service->getSocketFd());
  frame();
  EXPECT_EQ("tips false; broken 4", events());
  EXPECT_EQ(Service::Idle, service->getConnectState());
  frame();
  EXPECT_EQ("", events());
}

// Failed connects leave no descriptor behind.
TEST_F(SocketMsgServiceTest, FailedConnectsCloseTheirSockets) {
  auto openDescriptors = [] {
    int n = 0;
    for (int fd = 0; fd < 4096; ++fd) n += fcntl(fd, F_GETFD) != -1;
    return n;
  };
  const int before = openDescriptors();
  for (int i = 0; i < 5; ++i) {
    service->connectServerIPAddr("127.0.0.1", TcpPeer::unusedPort(), false);
    waitConnectEnd();
    frame();
  }
  EXPECT_EQ(before, openDescriptors());
}

// Bad addresses, missing hosts and failed name lookups are failed connections, reported the same way.
TEST_F(SocketMsgServiceTest, FailedLookupIsNetBroken) {
  const struct {
    const char* what;
    std::function<void()> connect;
    const char* logged;
  } cases[] = {
      {"unknown name", [this] { service->connectServerDomain("nosuch.invalid", 80); }, "name lookup"},
      {"bad address", [this] { service->connectServerIPAddr("not-an-address", 80, false); }, "bad server address"},
      {"empty host", [this] { service->connectServerDomain("", 80); }, "without a host name"},
      {"no host", [this] { service->connectServerDomain(nullptr, 80); }, "without a host name"},
      {"no address", [this] { service->connectServerIPAddr(nullptr, 80, false); }, "bad server address"},
  };
  for (const auto& c : cases) {
    logs.clear();
    c.connect();
    waitConnectEnd();
    frame();
    EXPECT_EQ("tips false; broken 4", events()) << c.what;
    EXPECT_TRUE(logs.contains(c.logged)) << c.what;
  }
}

// A connect that never completes, or a name lookup that never answers, ends at the connect time-out as net-broken 4.
TEST_F(SocketMsgServiceTest, ConnectIsBounded) {
  SilentListener silent;
  service->setConnectTimeout(0.3f);
  service->connectServerIPAddr("127.0.0.1", silent.port(), false);
  waitConnectEnd();
  EXPECT_EQ(Service::ConnectFailed, service->getConnectState());
  frame();
  EXPECT_EQ("tips false; broken 4", events());
  EXPECT_TRUE(logs.contains("timed out"));

  BlockedLookup lookup;
  Service::setNameLookup(lookup.hook());
  logs.clear();
  service->connectServerDomain("slow.test", silent.port());
  waitConnectEnd();
  EXPECT_EQ(Service::ConnectFailed, service->getConnectState());
  frame();
  EXPECT_EQ("tips false; broken 4", events());
  EXPECT_TRUE(logs.contains("name lookup of \"slow.test\" failed: timed out"));
}

// Ending the service does not wait for a name lookup still in progress; nobody reads its answer.
TEST_F(SocketMsgServiceTest, DestroyDoesNotWaitForALookup) {
  BlockedLookup lookup;
  Service::setNameLookup(lookup.hook());
  service->connectServerDomain("slow.test", 80);
  ASSERT_TRUE(lookup.waitStarted());
  Service::destroyInstance();
  service = nullptr;
  EXPECT_FALSE(lookup.finished());
}

// Regular sends to a server that has stopped answering do not hide it: the wait runs from the oldest unanswered send.
TEST_F(SocketMsgServiceTest, KeepAlivesDoNotHideADeadServer) {
  TcpPeer peer;
  connect(peer);
  std::vector<int> brokenAt;
  for (int f = 0; f < 60; ++f) {  // 30 s, a send every 5 s
    if (f % 10 == 0) service->sendMessage(message(service, 11, f));
    frame(0.5f);
    if (events().find("broken 5") != std::string::npos) brokenAt.push_back(f);
  }
  // 8.5 s after the sends at 0, 10 and 20 s; those at 5, 15 and 25 s find a wait running.
  EXPECT_EQ((std::vector<int>{16, 36, 56}), brokenAt);
}

// Messages carried from a broken connection into the next are waited for in the new session.
TEST_F(SocketMsgServiceTest, CarriedMessagesAreWaitedFor) {
  TcpPeer first;
  connect(first);
  for (int i = 1; i <= 3; ++i) service->sendMessage(message(service, 20, i));
  first.closeClient();
  frameWhenReadable();
  EXPECT_EQ("tips true; tips false; broken 4", events());
  ASSERT_EQ(2u, service->getSendQueueSize());

  service->setReplyTimeout(1.0f);
  TcpPeer silent;
  connect(silent);
  for (int f = 0; f < 8; ++f) frame(0.25f);
  EXPECT_EQ(sentFrame(20, 2) + sentFrame(20, 3), silent.receive(20));
  EXPECT_EQ("tips true; tips false; broken 5", events());
}

// Disconnecting from a server that has stopped reading returns at once; the kernel finishes the close.
TEST_F(SocketMsgServiceTest, DisconnectDoesNotWaitForAStalledPeer) {
  TcpPeer peer(4096);
  connect(peer);
  const std::string text(30000, 's');
  for (int i = 0; i < 12; ++i) {
    BaseMessage* m = service->getBaseMessage(i);
    m->writeString(text.c_str());
    service->sendMessage(m);
  }
  for (int i = 0; i < 30; ++i) frame();
  ASSERT_GT(service->getSendQueueSize(), 0u);  // the socket's buffers are full
  const auto start = std::chrono::steady_clock::now();
  service->disconnectServer();
  // Lingering on the unsent bytes took 5 s.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  EXPECT_EQ(Service::Idle, service->getConnectState());
}

// The name is looked up on the connect thread and its dotted form kept.
TEST_F(SocketMsgServiceTest, ConnectsByName) {
  TcpPeer peer;
  service->connectServerDomain("localhost", peer.port());
  ASSERT_TRUE(peer.accept());
  waitConnectEnd();
  ASSERT_EQ(Service::Connected, service->getConnectState());
  EXPECT_EQ("127.0.0.1", service->getServerAddress());
  EXPECT_EQ(peer.port(), service->getServerPort());
}

// No reply: tips on at the first frame after the send, net-broken 5 once more than 8 s (summed dt) have passed.
TEST_F(SocketMsgServiceTest, NoReplyWithinEightSeconds) {
  TcpPeer peer;
  connect(peer);
  service->sendMessage(message(service, 4, 0));
  frame(0.5f);
  EXPECT_EQ("tips true", events());
  for (int i = 2; i <= 16; ++i) frame(0.5f);  // 8.0 s: not yet more than 8
  EXPECT_EQ("", events());
  frame(0.5f);
  EXPECT_EQ("tips false; broken 5", events());
  EXPECT_EQ(Service::Connected, service->getConnectState());
  for (int i = 0; i < 40; ++i) frame(0.5f);
  EXPECT_EQ("", events());

  // A new send starts a new wait.
  service->sendMessage(message(service, 5, 0));
  frame(0.5f);
  EXPECT_EQ("tips true", events());
}

// Frame lengths of 32768 or more (negative as signed) break the connection; 32767 is read.
TEST_F(SocketMsgServiceTest, OversizedFrameLengthIsBrokenConnection) {
  for (uint32_t length : {32768u, 0x80000000u, 0xFFFFFFFFu}) {
    TcpPeer peer;
    connect(peer);
    ASSERT_TRUE(peer.send(TcpPeer::le32(length) + "rest"));
    frameWhenReadable();
    EXPECT_EQ("tips false; broken 4", events()) << length;
    EXPECT_EQ(Service::Idle, service->getConnectState()) << length;
    EXPECT_EQ(-1, service->getSocketFd()) << length;
    EXPECT_TRUE(logs.contains("refused")) << length;
  }

  TcpPeer peer;
  connect(peer);
  const std::string payload = reply(6, std::string(32763, 'q'));
  ASSERT_EQ(32767u, payload.size());
  std::thread sender([&] { peer.send(TcpPeer::frame(payload)); });
  std::string got;
  for (int i = 0; i < 10000 && got.empty(); ++i) {
    frameWhenReadable();
    got = events();
  }
  sender.join();
  EXPECT_EQ("msg 6 " + std::string(32763, 'q') + "; tips false", got);
}

// The server closing the connection is a broken connection at once, not a silent wait.
TEST_F(SocketMsgServiceTest, EndOfStreamIsBrokenConnection) {
  TcpPeer peer;
  connect(peer);
  service->sendMessage(message(service, 8, 0));
  frame();
  ASSERT_EQ(sentFrame(8, 0), peer.receive(10));
  peer.closeClient();
  frameWhenReadable();
  EXPECT_EQ("tips true; tips false; broken 4", events());
  EXPECT_EQ(Service::Idle, service->getConnectState());
  EXPECT_EQ(-1, service->getSocketFd());
}

// A partial send keeps the unsent tail and sends it next: the peer reads every frame intact, in order.
TEST_F(SocketMsgServiceTest, PartialSendKeepsTail) {
  TcpPeer peer(4096);
  connect(peer);
  std::string expected;
  for (int i = 0; i < 12; ++i) {
    BaseMessage* m = service->getBaseMessage(i);
    const std::string text(30000, static_cast<char>('a' + i));
    m->writeString(text.c_str());
    expected += TcpPeer::frame(std::string(m->getSendMsgData() + 4, m->getSendMsgDataSize() - 4));
    service->sendMessage(m);
  }
  // The peer does not read yet: the socket buffers fill and sends come out short.
  for (int i = 0; i < 30; ++i) frame();
  EXPECT_GT(service->getSendQueueSize(), 0u);
  std::string got;
  std::thread reader([&] { got = peer.receive(expected.size()); });
  for (int i = 0; i < 100000 && service->getSendQueueSize() > 0; ++i) {
    TcpPeer::waitWritable(service->getSocketFd());
    frame();
  }
  reader.join();
  EXPECT_EQ(0u, service->getSendQueueSize());
  ASSERT_EQ(expected.size(), got.size());
  EXPECT_TRUE(expected == got);
}

// The send queue keeps only each frame's bytes and is bounded: to a server
// that stops reading, 6,000 sends never queue more than the limit; the one
// past it breaks the connection once (one log line, net-broken 4) and empties
// the queue.
TEST_F(SocketMsgServiceTest, SendQueueIsBounded) {
  const std::string text(1000, 'q');
  auto send = [&](int i) {
    BaseMessage* m = service->getBaseMessage(i);
    m->writeString(text.c_str());
    service->sendMessage(m);
  };
  // While idle a frame waits in the queue as its own bytes.
  for (int i = 0; i < 3; ++i) send(i);
  const size_t frameSize = 4u + 2u + 2u + text.size();
  EXPECT_EQ(3 * frameSize, service->getSendQueueBytes());
  service->connectServerIPAddr("127.0.0.1", TcpPeer::unusedPort(), true);
  EXPECT_EQ(0u, service->getSendQueueBytes());
  waitConnectEnd();
  frame();
  events();
  logs.clear();
  auto logged = [&] {
    return std::count_if(logs.lines().begin(), logs.lines().end(),
                         [](const std::string& l) { return l.find("send queue") != std::string::npos; });
  };

  for (const size_t limit : {size_t{0}, size_t{256} << 10}) {
    SCOPED_TRACE(limit);
    if (limit) service->setSendQueueLimit(limit);
    const size_t bound = service->getSendQueueLimit();
    EXPECT_EQ(bound, limit ? limit : Service::KT_DEFAULT_SEND_QUEUE_LIMIT);
    TcpPeer stalled(4096);
    connect(stalled);
    service->setReplyTimeout(1e6f);
    size_t most = 0;
    int sends = 0;
    for (; sends < 6000 && service->getConnectState() == Service::Connected; ++sends) {
      send(sends);
      most = std::max(most, service->getSendQueueBytes());
      frame();
    }
    EXPECT_LE(most, bound);
    EXPECT_GT(most, bound - frameSize - 1);
    EXPECT_LT(sends, 6000);
    EXPECT_EQ(Service::Idle, service->getConnectState());
    EXPECT_EQ(0u, service->getSendQueueSize());
    EXPECT_EQ(0u, service->getSendQueueBytes());
    const std::string seen = events();
    EXPECT_EQ(seen.find("broken 4"), seen.rfind("broken 4")) << seen;
    EXPECT_NE(seen.find("broken 4"), std::string::npos) << seen;
    EXPECT_EQ(std::string::npos, seen.find("broken 5")) << seen;
    EXPECT_EQ(1, logged());
    logs.clear();
  }
}

// clearQueues true drops the queued messages; false keeps them for the new connection.
TEST_F(SocketMsgServiceTest, ConnectClearsQueuesOnRequest) {
  service->sendMessage(message(service, 1, 1));
  service->sendMessage(message(service, 2, 2));
  TcpPeer keep;
  connect(keep);
  EXPECT_EQ(2u, service->getSendQueueSize());
  frame();
  frame();
  EXPECT_EQ(sentFrame(1, 1) + sentFrame(2, 2), keep.receive(20));

  service->disconnectServer();
  service->sendMessage(message(service, 3, 3));
  TcpPeer fresh;
  service->connectServerIPAddr("127.0.0.1", fresh.port(), true);
  EXPECT_EQ(0u, service->getSendQueueSize());
  ASSERT_TRUE(fresh.accept());
  waitConnectEnd();
}

// A message already queued is not queued twice.
TEST_F(SocketMsgServiceTest, SameMessageQueuedOnce) {
  BaseMessage* m = message(service, 1, 1);
  service->sendMessage(m);
  service->sendMessage(m);
  service->sendMessage(nullptr);
  EXPECT_EQ(1u, service->getSendQueueSize());
  EXPECT_TRUE(logs.contains("already queued"));
  EXPECT_EQ("relogin", events());
}

// disconnectServer with no connection still ends Idle and switches the tips off.
TEST_F(SocketMsgServiceTest, DisconnectWithoutConnection) {
  service->disconnectServer();
  EXPECT_EQ(Service::Idle, service->getConnectState());
  EXPECT_EQ("tips false", events());
}

// Disconnecting closes the descriptor: the peer sees end of stream.
TEST_F(SocketMsgServiceTest, DisconnectClosesDescriptor) {
  TcpPeer peer;
  connect(peer);
  const int fd = service->getSocketFd();
  service->disconnectServer();
  EXPECT_EQ(-1, service->getSocketFd());
  EXPECT_EQ("", peer.receive(1));
  EXPECT_EQ(-1, fcntl(fd, F_GETFD));
}

// One connect at a time: a request while the connect thread runs is refused; disconnecting cancels it.
TEST_F(SocketMsgServiceTest, OneConnectAtATime) {
  SilentListener busy;
  service->connectServerIPAddr("127.0.0.1", busy.port(), false);
  EXPECT_EQ(Service::Connecting, service->getConnectState());
  TcpPeer other;
  service->connectServerIPAddr("127.0.0.1", other.port(), false);
  EXPECT_TRUE(logs.contains("already running"));
  EXPECT_EQ(busy.port(), service->getServerPort());
  EXPECT_EQ(Service::Connecting, service->getConnectState());

  service->disconnectServer();
  EXPECT_EQ(Service::Idle, service->getConnectState());
  frame();
  EXPECT_EQ("tips false", events());
}

}  // namespace
}  // namespace kite::test
