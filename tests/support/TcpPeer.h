// A TCP peer on 127.0.0.1 for the socket tests: listens on a free port,
// accepts one client and sends or receives raw bytes with blocking calls
// (each bounded by a generous wait so that a broken test fails, not hangs).
#pragma once

#include <cstdint>
#include <string>

namespace kite::test {

class TcpPeer {
 public:
  // receiveBuffer > 0 sets the listening socket's SO_RCVBUF (inherited by
  // the accepted connection).
  explicit TcpPeer(int receiveBuffer = 0);
  ~TcpPeer();
  TcpPeer(const TcpPeer&) = delete;
  TcpPeer& operator=(const TcpPeer&) = delete;

  bool listening() const { return _listenFd >= 0; }
  int port() const { return _port; }

  bool accept();
  // Sends every byte; false on error.
  bool send(const std::string& bytes);
  // Exactly n bytes, or fewer when the connection ends or the wait runs out.
  std::string receive(size_t n);
  // One frame's payload (4-byte little-endian length, then the payload).
  std::string receiveFrame();
  // Closes the accepted connection (end of stream for the client).
  void closeClient();

  // The frame for payload: its length, little-endian, then the bytes.
  static std::string frame(const std::string& payload);
  static std::string le32(uint32_t value);
  // A port on 127.0.0.1 with no listener (connects are refused).
  static int unusedPort();
  // True when fd has bytes (or end of stream) to read within the wait.
  static bool waitReadable(int fd);
  static bool waitWritable(int fd);

 private:
  int _listenFd = -1;
  int _clientFd = -1;
  int _port = 0;
};

}  // namespace kite::test
