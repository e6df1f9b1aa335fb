// A WebSocket client over libwebsockets. Each socket has a worker thread that
// owns the library's context and connection; the main thread queues outgoing
// messages for it and receives open, message, error and close events through
// a list that a per-frame update drains into the delegate.
#pragma once

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct lws;
struct lws_context;
struct lws_protocols;
struct lws_sorted_usec_list;
struct ssl_ctx_st;

namespace kite::network {

class WsThreadHelper;
struct WsMessage;

class WebSocket {
 public:
  enum class State { CONNECTING = 0, OPEN = 1, CLOSING = 2, CLOSED = 3 };
  enum class ErrorCode { TIME_OUT = 0, CONNECTION_FAILURE = 1, UNKNOWN = 2 };

  struct Data {
    char* bytes = nullptr;
    ssize_t len = 0;
    ssize_t issued = 0;
    bool isBinary = false;  // received text has a zero byte after len
  };

  class Delegate {
   public:
    virtual ~Delegate() {}
    virtual void onOpen(WebSocket* ws) = 0;
    virtual void onMessage(WebSocket* ws, const Data& data) = 0;
    virtual void onClose(WebSocket* ws) = 0;
    virtual void onError(WebSocket* ws, const ErrorCode& error) = 0;
  };

  // What init reads from a URL: the port comes from the authority only.
  struct Address {
    std::string host;  // without the brackets of an IPv6 literal
    int port = 80;
    std::string path = "/";
    bool secure = false;
  };
  static Address parseUrl(const std::string& url);

  // Received messages above this many bytes close the socket with an error.
  static constexpr size_t KT_DEFAULT_MAX_MESSAGE_SIZE = 16u << 20;
  // Bytes of one outgoing frame.
  static constexpr ssize_t WS_WRITE_BUFFER_SIZE = 2048;

  WebSocket();
  virtual ~WebSocket();
  WebSocket(const WebSocket&) = delete;
  WebSocket& operator=(const WebSocket&) = delete;

  bool init(const Delegate& delegate, const std::string& url, const std::vector<std::string>* protocols = nullptr);
  // Dropped unless the socket is OPEN.
  void send(const std::string& message);
  void send(const unsigned char* binaryMessage, unsigned int len);
  // Closes from the main thread and waits for the worker, in any state; an
  // open or connecting socket gets onClose before it returns. A derived
  // class's destructor calls it, so the worker is gone before its parts are.
  void close();
  // CLOSED from the close event on, whichever way the socket ended.
  State getReadyState() const { return _readyState; }
  void setMaxMessageSize(size_t bytes) { _maxMessageSize = bytes; }

  // How long a socket made after the call may stay CONNECTING before it
  // ends with a TIME_OUT error and a close; 30 s at first.
  static void setHandshakeTimeout(std::chrono::milliseconds timeout);
  static std::chrono::milliseconds getHandshakeTimeout();

  virtual void onSubThreadStarted();
  // Non-zero ends the worker's loop.
  virtual int onSubThreadLoop();
  virtual void onSubThreadEnded();
  virtual void onUIThreadReceiveMessage(WsMessage* msg);

  // The library's callback for this socket, on the worker thread.
  int onSocketCallback(struct lws* wsi, int reason, void* in, size_t len);

 private:
  friend class WsThreadHelper;
  void queueOutgoing(int what, const char* bytes, size_t len, bool terminate);
  // A connecting or open socket moves to `to`; false when already closing or closed.
  bool leaveLiveState(State to);
  void onConnectionError(ErrorCode code = ErrorCode::CONNECTION_FAILURE);
  void postClose();
  void writeFromQueue(struct lws* wsi);
  void wakeWorker();
  static void onTick(struct lws_sorted_usec_list* sul);

  std::atomic<State> _readyState{State::CONNECTING};
  std::string _host;
  int _port = 80;
  std::string _path;
  std::vector<char> _currentData;
  bool _currentBinary = false;
  WsThreadHelper* _wsHelper = nullptr;
  struct lws* _wsInstance = nullptr;
  struct lws_context* _wsContext = nullptr;  // guarded by _contextMutex across threads
  std::mutex _contextMutex;
  Delegate* _delegate = nullptr;
  int _SSLConnection = 0;
  std::string _trustAnchor;   // PEM: the only anchor of a wss peer; empty: the system's
  bool _trustRefused = false;
  struct ssl_ctx_st* _tlsContext = nullptr;  // the anchor file is missing: the peer is rejected unasked
  struct lws_protocols* _wsProtocols = nullptr;
  std::string _joinedProtocols;
  std::atomic<size_t> _maxMessageSize{KT_DEFAULT_MAX_MESSAGE_SIZE};
  bool _closeReported = false;  // the worker posted its close event
  std::chrono::milliseconds _handshakeTimeout{0};     // read by init
  std::chrono::steady_clock::time_point _handshakeDeadline;  // worker only
  struct Tick;
  Tick* _tick = nullptr;
};

}  // namespace kite::network
