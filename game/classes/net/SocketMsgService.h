// The game's one TCP connection to its game server. Connects on a worker
// thread; once per frame on the main thread sends at most one queued
// frame, reads what has arrived and hands at most one received message to
// the script's message handler.
#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "foundation/Ref.h"

class BaseMessage;

class SocketMsgService : public kite::Ref {
 public:
  enum ConnectState { Idle = 0, ConnectFailed = 1, Connecting = 2, Connected = 3 };

  // Reasons handed to the net-broken handler.
  static constexpr int KT_NET_BROKEN_CONNECTION = 4;
  static constexpr int KT_NET_BROKEN_NO_REPLY = 5;
  static constexpr float KT_REPLY_TIMEOUT = 8.0f;
  static constexpr float KT_CONNECT_TIMEOUT = 10.0f;
  // Bytes the send queue may hold by default (frames not yet on the wire).
  static constexpr size_t KT_DEFAULT_SEND_QUEUE_LIMIT = 4u << 20;

  // A name lookup: true with the dotted IPv4 address in *result, or false
  // with the reason there. It runs on a thread of its own that nobody waits
  // for, so it must hold everything it uses.
  using NameLookup = std::function<bool(const std::string& host, std::string* result)>;
  // The lookup connectServerDomain uses (the system's when empty). Main thread.
  static void setNameLookup(NameLookup lookup);

  static SocketMsgService* getInstance();
  static void destroyInstance();

  ~SocketMsgService() override;
  virtual bool init();

  // The name lookup runs off the connect thread; a failed lookup, an empty
  // host and a connect not done within the connect time-out are failed
  // connections. A request while a connect thread runs is refused.
  void connectServerDomain(const char* host, int port);
  void connectServerIPAddr(const char* address, int port, bool clearQueues);
  void disconnectServer();

  // A new outgoing message whose first field is msgId, autoreleased: it goes
  // with the frame unless it is sent or retained.
  BaseMessage* getBaseMessage(int msgId);
  // The queue keeps a copy of the message's frame until it is sent or
  // dropped; null and a message already queued are refused. A frame that
  // would take the queue past its limit breaks the connection: net-broken 4,
  // once, and the send queue is emptied.
  void sendMessage(BaseMessage* message);

  // Seconds without a message after the oldest unanswered send (net-broken 5).
  void setReplyTimeout(float seconds) { _replyTimeout = seconds; }
  // Seconds a connect, name lookup included, may take (net-broken 4 after).
  void setConnectTimeout(float seconds) { _connectTimeout = seconds; }
  // Bytes of queued frames allowed (at least one frame always fits).
  void setSendQueueLimit(size_t bytes) { _sendQueueLimit = bytes; }
  size_t getSendQueueLimit() const { return _sendQueueLimit; }

  void registerReloginScriptHandler(int handler) { _reloginHandler = handler; }
  void registerNetBrokenScriptHandler(int handler) { _netBrokenHandler = handler; }
  void registerMsgTipsScriptHandler(int handler) { _msgTipsHandler = handler; }

  void update(float dt);

  int getConnectState() const { return _connectState.load(std::memory_order_acquire); }
  int getSocketFd() const { return _socketFd; }
  const std::string& getServerAddress() const { return _serverAddress; }
  int getServerPort() const { return _serverPort; }
  size_t getSendQueueSize() const { return _sendQueue.size(); }
  // Bytes of the frames in the send queue, the one being sent included.
  size_t getSendQueueBytes() const { return _sendQueueBytes; }
  size_t getReceiveQueueSize() const { return _receiveQueue.size(); }

 protected:
  SocketMsgService() = default;

 private:
  bool beginConnect(const std::string& host, bool lookup, int port);
  void connectWorker(std::string host, NameLookup lookup, int port, unsigned generation, float timeout);
  // Starts the reply wait unless one runs.
  void awaitReply();
  void closeSocket();
  void clearQueues();
  void brokenConnection(const char* why);
  // False when the connection broke.
  bool sendHead();
  bool receive();
  void tips(bool shown);

  std::atomic<int> _connectState{Idle};
  std::string _serverAddress;
  int _serverPort = 0;
  int _socketFd = -1;
  // A frame waiting to be sent and the message it was taken from (only to
  // refuse that message a second time while its frame waits).
  struct QueuedFrame {
    std::string bytes;
    kite::WeakRef<BaseMessage> origin;
  };
  std::deque<QueuedFrame> _sendQueue;
  size_t _sendQueueBytes = 0;
  size_t _sendQueueLimit = KT_DEFAULT_SEND_QUEUE_LIMIT;
  std::deque<BaseMessage*> _receiveQueue;
  unsigned char* _receiveBuffer = nullptr;
  int _receivedCount = 0;
  int _frameLength = 0;
  bool _inPayload = false;
  int _sentCount = 0;  // bytes of the head frame already sent
  int _reloginHandler = 0;
  int _netBrokenHandler = 0;
  int _msgTipsHandler = 0;
  bool _awaitingReply = false;
  bool _tipsShown = false;
  float _waitedTime = 0.0f;
  float _replyTimeout = KT_REPLY_TIMEOUT;
  float _connectTimeout = KT_CONNECT_TIMEOUT;

  // Hand-off from the connect thread, under _connectMutex.
  std::mutex _connectMutex;
  std::thread _connectThread;
  std::atomic<bool> _connectRunning{false};
  std::atomic<bool> _connectCancelled{false};
  unsigned _connectGeneration = 0;
  std::string _resolvedAddress;
};
