// A small WebSocket server on 127.0.0.1 for network tests, plain or TLS: it
// answers the handshake (choosing the first offered protocol), records each
// received frame's opcode, FIN bit and length, echoes every complete message
// as one frame, and closes or sends frames when the test asks.
#pragma once

#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "servers/TestListener.h"

namespace kite::test {

class WebSocketTestServer {
 public:
  struct Frame {
    int opcode = 0;
    bool fin = false;
    size_t length = 0;
    bool operator==(const Frame& o) const { return opcode == o.opcode && fin == o.fin && length == o.length; }
  };
  struct Handshake {
    std::string path;
    std::map<std::string, std::string> headers;  // names in lower case
  };

  WebSocketTestServer() = default;
  ~WebSocketTestServer();
  WebSocketTestServer(const WebSocketTestServer&) = delete;
  WebSocketTestServer& operator=(const WebSocketTestServer&) = delete;

  bool start(bool tls = false);
  void stop();
  // "ws://127.0.0.1:port" + path ("wss" in TLS mode).
  std::string url(const std::string& path = "/") const;
  int port() const { return _listener.port(); }

  // Sends a close frame on every open connection and ends them.
  void closeAll();
  // Sends these frames, in order, on every open connection.
  void sendFrames(const std::vector<std::pair<int, std::string>>& opcodeAndPayload, bool fragmented);

  std::vector<Frame> frames() const;
  std::vector<Handshake> handshakes() const;
  // Blocks until n data frames arrived (or about 10 s passed).
  bool waitForFrames(size_t n);
  // Blocks until n connections completed the handshake (or about 10 s passed).
  bool waitForConnections(size_t n);

 private:
  void handle(int fd);

  TestListener _listener;
  bool _tls = false;
  std::set<void*> _streams;   // the handshaken ones (ServerStream*)
  std::vector<Frame> _frames;
  std::vector<Handshake> _handshakes;
  mutable std::mutex _mutex;
  std::mutex _sendMutex;      // one writer per connection at a time
  std::condition_variable _changed;
};

}  // namespace kite::test
