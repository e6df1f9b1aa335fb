/*
 * Keeps one nonblocking TCP connection. beginConnect starts a worker thread that optionally
 * resolves the name, connects within one deadline and hands the descriptor back under
 * _connectMutex, tagged with a generation number; disconnectServer or a newer connect raises the
 * generation, so a stale result is closed. Each frame, update on the main thread reports a failed
 * connect, times the reply wait, sends part of the head queued frame, reads one length-prefixed
 * frame in two phases and gives one received message to the Lua handler. Sent frames are copies in
 * the send queue; received payloads become BaseMessage objects held by the receive queue until
 * handled.
 */
#include "classes/net/SocketMsgService.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <new>

#include "app/Director.h"
#include "classes/LuaTools.h"
#include "classes/net/BaseMessage.h"
#include "foundation/KeepAlive.h"
#include "foundation/Log.h"
#include "foundation/Scheduler.h"

namespace {

// Created by getInstance and cleared by destroyInstance before that releases it.
SocketMsgService* s_instance = nullptr;

// Requested size of the kernel's send and receive buffers for a new connection.
constexpr int KT_SOCKET_BUFFER_SIZE = 32768;
// The longest single wait in connect or lookup, so a cancel or the deadline is noticed within
// about this long.
constexpr int KT_CONNECT_POLL_MS = 100;

// These errno values mean retry on a later frame rather than a broken connection.
bool wouldBlock(int err) { return err == EAGAIN || err == EWOULDBLOCK || err == EINTR || err == ENOBUFS; }

void setOption(int fd, int level, int name, const void* value, socklen_t size, const char* what) {
  if (setsockopt(fd, level, name, value, size) != 0) kite::log("SocketMsgService: %s: %s", what, std::strerror(errno));
}

using Clock = std::chrono::steady_clock;

Clock::time_point deadlineAfter(float seconds) {
  // The negated test also catches NaN; a zero, negative or NaN time-out gives a deadline of now,
  // and the one-day cap keeps the conversion from overflowing.
  if (!(seconds > 0.0f)) seconds = 0.0f;  // NaN too
  return Clock::now() + std::chrono::duration_cast<Clock::duration>(
                            std::chrono::duration<double>(std::min(seconds, 86400.0f)));
}

// Milliseconds for the next wait slice before deadline; -1 once it has passed.
int sliceUntil(Clock::time_point deadline) {
  // Example: 250 ms left gives a slice of 100, 40 ms left gives 40, and nothing left gives -1.
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  if (left <= 0) return -1;
  return static_cast<int>(std::min<long long>(left, KT_CONNECT_POLL_MS));
}

// Connects fd to address, waiting in short slices so that cancelled ends the
// wait; ETIMEDOUT once deadline has passed.
bool connectWithin(int fd, const sockaddr_in& address, const std::atomic<bool>& cancelled,
                   Clock::time_point deadline) {
  // The socket is nonblocking, so connect normally reports EINPROGRESS and the wait below finishes
  // it.
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0) return true;
  if (errno != EINPROGRESS && errno != EINTR) return false;
  for (;;) {
    if (cancelled.load(std::memory_order_acquire)) {
      errno = ECANCELED;
      return false;
    }
    const int slice = sliceUntil(deadline);
    if (slice < 0) {
      errno = ETIMEDOUT;
      return false;
    }
    pollfd p{fd, POLLOUT, 0};
    const int ready = poll(&p, 1, slice);
    // A poll timeout or EINTR loops back to recheck cancellation and the deadline.
    if (ready < 0 && errno != EINTR) return false;
    if (ready <= 0) continue;
    int err = 0;
    socklen_t len = sizeof(err);
    // Writability only says the attempt ended; SO_ERROR tells whether it succeeded, and it is
    // copied into errno so the caller's log shows the reason.
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) return false;
    errno = err;
    return err == 0;
  }
}

bool systemLookup(const std::string& host, std::string* result) {
  addrinfo hints{};
  // IPv4 only, so the text produced is one that inet_pton in connectWorker accepts.
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const int rc = getaddrinfo(host.c_str(), nullptr, &hints, &found);
  if (rc != 0 || !found) {
    *result = rc != 0 ? gai_strerror(rc) : "no address";
    if (found) freeaddrinfo(found);
    return false;
  }
  char text[INET_ADDRSTRLEN] = {};
  // Only the first address returned is used.
  inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr, text, sizeof(text));
  freeaddrinfo(found);
  *result = text;
  return true;
}

SocketMsgService::NameLookup& nameLookup() {
  // Built on first use and shared by setNameLookup and beginConnect.
  static SocketMsgService::NameLookup lookup;
  return lookup;
}

// What a lookup thread hands back; shared, so the thread may outlive the wait.
struct LookupAnswer {
  std::mutex mutex;
  std::condition_variable done;
  bool finished = false;
  bool ok = false;
  std::string result;
};

// Runs lookup on a thread nobody joins and waits for its answer until
// deadline or cancelled: a lookup still running then finishes on its own.
bool lookupWithin(const SocketMsgService::NameLookup& lookup, const std::string& host, std::string* result,
                  const std::atomic<bool>& cancelled, Clock::time_point deadline) {
  // Shared ownership keeps the answer alive for a thread that finishes after this function has
  // given up.
  auto answer = std::make_shared<LookupAnswer>();
  // lookup and host are captured by value because the detached thread may outlive the caller's
  // copies.
  std::thread([answer, lookup, host] {
    std::string text;
    const bool ok = lookup(host, &text);
    std::lock_guard<std::mutex> lock(answer->mutex);
    answer->ok = ok;
    answer->result = std::move(text);
    answer->finished = true;
    answer->done.notify_all();
  }).detach();
  std::unique_lock<std::mutex> lock(answer->mutex);
  // Looping on finished covers spurious wake-ups; each slice rechecks cancellation and the
  // deadline.
  while (!answer->finished) {
    if (cancelled.load(std::memory_order_acquire)) {
      *result = "cancelled";
      return false;
    }
    const int slice = sliceUntil(deadline);
    if (slice < 0) {
      *result = "timed out";
      return false;
    }
    answer->done.wait_for(lock, std::chrono::milliseconds(slice));
  }
  *result = answer->result;
  return answer->ok;
}

}  // namespace

SocketMsgService* SocketMsgService::getInstance() {
  if (!s_instance) {
    // Allocation or init failure leaves the instance null, so the next call tries again.
    s_instance = new (std::nothrow) SocketMsgService();
    if (s_instance && !s_instance->init()) {
      delete s_instance;
      s_instance = nullptr;
    }
  }
  return s_instance;
}

void SocketMsgService::destroyInstance() {
  if (!s_instance) return;
  SocketMsgService* service = s_instance;
  s_instance = nullptr;
  service->disconnectServer();
  // The scheduler is only reached while the Director still exists.
  if (kite::Director::hasInstance()) kite::Director::getInstance()->getScheduler()->unscheduleUpdate(service);
  service->release();  // an update in progress keeps its own reference
}

SocketMsgService::~SocketMsgService() {
  {
    // Cancelling and bumping the generation before the join makes the worker leave its waits and
    // close its descriptor instead of publishing it into this object.
    std::lock_guard<std::mutex> lock(_connectMutex);
    ++_connectGeneration;
    _connectCancelled.store(true, std::memory_order_release);
  }
  if (_connectThread.joinable()) _connectThread.join();
  closeSocket();
  clearQueues();
  delete[] _receiveBuffer;
}

bool SocketMsgService::init() {
  clearQueues();
  // The buffer survives repeated init calls and is freed only in the destructor.
  if (!_receiveBuffer) _receiveBuffer = new (std::nothrow) unsigned char[BaseMessage::KT_MESSAGE_BUFFER_SIZE];
  if (!_receiveBuffer) return false;
  _receivedCount = 0;
  _inPayload = false;
  _awaitingReply = false;
  _tipsShown = false;
  // From here update runs every frame.
  kite::Director::getInstance()->getScheduler()->scheduleUpdate(this, 0, false);
  return true;
}

void SocketMsgService::setNameLookup(NameLookup lookup) { nameLookup() = std::move(lookup); }

// A missing host or address fails on the connect thread like any other.
void SocketMsgService::connectServerDomain(const char* host, int port) { beginConnect(host ? host : "", true, port); }

void SocketMsgService::connectServerIPAddr(const char* address, int port, bool clear) {
  if (!address) address = "";
  // Checked here as well so that clear does not empty the queues for a request that will be
  // refused.
  if (_connectRunning.load(std::memory_order_acquire)) {
    kite::log("SocketMsgService: a connect is already running; request for %s:%d refused", address, port);
    return;
  }
  if (clear) clearQueues();
  beginConnect(address, false, port);
}

bool SocketMsgService::beginConnect(const std::string& host, bool lookup, int port) {
  if (_connectRunning.load(std::memory_order_acquire)) {
    kite::log("SocketMsgService: a connect is already running; request for %s:%d refused", host.c_str(), port);
    return false;
  }
  // A finished thread must be joined before the std::thread is assigned again; assigning over a
  // joinable thread terminates the program.
  if (_connectThread.joinable()) _connectThread.join();
  unsigned generation = 0;
  {
    std::lock_guard<std::mutex> lock(_connectMutex);
    // The worker carries this value and its result is applied only if it still matches.
    generation = ++_connectGeneration;
    _connectCancelled.store(false, std::memory_order_release);
  }
  closeSocket();  // a connection still open is replaced, never leaked
  _receivedCount = 0;
  _frameLength = 0;
  _inPayload = false;
  _sentCount = 0;
  // For a name the address is recorded only once resolved, by the worker.
  if (!lookup) _serverAddress = host;
  _serverPort = port;
  _connectRunning.store(true, std::memory_order_release);
  _connectState.store(Connecting, std::memory_order_release);
  NameLookup resolve;
  // A lookup given to setNameLookup is used; otherwise the system resolver.
  if (lookup) resolve = nameLookup() ? nameLookup() : NameLookup(&systemLookup);
  _connectThread =
      std::thread(&SocketMsgService::connectWorker, this, host, std::move(resolve), port, generation, _connectTimeout);
  return true;
}

void SocketMsgService::connectWorker(std::string host, NameLookup lookup, int port, unsigned generation,
                                     float timeout) {
  // One deadline covers the name lookup and the connect together.
  const Clock::time_point deadline = deadlineAfter(timeout);
  std::string address = host;
  bool ok = true;
  if (lookup) {
    std::string result;
    if (host.empty()) {
      kite::log("SocketMsgService: connectServerDomain without a host name");
      ok = false;
    } else if (!lookupWithin(lookup, host, &result, _connectCancelled, deadline)) {
      kite::log("SocketMsgService: name lookup of \"%s\" failed: %s", host.c_str(), result.c_str());
      ok = false;
    } else {
      address = result;
    }
  }

  sockaddr_in target{};
  target.sin_family = AF_INET;
  target.sin_port = htons(static_cast<uint16_t>(port));
  // A port outside 0..65535 and any text that is not a dotted IPv4 address fail here, a host name
  // passed to connectServerIPAddr included.
  if (ok && (port < 0 || port > 65535 || inet_pton(AF_INET, address.c_str(), &target.sin_addr) != 1)) {
    kite::log("SocketMsgService: bad server address %s:%d", address.c_str(), port);
    ok = false;
  }

  int fd = -1;
  if (ok) {
    // Nonblocking so that connectWithin can time-slice and sendHead and receive never stall the
    // main thread.
    fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
      kite::log("SocketMsgService: socket: %s", std::strerror(errno));
      ok = false;
    }
  }
  if (ok && !connectWithin(fd, target, _connectCancelled, deadline)) {
    kite::log("SocketMsgService: connect to %s:%d failed: %s (time-out %g s)", address.c_str(), port,
              std::strerror(errno), static_cast<double>(timeout));
    ok = false;
  }
  if (ok) {
    const int on = 1;
    const int size = KT_SOCKET_BUFFER_SIZE;
    setOption(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof(on), "SO_KEEPALIVE");
    setOption(fd, SOL_SOCKET, SO_SNDBUF, &size, sizeof(size), "SO_SNDBUF");
    setOption(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof(size), "SO_RCVBUF");
  } else if (fd >= 0) {
    close(fd);
    fd = -1;
  }

  // The generation check and the publication happen under the lock that disconnectServer and the
  // destructor take to bump the generation, so a result is either published or dropped, never
  // both.
  std::lock_guard<std::mutex> lock(_connectMutex);
  if (generation != _connectGeneration) {
    if (fd >= 0) close(fd);  // disconnected or replaced meanwhile
  } else if (ok) {
    _socketFd = fd;
    _serverAddress = address;
    _connectState.store(Connected, std::memory_order_release);
  } else {
    _connectState.store(ConnectFailed, std::memory_order_release);
  }
  // Cleared last, so beginConnect cannot start a new thread before this result is settled.
  _connectRunning.store(false, std::memory_order_release);
}

void SocketMsgService::closeSocket() {
  if (_socketFd >= 0) {
    // Without linger the close returns at once and the kernel sends what is
    // still buffered; with it the main thread would wait for a peer that
    // stopped reading.
    const linger off{0, 0};
    setOption(_socketFd, SOL_SOCKET, SO_LINGER, &off, sizeof(off), "SO_LINGER");
    shutdown(_socketFd, SHUT_RDWR);
    close(_socketFd);
    _socketFd = -1;
  }
}

void SocketMsgService::clearQueues() {
  // The receive queue owns one reference per message; the send queue holds only copies, so
  // clearing it is enough.
  for (BaseMessage* m : _receiveQueue) m->release();
  _sendQueue.clear();
  _sendQueueBytes = 0;
  _receiveQueue.clear();
  _sentCount = 0;
}

void SocketMsgService::disconnectServer() {
  {
    std::lock_guard<std::mutex> lock(_connectMutex);
    ++_connectGeneration;  // a connect thread still running drops its result
    _connectCancelled.store(true, std::memory_order_release);
  }
  closeSocket();
  _receivedCount = 0;
  _frameLength = 0;
  _inPayload = false;
  _sentCount = 0;
  // Idle rather than ConnectFailed, so update reports no failure after a deliberate disconnect.
  _connectState.store(Idle, std::memory_order_release);
  _awaitingReply = false;
  tips(false);
}

BaseMessage* SocketMsgService::getBaseMessage(int msgId) {
  BaseMessage* message = BaseMessage::createSendMessage();
  if (!message) return nullptr;
  // The id becomes the first payload field, cut to 16 bits: 0x12345 is written as 0x2345.
  message->writeShort(static_cast<short>(msgId & 0xFFFF));
  message->autorelease();
  return message;
}

void SocketMsgService::sendMessage(BaseMessage* message) {
  if (!message) {
    kite::log("SocketMsgService: sendMessage without a message");
    return;
  }
  // Matched through weak references, so a message that has been freed matches no entry.
  auto queued = [this, message] {
    return std::any_of(_sendQueue.begin(), _sendQueue.end(),
                       [message](const QueuedFrame& f) { return f.origin.get() == message; });
  };
  if (queued()) {
    kite::log("SocketMsgService: message already queued; second send refused");
    return;
  }
  if (message->hasRefusedWrite()) {
    kite::log("SocketMsgService: a message with a refused field is not sent");
    return;
  }
  // The reply wait starts at the call even if the frame reaches the wire later.
  awaitReply();
  kite::KeepAlive hold(message);  // through the relogin handler
  // When idle, the relogin handler may connect and may send this very message, hence the second
  // queue check.
  if (getConnectState() == Idle) LuaTools::execute(_reloginHandler);
  if (queued()) return;  // the handler sent it itself
  const char* data = message->getSendMsgData();
  const size_t size = static_cast<size_t>(message->getSendMsgDataSize());
  // An empty queue accepts a frame of any size; for example, with the 4 MiB limit, 4,190,000
  // queued bytes plus a 10,000-byte frame go over it.
  if (!_sendQueue.empty() && _sendQueueBytes + size > _sendQueueLimit) {
    // The server takes nothing in: what waits is dropped and the connection
    // reported broken, once for the whole queue.
    kite::log("SocketMsgService: send queue to %s:%d full (%zu bytes in %zu frames, limit %zu); queue dropped",
              _serverAddress.c_str(), _serverPort, _sendQueueBytes, _sendQueue.size(), _sendQueueLimit);
    _sendQueue.clear();
    _sendQueueBytes = 0;
    _sentCount = 0;
    disconnectServer();
    LuaTools::execute(_netBrokenHandler, KT_NET_BROKEN_CONNECTION);
    return;
  }
  // The bytes are copied, so later writes to the message or its release do not touch the queued
  // frame.
  _sendQueue.push_back(QueuedFrame{std::string(data, size), message});
  _sendQueueBytes += size;
}

void SocketMsgService::awaitReply() {
  if (_awaitingReply) return;  // the wait runs from the oldest send still unanswered
  _awaitingReply = true;
  _waitedTime = 0.0f;
  _tipsShown = false;
}

void SocketMsgService::tips(bool shown) { LuaTools::execute(_msgTipsHandler, shown); }

void SocketMsgService::brokenConnection(const char* why) {
  kite::log("SocketMsgService: connection to %s:%d broken: %s", _serverAddress.c_str(), _serverPort, why);
  disconnectServer();
  LuaTools::execute(_netBrokenHandler, KT_NET_BROKEN_CONNECTION);
}

void SocketMsgService::update(float dt) {
  kite::KeepAlive hold(this);  // a handler may destroy the service
  auto connected = [this] { return getConnectState() == Connected && _socketFd >= 0; };

  // Reported once: the state goes to Idle first, and the finished worker is joined.
  if (getConnectState() == ConnectFailed) {
    _connectState.store(Idle, std::memory_order_release);
    if (_connectThread.joinable() && !_connectRunning.load(std::memory_order_acquire)) _connectThread.join();
    tips(false);
    LuaTools::execute(_netBrokenHandler, KT_NET_BROKEN_CONNECTION);
    return;
  }
  if (!connected()) return;

  if (_awaitingReply) {
    _waitedTime += dt;
    if (!_tipsShown) {
      _tipsShown = true;
      tips(true);
    }
    // Reported once because the flag is cleared; the connection itself stays open.
    if (_awaitingReply && _waitedTime > _replyTimeout) {
      _awaitingReply = false;
      tips(false);
      LuaTools::execute(_netBrokenHandler, KT_NET_BROKEN_NO_REPLY);
    }
    // A handler called above may have disconnected.
    if (!connected()) return;
  }

  // Each returns false after breaking the connection, which ends this update.
  if (!sendHead()) return;
  if (!receive()) return;

  // One message per frame; handling it ends the reply wait and hides the tips.
  if (!_receiveQueue.empty()) {
    BaseMessage* message = _receiveQueue.front();
    _receiveQueue.pop_front();
    LuaTools::handlerMsg(message);
    message->release();
    _awaitingReply = false;
    tips(false);
  }
}

bool SocketMsgService::sendHead() {
  if (_sendQueue.empty()) return true;
  const std::string& frame = _sendQueue.front().bytes;
  const int size = static_cast<int>(frame.size());
  // A partial send resumes from _sentCount; MSG_NOSIGNAL turns a closed peer into an error return
  // instead of a SIGPIPE.
  const ssize_t n = ::send(_socketFd, frame.data() + _sentCount, static_cast<size_t>(size - _sentCount), MSG_NOSIGNAL);
  if (n < 0) {
    if (wouldBlock(errno)) return true;
    brokenConnection(std::strerror(errno));
    return false;
  }
  // A frame carried over from an earlier connection starts this one's wait.
  if (n > 0 && _sentCount == 0) awaitReply();
  _sentCount += static_cast<int>(n);
  // Example: for a 100-byte frame, 60 bytes sent leaves _sentCount at 60; 40 more complete it and
  // it is popped.
  if (_sentCount >= size) {
    _sendQueueBytes -= frame.size();
    _sendQueue.pop_front();
    _sentCount = 0;
  }
  return true;
}

bool SocketMsgService::receive() {
  // One receive call per phase: header, then (in the same frame) payload.
  auto take = [this](int wanted, bool* broken) -> bool {
    // Asking for at most wanted bytes keeps the read from running into the next frame.
    const ssize_t n = ::recv(_socketFd, _receiveBuffer + _receivedCount, static_cast<size_t>(wanted), 0);
    if (n > 0) {
      _receivedCount += static_cast<int>(n);
      return true;
    }
    // A zero-byte read means the server closed the connection.
    if (n == 0) {
      brokenConnection("closed by the server");
      *broken = true;
    } else if (!wouldBlock(errno)) {
      brokenConnection(std::strerror(errno));
      *broken = true;
    }
    return false;
  };
  bool broken = false;
  if (!_inPayload) {
    // Would-block returns true, so update goes on; only a break returns false.
    if (!take(BaseMessage::KT_MESSAGE_PREFIX_SIZE - _receivedCount, &broken)) return !broken;
    if (_receivedCount < BaseMessage::KT_MESSAGE_PREFIX_SIZE) return true;
    // The prefix is little-endian: bytes 10 00 00 00 give 16.
    const uint32_t length = static_cast<uint32_t>(_receiveBuffer[0]) | (static_cast<uint32_t>(_receiveBuffer[1]) << 8) |
                            (static_cast<uint32_t>(_receiveBuffer[2]) << 16) |
                            (static_cast<uint32_t>(_receiveBuffer[3]) << 24);
    // From here the count measures payload bytes.
    _receivedCount = 0;
    // The payload must fit the receive buffer, so 32768 and above are refused.
    if (length >= static_cast<uint32_t>(BaseMessage::KT_MESSAGE_BUFFER_SIZE)) {
      char why[64];
      std::snprintf(why, sizeof(why), "frame length %u refused", static_cast<unsigned>(length));
      brokenConnection(why);
      return false;
    }
    _frameLength = static_cast<int>(length);
    if (_frameLength == 0) return true;  // an empty frame: the next bytes are a header
    _inPayload = true;
  }
  // When the header completed in this call, the payload read starts at once; otherwise it waits
  // for the next frame.
  if (!take(_frameLength - _receivedCount, &broken)) return !broken;
  if (_receivedCount < _frameLength) return true;
  // The message holds only the payload, not the prefix.
  BaseMessage* message = BaseMessage::createReceiveMessage(reinterpret_cast<const char*>(_receiveBuffer), _frameLength);
  // The queue takes the creation reference; update releases it after the handler.
  if (message) _receiveQueue.push_back(message);
  _receivedCount = 0;
  _inPayload = false;
  return true;
}
