#include "support/TcpPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace kite::test {

namespace {

constexpr int KT_PEER_WAIT_MS = 10000;

// Polls again after a signal interruption; returns false on timeout or poll error. Hang-up and
// error states also count as ready, and the next send or recv then reports them.
bool waitFor(int fd, short events) {
  pollfd p{fd, events, 0};
  int rc;
  do rc = poll(&p, 1, KT_PEER_WAIT_MS);
  while (rc < 0 && errno == EINTR);
  return rc > 0;
}

// The zeroed address has port 0, so the kernel picks a free port; getsockname reads it back.
int bindLoopback(int* port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof(addr);
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    close(fd);
    return -1;
  }
  *port = ntohs(addr.sin_port);
  return fd;
}

}  // namespace

TcpPeer::TcpPeer(int receiveBuffer) {
  _listenFd = bindLoopback(&_port);
  if (_listenFd < 0) return;
  // Set before listen so accepted connections inherit it.
  if (receiveBuffer > 0) setsockopt(_listenFd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof(receiveBuffer));
  if (listen(_listenFd, 4) != 0) {
    close(_listenFd);
    _listenFd = -1;
  }
}

TcpPeer::~TcpPeer() {
  closeClient();
  if (_listenFd >= 0) close(_listenFd);
}

bool TcpPeer::accept() {
  if (_listenFd < 0 || !waitFor(_listenFd, POLLIN)) return false;
  _clientFd = ::accept4(_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
  return _clientFd >= 0;
}

bool TcpPeer::send(const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    if (!waitFor(_clientFd, POLLOUT)) return false;
    // MSG_NOSIGNAL turns a closed peer into an error return instead of SIGPIPE; a return of 0 also
    // counts as failure.
    const ssize_t n = ::send(_clientFd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

std::string TcpPeer::receive(size_t n) {
  std::string out;
  char buf[4096];
  while (out.size() < n && waitFor(_clientFd, POLLIN)) {
    // Never asks for more than is still missing, so bytes of a following frame stay in the socket.
    const size_t want = std::min(sizeof(buf), n - out.size());
    const ssize_t got = ::recv(_clientFd, buf, want, 0);
    if (got < 0 && errno == EINTR) continue;
    // 0 means the client ended the stream; the bytes so far are returned.
    if (got <= 0) break;
    out.append(buf, static_cast<size_t>(got));
  }
  return out;
}

std::string TcpPeer::receiveFrame() {
  const std::string head = receive(4);
  if (head.size() < 4) return std::string();
  uint32_t len = 0;
  // Little-endian: the bytes 05 00 00 00 give 5. A short header gives an empty string.
  for (int k = 0; k < 4; ++k) len |= static_cast<uint32_t>(static_cast<unsigned char>(head[k])) << (8 * k);
  return receive(len);
}

void TcpPeer::closeClient() {
  if (_clientFd >= 0) close(_clientFd);
  _clientFd = -1;
}

std::string TcpPeer::le32(uint32_t value) {
  std::string out(4, '\0');
  // For example, 258 becomes 02 01 00 00.
  for (int k = 0; k < 4; ++k) out[k] = static_cast<char>((value >> (8 * k)) & 0xFF);
  return out;
}

std::string TcpPeer::frame(const std::string& payload) {
  return le32(static_cast<uint32_t>(payload.size())) + payload;
}

int TcpPeer::unusedPort() {
  int port = 0;
  const int fd = bindLoopback(&port);
  if (fd < 0) return 0;
  close(fd);  // bound, never listened: nothing accepts on it now
  return port;
}

// A negative fd gives false without polling.
bool TcpPeer::waitReadable(int fd) { return fd >= 0 && waitFor(fd, POLLIN); }
bool TcpPeer::waitWritable(int fd) { return fd >= 0 && waitFor(fd, POLLOUT); }

}  // namespace kite::test
