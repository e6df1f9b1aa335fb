// One HTTP request of the client: method, URL, body, headers, the caller's
// tag and user data, and where the response goes.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "foundation/Ref.h"

namespace kite::network {

class HttpClient;
class HttpResponse;

typedef void (Ref::*SEL_HttpResponse)(HttpClient* client, HttpResponse* response);
#define KT_HTTPRESPONSE_SELECTOR(_SELECTOR) static_cast<kite::network::SEL_HttpResponse>(&_SELECTOR)

typedef std::function<void(HttpClient* client, HttpResponse* response)> ktHttpRequestCallback;

class HttpRequest : public Ref {
 public:
  enum class Type { GET = 0, POST = 1, PUT = 2, DELETE = 3, UNSET = 4 };

  HttpRequest() = default;
  ~HttpRequest() override;

  void setRequestType(Type type) { _requestType = type; }
  Type getRequestType() const { return _requestType; }
  // A method sent as written in place of the type's when not empty (HEAD
  // asks for no body); a text that is not an HTTP token fails the request
  // unsent. A body goes only with the POST and PUT types.
  void setMethod(const std::string& method) { _method = method; }
  const std::string& getMethod() const { return _method; }

  void setUrl(const std::string& url) { _url = url; }
  const std::string& getUrl() const { return _url; }

  void setRequestData(const char* buffer, size_t len);
  const char* getRequestData() const { return _requestData.data(); }
  size_t getRequestDataSize() const { return _requestData.size(); }

  void setTag(const std::string& tag) { _tag = tag; }
  const std::string& getTag() const { return _tag; }

  void setUserData(void* userData) { _userData = userData; }
  void* getUserData() const { return _userData; }

  // The target is retained (an earlier one released).
  void setResponseCallback(Ref* target, SEL_HttpResponse selector);
  // Used instead of target and selector when set.
  void setResponseCallback(const ktHttpRequestCallback& callback) { _callback = callback; }
  Ref* getTarget() const { return _target; }
  SEL_HttpResponse getSelector() const { return _selector; }
  const ktHttpRequestCallback& getCallback() const { return _callback; }

  // The whole transfer's limit in milliseconds; 0: the client's
  // getTimeoutForTransfer.
  void setTimeout(unsigned int milliseconds) { _timeoutMs = milliseconds; }
  unsigned int getTimeout() const { return _timeoutMs; }

  // Each a field name, a colon and the value.
  void setHeaders(const std::vector<std::string>& headers) { _headers = headers; }
  const std::vector<std::string>& getHeaders() const { return _headers; }

 private:
  Type _requestType = Type::UNSET;
  std::string _method;
  std::string _url;
  std::vector<char> _requestData;
  std::string _tag;
  Ref* _target = nullptr;
  SEL_HttpResponse _selector = nullptr;
  ktHttpRequestCallback _callback;
  void* _userData = nullptr;
  std::vector<std::string> _headers;
  unsigned int _timeoutMs = 0;
};

}  // namespace kite::network
