// One HTTP transfer of the client over libcurl, run on the calling thread:
// collects the final response's status, header fields and body, and decides
// whether the server is trusted (optionally anchored to one DER certificate
// from the resources).
#pragma once

#include <atomic>
#include <string>
#include <utility>
#include <vector>

namespace kite::network {

// A header name and value.
using HttpField = std::pair<std::string, std::string>;

struct HttpConnectionRequest {
  std::string url;
  std::string method;              // empty: none set (a GET)
  std::vector<HttpField> headers;  // one per name
  const char* body = nullptr;      // sent when bodySize > 0
  size_t bodySize = 0;
  std::string cookie;              // "name=value" or empty
  long connectTimeout = 30;        // seconds
  long totalTimeoutMs = 60000;     // the whole transfer, milliseconds; 0: no limit
  long maxRedirects = 10;
  size_t maxBodySize = 64u << 20;
};

class HttpAsynConnection {
 public:
  // Runs the transfer to its end; finish is set afterwards.
  void startRequest(const HttpConnectionRequest& request);

  // The CA blob libcurl is given when sslFile is set: the certificate as PEM,
  // or "" when "<sslFile>.der" is missing or unreadable (the server is then
  // rejected).
  std::string trustAnchor() const;

  std::atomic<bool> finish{false};
  std::string srcURL;
  std::string sslFile;  // resource name without ".der"; empty: the system's anchors
  std::vector<HttpField> responseHeader;  // received order, repeats joined by ", "
  std::vector<std::string> setCookies;    // each Set-Cookie value of the final response
  std::vector<char> responseData;
  long getDataTime = 0;
  long responseCode = 0;
  std::string statusString;
  long responseError = 0;  // the status when it lies outside 200..299
  std::string connError;   // empty unless the connection failed

 private:
  static size_t onHeader(char* data, size_t size, size_t count, void* user);
  static size_t onData(char* data, size_t size, size_t count, void* user);
  void beginResponse(long code);

  size_t _maxBodySize = 0;
  bool _tooLarge = false;
};

}  // namespace kite::network
