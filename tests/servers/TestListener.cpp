/*
 * Accepts loopback TCP connections on a port the system picks and runs the handler on a thread of
 * its own for each connection. start binds, listens and launches the accept thread; acceptLoop
 * records each open descriptor and spawns a worker for it; serve runs the handler, then forgets
 * and closes the descriptor; stop shuts every socket down so blocked handlers and the pending
 * accept return, then joins every thread.
 */
#include "servers/TestListener.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kite::test {

bool TestListener::start(Handler handler) {
  _handler = std::move(handler);
  _stopping = false;
  _listenFd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (_listenFd < 0) return false;
  int one = 1;
  setsockopt(_listenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system choose a free port; getsockname below reads the chosen one back into
  // addr.
  addr.sin_port = 0;
  socklen_t len = sizeof addr;
  if (::bind(_listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(_listenFd, 64) != 0 ||
      ::getsockname(_listenFd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    ::close(_listenFd);
    _listenFd = -1;
    return false;
  }
  _port = ntohs(addr.sin_port);
  _acceptThread = std::thread(&TestListener::acceptLoop, this);
  return true;
}

void TestListener::stop() {
  if (_listenFd < 0) return;
  {
    std::lock_guard<std::mutex> lock(_mutex);
    _stopping = true;
    // Shutting the open connections down makes handlers blocked in a read see the end, so the
    // worker joins below can finish.
    for (int fd : _open) ::shutdown(fd, SHUT_RDWR);
  }
  ::shutdown(_listenFd, SHUT_RDWR);
  // The accept thread is joined before the workers because it is the only thread that adds to
  // _workers.
  if (_acceptThread.joinable()) _acceptThread.join();
  for (auto& t : _workers) t.join();
  _workers.clear();
  ::close(_listenFd);
  _listenFd = -1;
}

void TestListener::acceptLoop() {
  for (;;) {
    const int fd = ::accept(_listenFd, nullptr, nullptr);
    if (fd < 0) {
      // A client that gave up before the accept (ECONNABORTED), a signal or a
      // short of descriptors ends only that accept; a shut listener ends the loop.
      if (errno == EBADF || errno == EINVAL || errno == ENOTSOCK) return;
      std::lock_guard<std::mutex> lock(_mutex);
      if (_stopping) return;
      continue;
    }
    std::lock_guard<std::mutex> lock(_mutex);
    if (_stopping) {
      ::close(fd);
      return;
    }
    _open.insert(fd);
    _workers.emplace_back(&TestListener::serve, this, fd);
  }
}

void TestListener::serve(int fd) {
  _handler(fd);
  std::lock_guard<std::mutex> lock(_mutex);
  // The descriptor leaves _open under the lock before it is closed, so stop never shuts down a
  // number the system may already have handed to a new connection.
  _open.erase(fd);
  ::close(fd);
}

}  // namespace kite::test
