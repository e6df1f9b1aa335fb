// The result of one HTTP request: success, status, header text and body.
#pragma once

#include <string>
#include <vector>

#include "network/HttpRequest.h"

namespace kite::network {

// Filled in by HttpClient as a friend; holds a retain on its request from construction to
// destruction.
class HttpResponse : public Ref {
 public:
  explicit HttpResponse(HttpRequest* request);
  ~HttpResponse() override;

  HttpRequest* getHttpRequest() const { return _request; }
  bool isSucceed() const { return _succeed; }
  // Pointers to the buffers themselves, so callers may read or change them in place.
  std::vector<char>* getResponseData() { return &_responseData; }
  std::vector<char>* getResponseHeader() { return &_responseHeader; }
  long getResponseCode() const { return _responseCode; }
  // Empty unless the request failed; then at most 255 characters.
  const char* getErrorBuffer() const { return _errorBuffer.c_str(); }

  void setSucceed(bool value) { _succeed = value; }
  void setResponseCode(long value) { _responseCode = value; }
  void setErrorBuffer(const std::string& value) { _errorBuffer = value; }

 private:
  friend class HttpClient;
  HttpRequest* _request;
  bool _succeed = false;
  std::vector<char> _responseData;
  std::vector<char> _responseHeader;
  // -1 when the request failed before any status arrived; otherwise the server's status, 404
  // included.
  long _responseCode = 0;
  std::string _errorBuffer;
};

}  // namespace kite::network
