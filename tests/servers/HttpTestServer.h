// A small threaded HTTP/1.1 server on 127.0.0.1 for network tests: each path
// serves one resource, with modes for ranges, missing lengths, error
// statuses, dropped connections, ranges from the wrong byte, bodies sent a
// byte at a time or held back until the test lets them go, per-resource
// response headers (redirects, cookies, types) and a TLS mode with a
// self-signed certificate. Every request is recorded. One connection per
// request unless kept alive; answers cut inside their headers, chunked ones.
#pragma once

#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "servers/TestListener.h"
#include "servers/TestTls.h"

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
    int headStatus = 0;          // non-zero: the status HEAD requests answer
    std::vector<std::pair<std::string, std::string>> headers = {};  // added to every answer
    long rangeFrom = -1;         // >= 0: a ranged answer starts here, whatever was asked
    int dripMs = 0;              // > 0: the body goes one byte per dripMs milliseconds
    bool dropInHeaders = false;  // with dropFirst: cut halfway through the header block instead
    bool chunked = false;        // the body goes in chunks of at most 7 bytes, without Content-Length
    bool lengthOnHeadOnly = false;  // only HEAD answers tell the length; others end with the connection
  };
  // A resource answering status with a Location of target.
  static Resource redirect(const std::string& target, int status = 302);
  struct Request {
    std::string method;
    std::string target;  // path and query
    std::map<std::string, std::string> headers;  // names in lower case
    std::vector<std::string> rawHeaders;         // the header lines as received
    std::string body;
    std::string header(const std::string& name) const;
  };

  HttpTestServer();
  ~HttpTestServer();
  HttpTestServer(const HttpTestServer&) = delete;
  HttpTestServer& operator=(const HttpTestServer&) = delete;

  // False when no port could be bound. tls: every connection is TLS with the
  // certificate of testCertificateDer().
  bool start(bool tls = false);
  void stop();

  void serve(const std::string& path, const Resource& resource);
  // "http://127.0.0.1:port" + path ("https" in TLS mode).
  std::string url(const std::string& path) const;
  int port() const { return _listener.port(); }

  // On: answers keep their connection open for the client's next request
  // (bodies of a known length only). Off at first.
  void setKeepAlive(bool on);
  // Connections accepted so far.
  int connections() const;

  // Lets held bodies go on (now and for later requests).
  void release();
  // Blocks until a request is holding its body back (or the server stops).
  void waitUntilHolding();

  std::vector<Request> requests() const;
  int count(const std::string& method, const std::string& path) const;

 private:
  void handle(int fd);
  // False when the connection ends with the answer.
  bool answer(ServerStream& stream, const Request& request);

  TestListener _listener;
  bool _tls = false;
  bool _stopping = false;
  bool _released = false;
  bool _keepAlive = false;
  int _connections = 0;
  int _holding = 0;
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
