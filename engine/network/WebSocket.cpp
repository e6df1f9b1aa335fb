/*
 * Runs a libwebsockets client connection on a worker thread per socket. init parses the URL, loads
 * any trust anchor, builds the protocol table and starts the worker through WsThreadHelper; the
 * worker makes the library context (with its own OpenSSL client context for wss), connects and
 * services the loop until a close. Outgoing messages wait in the helper's sub list under _subMutex
 * and are written one fragment per writable callback, while events from the worker go into the UI
 * list that the helper's per-frame update hands to the delegate. The atomic _readyState is shared
 * by both threads, and its moves out of CONNECTING or OPEN go through compare-exchange so each
 * error and close is posted once.
 */
#include "network/WebSocket.h"

#include <libwebsockets.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <list>

#include "app/Director.h"
#include "foundation/Log.h"
#include "foundation/Ref.h"
#include "foundation/Scheduler.h"
#include "foundation/Utils.h"
#include "network/ServerTrust.h"

namespace kite::network {

// The kinds of WsMessage.
enum {
  // Values of WsMessage::what: the two SENDING kinds travel from the main thread to the worker,
  // the four UITHREAD kinds from the worker to the main thread.
  WS_MSG_TO_SUBTHREAD_SENDING_STRING = 0,
  WS_MSG_TO_SUBTHREAD_SENDING_BINARY,
  WS_MSG_TO_UITHREAD_OPEN,
  WS_MSG_TO_UITHREAD_MESSAGE,
  WS_MSG_TO_UITHREAD_ERROR,
  WS_MSG_TO_UITHREAD_CLOSE,
};

struct WsMessage {
  int what = 0;
  // Owned by the message and freed with it in freeMessage; null for open, error and close events.
  WebSocket::Data* obj = nullptr;
  // Read only for an ERROR event.
  WebSocket::ErrorCode error = WebSocket::ErrorCode::CONNECTION_FAILURE;
};

namespace {

// The tick period in microseconds, so an idle worker still returns from lws_service every 50 ms.
constexpr lws_usec_t kServiceCadenceUs = 50 * LWS_US_PER_MS;
// The library's room for a request's header values; a request that would
// overflow it fails here, before the library (which leaks such a connection).
constexpr unsigned short kHeaderSpace = 4096;
// Subtracted from kHeaderSpace in onSubThreadStarted's length check, for what the request carries
// beyond host, path and protocols.
constexpr size_t kHeaderReserve = 256;  // method, ALPN and the values' ends

// Process-wide, copied into each socket by init, so a change affects only sockets made after it.
std::atomic<long long> s_handshakeTimeoutMs{30000};

// A socket's own client TLS state: peers verified against the anchor (or the
// system's anchors) under the host name; the socket frees it after its context.
SSL_CTX* newClientTlsContext(const std::string& host, const std::string& anchorPem) {
  SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
  if (!ctx) return nullptr;
  SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, nullptr);
  X509_VERIFY_PARAM* param = SSL_CTX_get0_param(ctx);
  // set1_ip_asc succeeds only for a numeric address; any other host falls back to host-name
  // checking.
  if (X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str()) != 1) X509_VERIFY_PARAM_set1_host(param, host.c_str(), 0);
  // With no anchor the system's default verify paths are used.
  if (anchorPem.empty()) {
    SSL_CTX_set_default_verify_paths(ctx);
    return ctx;
  }
  BIO* bio = BIO_new_mem_buf(anchorPem.data(), static_cast<int>(anchorPem.size()));
  X509* cert = bio ? PEM_read_bio_X509(bio, nullptr, nullptr, nullptr) : nullptr;
  // Only this certificate goes into the new context's store; if the PEM does not parse, no anchor
  // is added.
  if (cert) X509_STORE_add_cert(SSL_CTX_get_cert_store(ctx), cert);
  // The store keeps its own reference, so the local one is dropped here.
  X509_free(cert);
  BIO_free(bio);
  return ctx;
}

// Frees the payload array, its Data and the message; obj is null for events, which own nothing
// else.
void freeMessage(WsMessage* msg) {
  if (msg->obj) {
    delete[] msg->obj->bytes;
    delete msg->obj;
  }
  delete msg;
}

// Finds the socket through the context's user pointer, which onSubThreadStarted sets to this
// through info.user.
int websocketCallback(struct lws* wsi, enum lws_callback_reasons reason, void* user, void* in, size_t len) {
  (void)user;
  struct lws_context* context = lws_get_context(wsi);
  auto* ws = context ? static_cast<WebSocket*>(lws_context_user(context)) : nullptr;
  // Non-zero only to drop a connection whose message is too large.
  return ws ? ws->onSocketCallback(wsi, reason, in, len) : 0;
}

}  // namespace

// The worker's wake-up: every 50 ms the service returns, so the loop sees a
// close and the queue is looked at.
struct WebSocket::Tick {
  lws_sorted_usec_list_t sul;  // first, so the callback's pointer is the Tick
  // The context the tick is rescheduled on.
  struct lws_context* context = nullptr;
};

// The worker thread, the two message lists and the per-frame delivery.
class WsThreadHelper : public Ref {
 public:
  // Registers for a per-frame update at priority 0, unpaused, and keeps the scheduler only as a
  // weak reference.
  WsThreadHelper() : _scheduler(Director::getInstance()->getScheduler()) {
    _scheduler->scheduleUpdate(this, 0, false);
  }
  // Unscheduling before the join keeps update from running on a half-destroyed helper; messages
  // never delivered or sent are freed afterwards.
  ~WsThreadHelper() override {
    // A socket that outlives the director finds its scheduler gone.
    if (Scheduler* scheduler = _scheduler.get()) scheduler->unscheduleUpdate(this);
    joinThread();
    for (auto* m : _uiList) freeMessage(m);
    for (auto* m : _subList) freeMessage(m);
  }

  bool createThread(WebSocket& ws) {
    // Set before the thread starts, since wsThreadEntryFunc reads it at once.
    _ws = &ws;
    _thread = std::thread(&WsThreadHelper::wsThreadEntryFunc, this);
    return true;
  }
  void joinThread() {
    if (_thread.joinable()) _thread.join();
  }
  // Read by the worker between loop passes, so it takes effect after the current lws_service
  // returns.
  void quitSubThread() { _needQuit = true; }
  // After this, update frees queued events without handing them to the delegate, including the
  // rest of a batch it is delivering.
  void stopDelivery() { _stopped = true; }

  void sendMessageToUIThread(WsMessage* msg) {
    std::lock_guard<std::mutex> lock(_uiMutex);
    _uiList.push_back(msg);
    // Lets update skip the lock on frames with nothing queued.
    ++_uiCount;
  }
  void sendMessageToSubThread(WsMessage* msg) {
    std::lock_guard<std::mutex> lock(_subMutex);
    _subList.push_back(msg);
  }

  void update(float) {
    if (_stopped || _uiCount == 0) return;
    std::list<WsMessage*> local;
    {
      std::lock_guard<std::mutex> lock(_uiMutex);
      // Swapping under the lock lets the delegate run without the mutex, so the worker can keep
      // posting during delivery.
      local.swap(_uiList);
      _uiCount = 0;
    }
    retain();  // the delegate may drop the socket in a callback
    for (auto* msg : local) {
      if (!_stopped) _ws->onUIThreadReceiveMessage(msg);
      freeMessage(msg);
    }
    release();
  }

  // Public so the socket's writer can pop and re-arm under _subMutex.
  std::list<WsMessage*> _subList;
  std::mutex _subMutex;

 private:
  // The loop ends on the quit flag or a non-zero onSubThreadLoop result; onSubThreadEnded runs in
  // both cases.
  void wsThreadEntryFunc() {
    _ws->onSubThreadStarted();
    while (!_needQuit)
      if (_ws->onSubThreadLoop()) break;
    _ws->onSubThreadEnded();
  }

  WeakRef<Scheduler> _scheduler;  // the director's
  std::list<WsMessage*> _uiList;
  std::mutex _uiMutex;
  std::atomic<int> _uiCount{0};
  std::thread _thread;
  WebSocket* _ws = nullptr;
  std::atomic<bool> _needQuit{false};
  bool _stopped = false;  // main thread only
};

WebSocket::Address WebSocket::parseUrl(const std::string& url) {
  Address a;
  std::string rest = url;
  if (rest.compare(0, 5, "ws://") == 0) {
    rest.erase(0, 5);
  } else if (rest.compare(0, 6, "wss://") == 0) {
    rest.erase(0, 6);
    a.secure = true;
  }
  const size_t slash = rest.find('/');
  const std::string authority = rest.substr(0, slash);
  // The first slash is dropped and put back, so everything after it, query included, becomes the
  // path.
  a.path = slash == std::string::npos ? "/" : "/" + rest.substr(slash + 1);
  size_t portColon = std::string::npos;
  if (!authority.empty() && authority[0] == '[') {
    const size_t close = authority.find(']');
    // Without a closing bracket the host is everything after the opening one and no port is read.
    a.host = authority.substr(1, close == std::string::npos ? std::string::npos : close - 1);
    if (close != std::string::npos && close + 1 < authority.size() && authority[close + 1] == ':')
      portColon = close + 1;
  } else {
    portColon = authority.find(':');
    a.host = authority.substr(0, portColon);
  }
  if (portColon != std::string::npos)
    a.port = utils::textToInt32(authority.c_str() + portColon + 1);
  else
    a.port = a.secure ? 443 : 80;
  return a;
}

WebSocket::WebSocket() = default;

void WebSocket::setHandshakeTimeout(std::chrono::milliseconds timeout) {
  // Negative values become 0; a zero timeout puts the deadline at the worker's start, so the first
  // loop pass ends a still-connecting socket with TIME_OUT.
  s_handshakeTimeoutMs = std::max<long long>(timeout.count(), 0);
}

std::chrono::milliseconds WebSocket::getHandshakeTimeout() {
  return std::chrono::milliseconds(s_handshakeTimeoutMs.load());
}

WebSocket::~WebSocket() {
  // Must come first: the worker uses the protocol table, tick and TLS context freed below.
  close();  // ends the worker
  if (_wsHelper) _wsHelper->release();
  if (_wsProtocols) {
    // The table holds one extra zeroed entry, whose null callback stops this loop.
    for (int i = 0; _wsProtocols[i].callback != nullptr; ++i) delete[] _wsProtocols[i].name;
    delete[] _wsProtocols;
  }
  delete _tick;
  SSL_CTX_free(_tlsContext);  // when the worker never reached its end
}

bool WebSocket::init(const Delegate& delegate, const std::string& url, const std::vector<std::string>* protocols) {
  // A second init on one object is refused, leaving the first connection as it is.
  if (_wsHelper) {
    kite::log("WebSocket: init called twice for %s", url.c_str());
    return false;
  }
  const Address a = parseUrl(url);
  _host = a.host;
  _port = a.port;
  _path = a.path;
  _SSLConnection = a.secure ? 1 : 0;
  // Only the address is kept, so the delegate must outlive the socket.
  _delegate = const_cast<Delegate*>(&delegate);
  _handshakeTimeout = getHandshakeTimeout();
  const std::string trustName = a.secure ? serverTrustName() : std::string();
  if (!trustName.empty()) {
    _trustAnchor = trustAnchorPem(trustName);
    // A trust name whose file cannot be loaded refuses the connection instead of falling back to
    // the system's anchors.
    _trustRefused = _trustAnchor.empty();
  }

  std::vector<std::string> names;
  if (protocols) names = *protocols;
  if (names.empty()) names.push_back("default-protocol");
  // Value-initialized, so the entry after the last name stays zeroed as the terminator.
  _wsProtocols = new lws_protocols[names.size() + 1]();
  for (size_t i = 0; i < names.size(); ++i) {
    char* name = new char[names[i].size() + 1];
    std::memcpy(name, names[i].c_str(), names[i].size() + 1);
    _wsProtocols[i].name = name;
    _wsProtocols[i].callback = websocketCallback;
    // For {"chat", "v2"} the joined protocol list is "chat, v2".
    if (i) _joinedProtocols += ", ";
    _joinedProtocols += names[i];
  }

  _wsHelper = new WsThreadHelper();
  _wsHelper->createThread(*this);
  return true;
}

void WebSocket::queueOutgoing(int what, const char* bytes, size_t len, bool terminate) {
  auto* data = new Data();
  // Text gets one extra byte for a terminator that len does not count.
  data->bytes = new char[len + (terminate ? 1 : 0)];
  if (len) std::memcpy(data->bytes, bytes, len);
  if (terminate) data->bytes[len] = '\0';
  data->len = static_cast<ssize_t>(len);
  auto* msg = new WsMessage();
  msg->what = what;
  msg->obj = data;
  _wsHelper->sendMessageToSubThread(msg);
  // The wake-up makes the worker request a writable callback for the new message.
  wakeWorker();
}

void WebSocket::send(const std::string& message) {
  // Messages sent while connecting, closing or closed are dropped without notice.
  if (_readyState != State::OPEN) return;
  queueOutgoing(WS_MSG_TO_SUBTHREAD_SENDING_STRING, message.data(), message.size(), true);
}

void WebSocket::send(const unsigned char* binaryMessage, unsigned int len) {
  if (_readyState != State::OPEN) return;
  queueOutgoing(WS_MSG_TO_SUBTHREAD_SENDING_BINARY, reinterpret_cast<const char*>(binaryMessage), len, false);
}

void WebSocket::wakeWorker() {
  // The lock keeps the worker from destroying the context between the null check and the cancel,
  // which raises EVENT_WAIT_CANCELLED on the worker.
  std::lock_guard<std::mutex> lock(_contextMutex);
  if (_wsContext) lws_cancel_service(_wsContext);
}

// The worker is waited for in every state: after a failure it is on its way
// out, and a derived destructor that closes leaves no worker to meet it.
void WebSocket::close() {
  if (!_wsHelper) return;
  // Stopping delivery first keeps events still queued by the worker from reaching the delegate
  // during or after the close.
  _wsHelper->stopDelivery();
  const bool live = leaveLiveState(State::CLOSED);
  wakeWorker();
  _wsHelper->joinThread();
  _readyState = State::CLOSED;  // a failure's close event may have been dropped with the delivery
  // onClose is called here only when this call moved the socket out of CONNECTING or OPEN; a
  // socket already closing or closed gets none.
  if (live) _delegate->onClose(this);
}

void WebSocket::onTick(struct lws_sorted_usec_list* sul) {
  // Valid because sul is Tick's first member.
  auto* tick = reinterpret_cast<Tick*>(sul);
  // Each firing reschedules itself one cadence later, so the tick runs until the context is
  // destroyed.
  lws_sul_schedule(tick->context, 0, &tick->sul, &WebSocket::onTick, kServiceCadenceUs);
}

// Reads only what init set before the thread started; a socket closed by
// then ends its worker here, quietly.
void WebSocket::onSubThreadStarted() {
  if (_readyState != State::CONNECTING) return;
  // The deadline counts from the worker's start, not from init.
  _handshakeDeadline = std::chrono::steady_clock::now() + _handshakeTimeout;
  static std::once_flag quiet;
  // The log level is process-wide, so it is set once for all sockets.
  std::call_once(quiet, [] { lws_set_log_level(LLL_ERR, nullptr); });

  // The error leaves _wsContext null, so the first loop pass ends the worker.
  if (_trustRefused) {
    kite::log("WebSocket: the certificate for %s is missing or unreadable; the server is not trusted", _host.c_str());
    onConnectionError();
    return;
  }
  lws_context_creation_info info;
  std::memset(&info, 0, sizeof info);
  info.port = CONTEXT_PORT_NO_LISTEN;
  info.protocols = _wsProtocols;
  info.gid = -1;
  info.uid = -1;
  info.user = this;
  info.max_http_header_data = kHeaderSpace;
  struct lws_context* context = nullptr;
  if (_SSLConnection) {
    // The library's TLS set-up runs once per process: each run renews the
    // indexes its connections find their state under, failing those set up
    // before. Each context's vhost gets its TLS state from this socket.
    // Others wait until the first has made its context.
    static std::once_flag s_tlsLibrary;
    _tlsContext = newClientTlsContext(_host, _trustAnchor);
    if (_tlsContext) {
      bool first = false;
      std::call_once(s_tlsLibrary, [&] {
        first = true;
        // Explicit vhosts keep the context from making a default vhost; the only one is made below
        // with this socket's TLS context.
        info.options = LWS_SERVER_OPTION_EXPLICIT_VHOSTS | LWS_SERVER_OPTION_DO_SSL_GLOBAL_INIT;
        context = lws_create_context(&info);
      });
      if (!first) {
        info.options = LWS_SERVER_OPTION_EXPLICIT_VHOSTS;
        context = lws_create_context(&info);
      }
      info.options = LWS_SERVER_OPTION_DO_SSL_GLOBAL_INIT;
      info.provided_client_ssl_ctx = _tlsContext;
      // A context whose vhost cannot be made is destroyed, and the socket fails below like any
      // other context failure.
      if (context && !lws_create_vhost(context, &info)) {
        lws_context_destroy(context);
        context = nullptr;
      }
    }
  } else {
    context = lws_create_context(&info);
  }
  if (!context) {
    kite::log("WebSocket: the connection context for %s cannot be made", _host.c_str());
    onConnectionError();
    return;
  }
  {
    std::lock_guard<std::mutex> lock(_contextMutex);
    // Published under the lock so wakeWorker sees either null or a live context.
    _wsContext = context;
  }
  _tick = new Tick();
  _tick->context = context;
  lws_sul_schedule(context, 0, &_tick->sul, &WebSocket::onTick, kServiceCadenceUs);

  State expected = State::CONNECTING;
  // Swapping CONNECTING for itself only tests that close has not moved the socket meanwhile; on
  // failure the loop destroys the context.
  if (!_readyState.compare_exchange_strong(expected, State::CONNECTING)) return;  // closed meanwhile
  // An IPv6 literal gets its brackets back for the Host and Origin headers: "::1" becomes "[::1]".
  const std::string hostHeader = _host.find(':') != std::string::npos ? "[" + _host + "]" : _host;
  // The host header is counted twice, once for Host and once for Origin; a 10-byte host and a
  // 5-byte path with "default-protocol" need 10 + 20 + 5 + 16 + 256 = 307 bytes.
  if (_host.size() + 2 * hostHeader.size() + _path.size() + _joinedProtocols.size() + kHeaderReserve >
      kHeaderSpace) {
    kite::log("WebSocket: the request for %.64s is too long", _host.c_str());
    onConnectionError();
    return;
  }
  lws_client_connect_info ci;
  std::memset(&ci, 0, sizeof ci);
  ci.context = context;
  ci.address = _host.c_str();
  ci.port = _port;
  ci.ssl_connection = _SSLConnection ? LCCSCF_USE_SSL : 0;
  ci.path = _path.c_str();
  ci.host = hostHeader.c_str();
  ci.origin = hostHeader.c_str();
  ci.protocol = _joinedProtocols.c_str();
  ci.ietf_version_or_minus_one = -1;
  // The library stores the new connection's handle here.
  ci.pwsi = &_wsInstance;
  if (!lws_client_connect_via_info(&ci)) onConnectionError();
}

int WebSocket::onSubThreadLoop() {
  // Checked on every pass, so with the 50 ms tick a timeout is seen at most about one tick late;
  // without a context the next test ends the loop anyway.
  if (_readyState == State::CONNECTING && _wsContext && std::chrono::steady_clock::now() >= _handshakeDeadline) {
    kite::log("WebSocket: no answer to the handshake with %s within %lld ms", _host.c_str(),
              static_cast<long long>(_handshakeTimeout.count()));
    onConnectionError(ErrorCode::TIME_OUT);
  }
  const State state = _readyState;
  // Any closing or closed state, or a context never made, ends the worker after destroying what it
  // holds.
  if (state == State::CLOSING || state == State::CLOSED || !_wsContext) {
    struct lws_context* context;
    {
      // Out of reach of wakeWorker before it is destroyed.
      std::lock_guard<std::mutex> lock(_contextMutex);
      context = _wsContext;
      _wsContext = nullptr;
    }
    if (context) lws_context_destroy(context);  // may call back into this socket
    // Freed only after the context, whose vhost uses it; SSL_CTX_free does nothing with null, so a
    // second end is harmless.
    SSL_CTX_free(_tlsContext);
    _tlsContext = nullptr;
    _wsInstance = nullptr;
    return 1;
  }
  // Returns on activity, on the 50 ms tick, or when send/close wake it.
  lws_service(_wsContext, 0);
  return 0;
}

void WebSocket::onSubThreadEnded() {
  if (_wsContext) onSubThreadLoop();  // destroys what is left after a server close
  // A failure whose close the library did not report still ends in a close.
  postClose();
}

bool WebSocket::leaveLiveState(State to) {
  // The compare-exchange loop reloads state on failure, so only one of racing callers moves a live
  // socket and gets true.
  State state = _readyState;
  do {
    if (state == State::CLOSING || state == State::CLOSED) return false;
  } while (!_readyState.compare_exchange_weak(state, to));
  return true;
}

void WebSocket::onConnectionError(ErrorCode code) {
  // Only the call that leaves a live state posts the error; the close event follows when the
  // worker ends.
  if (!leaveLiveState(State::CLOSING)) return;
  _wsHelper->sendMessageToUIThread(new WsMessage{WS_MSG_TO_UITHREAD_ERROR, nullptr, code});
}

void WebSocket::postClose() {
  // Touched only on the worker thread, so the close event is posted once per socket.
  if (_closeReported) return;
  _closeReported = true;
  _wsHelper->sendMessageToUIThread(new WsMessage{WS_MSG_TO_UITHREAD_CLOSE, nullptr});
}

// Writes one fragment of the front message per call: a 5000-byte text goes as 2048 with
// TEXT|NO_FIN, 2048 with CONTINUATION|NO_FIN, then 904 with CONTINUATION; exactly 2048 bytes go as
// one final TEXT frame. An empty message is sent as one empty frame and popped.
void WebSocket::writeFromQueue(struct lws* wsi) {
  std::lock_guard<std::mutex> lock(_wsHelper->_subMutex);
  auto& list = _wsHelper->_subList;
  if (list.empty()) return;
  WsMessage* msg = list.front();
  Data* data = msg->obj;
  const ssize_t remaining = data->len - data->issued;
  const ssize_t n = std::min(remaining, WS_WRITE_BUFFER_SIZE);
  // lws_write needs LWS_PRE bytes of room before the payload.
  std::vector<unsigned char> buffer(LWS_PRE + static_cast<size_t>(n));
  if (n) std::memcpy(buffer.data() + LWS_PRE, data->bytes + data->issued, static_cast<size_t>(n));
  int mode;
  if (data->issued == 0) {
    mode = msg->what == WS_MSG_TO_SUBTHREAD_SENDING_STRING ? LWS_WRITE_TEXT : LWS_WRITE_BINARY;
    if (data->len > WS_WRITE_BUFFER_SIZE) mode |= LWS_WRITE_NO_FIN;
  } else {
    mode = LWS_WRITE_CONTINUATION;
    if (remaining != n) mode |= LWS_WRITE_NO_FIN;
  }
  const int written =
      lws_write(wsi, buffer.data() + LWS_PRE, static_cast<size_t>(n), static_cast<enum lws_write_protocol>(mode));
  if (written < 0) return;  // kept; tried again on the next writable callback
  if (remaining != n) {
    data->issued += n;
    return;
  }
  list.pop_front();
  freeMessage(msg);
}

int WebSocket::onSocketCallback(struct lws* wsi, int reason, void* in, size_t len) {
  switch (reason) {
    case LWS_CALLBACK_CLIENT_ESTABLISHED: {
      State expected = State::CONNECTING;
      // A socket closed during the handshake is not reported open.
      if (!_readyState.compare_exchange_strong(expected, State::OPEN)) break;
      _wsHelper->sendMessageToUIThread(new WsMessage{WS_MSG_TO_UITHREAD_OPEN, nullptr});
      // Flushes anything sent once the main thread saw OPEN.
      lws_callback_on_writable(wsi);
      break;
    }
    case LWS_CALLBACK_CLIENT_RECEIVE: {
      if (_readyState != State::OPEN) break;
      // The first fragment resets the buffer and fixes the message's text or binary kind for the
      // rest.
      if (lws_is_first_fragment(wsi)) {
        _currentData.clear();
        _currentBinary = lws_frame_is_binary(wsi);
      }
      // Counts the buffered bytes plus this chunk; with the default limit a message passing 16 MiB
      // ends the socket with an error and a too-large close status.
      if (_currentData.size() + len > _maxMessageSize) {
        kite::log("WebSocket: a message from %s exceeds %zu bytes; closing", _host.c_str(),
                  static_cast<size_t>(_maxMessageSize));
        _currentData.clear();
        onConnectionError();
        lws_close_reason(wsi, LWS_CLOSE_STATUS_MESSAGE_TOO_LARGE, nullptr, 0);
        return -1;
      }
      if (in && len) _currentData.insert(_currentData.end(), static_cast<char*>(in), static_cast<char*>(in) + len);
      // A message is complete when the current frame has no payload left and it is the final
      // fragment.
      if (lws_remaining_packet_payload(wsi) == 0 && lws_is_final_fragment(wsi)) {
        auto* data = new Data();
        data->isBinary = _currentBinary;
        data->len = static_cast<ssize_t>(_currentData.size());
        // Text gets a terminator after len; binary payloads get none.
        data->bytes = new char[_currentData.size() + (_currentBinary ? 0 : 1)];
        if (!_currentData.empty()) std::memcpy(data->bytes, _currentData.data(), _currentData.size());
        if (!_currentBinary) data->bytes[_currentData.size()] = '\0';
        _currentData.clear();
        _wsHelper->sendMessageToUIThread(new WsMessage{WS_MSG_TO_UITHREAD_MESSAGE, data});
      }
      break;
    }
    case LWS_CALLBACK_CLIENT_WRITEABLE:
      if (_readyState != State::OPEN) break;
      writeFromQueue(wsi);
      {
        std::lock_guard<std::mutex> lock(_wsHelper->_subMutex);
        // Re-armed while anything is queued, so a long message continues fragment by fragment.
        if (!_wsHelper->_subList.empty()) lws_callback_on_writable(wsi);
      }
      break;
    case LWS_CALLBACK_EVENT_WAIT_CANCELLED:
      // send() queued something, or close() wants the loop to look.
      if (_readyState == State::OPEN && _wsInstance) {
        std::lock_guard<std::mutex> lock(_wsHelper->_subMutex);
        if (!_wsHelper->_subList.empty()) lws_callback_on_writable(_wsInstance);
      }
      break;
    case LWS_CALLBACK_CLOSED:
    case LWS_CALLBACK_CLIENT_CLOSED: {
      // The worker's loop ends after this lws_service pass.
      _wsHelper->quitSubThread();
      _wsInstance = nullptr;
      // The exchange makes the close event post only when nothing had set CLOSED; after close()
      // sets it, close() itself calls onClose.
      const State state = _readyState.exchange(State::CLOSED);
      if (state != State::CLOSED) postClose();
      break;
    }
    case LWS_CALLBACK_CLIENT_CONNECTION_ERROR:
      // The connection is gone, so later wake-ups no longer request writes on it.
      _wsInstance = nullptr;
      if (in && len) kite::log("WebSocket: connection to %s failed: %.*s", _host.c_str(), static_cast<int>(len),
                               static_cast<const char*>(in));
      onConnectionError();
      break;
    case LWS_CALLBACK_PROTOCOL_DESTROY:
      // Reached while the context is destroyed: a still-connecting socket reports an error, and
      // one already closing after an error gets its close event, which postClose posts at most
      // once.
      if (_readyState == State::CONNECTING)
        onConnectionError();
      else if (_readyState == State::CLOSING)
        postClose();
      break;
    default:
      break;
  }
  return 0;
}

// Runs on the main thread from the helper's update, one event at a time.
void WebSocket::onUIThreadReceiveMessage(WsMessage* msg) {
  switch (msg->what) {
    case WS_MSG_TO_UITHREAD_OPEN:
      _delegate->onOpen(this);
      break;
    case WS_MSG_TO_UITHREAD_MESSAGE:
      _delegate->onMessage(this, *msg->obj);
      break;
    case WS_MSG_TO_UITHREAD_ERROR:
      _delegate->onError(this, msg->error);
      break;
    case WS_MSG_TO_UITHREAD_CLOSE:
      // Joined before CLOSED is set, so the worker has finished by the time onClose runs.
      _wsHelper->joinThread();
      _readyState = State::CLOSED;  // a failure leaves the worker in CLOSING
      _delegate->onClose(this);
      break;
    default:
      break;
  }
}

}  // namespace kite::network
