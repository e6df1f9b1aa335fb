// A small threaded HTTP/1.1 server on 127.0.0.1 for network tests: each path
// serves one resource, with modes for ranges, missing lengths, error
// statuses, dropped connections and bodies held back until the test lets
// them go. Every request is recorded. One connection per request.
#pragma once

#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace kite::test {

class HttpTestServer {
 public:
  struct Resource {
    std::string body;
    int status = 200;            // the answer to every request of the path
    bool reportLength = true;    // false: no Content-Length, the body ends with the connection
    bool ranges = true;          // false: a Range header is ignored (200, whole body)
    int failFirst = 0;           // the first n requests other than HEAD answer failStatus
    int failStatus = 500;
    int dropFirst = 0;           // the first n requests other than HEAD are cut off:
    long dropAfter = -1;         //   after this many body bytes, -1: before any answer
    long holdAfter = -1;         // >= 0: send this many body bytes, then wait for release()
  };
  struct Request {
    std::string method;
    std::string target;  // path and query
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
    std::string header(const std::string& name) const;
  };

  HttpTestServer();
  ~HttpTestServer();
  HttpTestServer(const HttpTestServer&) = delete;
  HttpTestServer& operator=(const HttpTestServer&) = delete;

  // False when no port could be bound.
  bool start();
  void stop();

  void serve(const std::string& path, const Resource& resource);
  // "http://127.0.0.1:port" + path.
  std::string url(const std::string& path) const;
  int port() const { return _port; }

  // Lets held bodies go on (now and for later requests).
  void release();
  // Blocks until a request is holding its body back (or the server stops).
  void waitUntilHolding();

  std::vector<Request> requests() const;
  int count(const std::string& method, const std::string& path) const;

 private:
  void acceptLoop();
  void handle(int fd);
  void answer(int fd, const Request& request);

  int _listenFd = -1;
  int _port = 0;
  bool _stopping = false;
  bool _released = false;
  int _holding = 0;
  std::thread _acceptThread;
  std::vector<std::thread> _workers;
  std::set<int> _open;
  std::map<std::string, Resource> _resources;
  std::map<std::string, int> _served;  // non-HEAD requests per path, for the fail/drop counts
  std::vector<Request> _requests;
  mutable std::mutex _mutex;
  std::condition_variable _changed;
};

// The parts of a multipart/form-data body, by name: (filename, content type, content).
struct FormPart {
  std::string filename;
  std::string contentType;
  std::string content;
};
std::map<std::string, FormPart> parseMultipart(const HttpTestServer::Request& request);

}  // namespace kite::test
