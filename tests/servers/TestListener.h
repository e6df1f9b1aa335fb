// The listening half of the test servers: a port on 127.0.0.1 chosen by the
// system, one thread per accepted connection running the server's handler.
#pragma once

#include <functional>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace kite::test {

class TestListener {
 public:
  // Serves one connection; the listener closes fd when it returns.
  using Handler = std::function<void(int fd)>;

  TestListener() = default;
  ~TestListener() { stop(); }
  TestListener(const TestListener&) = delete;
  TestListener& operator=(const TestListener&) = delete;

  // False when no port could be bound.
  bool start(Handler handler);
  // Cuts every open connection and waits for the handlers.
  void stop();
  int port() const { return _port; }

 private:
  void acceptLoop();
  void serve(int fd);

  Handler _handler;
  int _listenFd = -1;
  int _port = 0;
  bool _stopping = false;
  std::thread _acceptThread;
  std::vector<std::thread> _workers;
  std::set<int> _open;
  std::mutex _mutex;
};

}  // namespace kite::test
