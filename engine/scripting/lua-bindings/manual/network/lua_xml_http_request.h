// kt.XMLHttpRequest: a small request object for scripts over one record of
// the engine's HTTP client. Open with a method and URL, set headers, send;
// the response arrives on the main thread, fills status, headers and body,
// and calls the script's handler (kind 30) once per sent request.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "foundation/Ref.h"

struct lua_State;

namespace kite {

namespace network {
class HttpClient;
class HttpRequest;
class HttpResponse;
}  // namespace network

class LuaMinXmlHttpRequest : public Ref {
 public:
  enum class ResponseType : int { STRING = 0, ARRAY_BUFFER = 1, BLOB = 2, DOCUMENT = 3, JSON = 4 };

  LuaMinXmlHttpRequest();
  ~LuaMinXmlHttpRequest() override;

  // Ready state 1; a URL ending in ".json" asks for JSON text. GET, POST,
  // PUT and DELETE match in any case; any other method (HEAD, PATCH, ...) is
  // sent as written.
  void open(const std::string& method, const std::string& url);
  // Hands the record to the HTTP client (data goes as the body of POST and
  // PUT only). False when the object has sent already.
  bool send(const char* data, size_t length);
  bool hasSent() const { return !_httpRequest; }
  // Drops the response of the request in flight; ready state 0.
  void abort();

  // Stores value under name, joined to an earlier value by a comma. A name
  // that is not a header token, or a value with CR, LF or NUL, is refused
  // with a log line (false).
  bool setRequestHeader(const char* name, const char* value);
  // Every response header as "name: value\n", in name order.
  std::string getAllResponseHeaders() const;
  // The stored value (with its leading blank); null when there is none.
  const std::string* getResponseHeader(const std::string& name) const;
  std::map<std::string, std::string> getHttpHeader() const { return _httpHeader; }

  int getReadyState() const { return _readyState; }
  int getStatus() const { return _status; }
  const std::string& getStatusText() const { return _statusText; }
  const std::string& getBody() const { return _data; }
  bool hasError() const { return _errorFlag; }
  ResponseType getResponseType() const { return _responseType; }
  void setResponseType(ResponseType type) { _responseType = type; }
  bool getWithCredentials() const { return _withCredentials; }
  void setWithCredentials(bool value) { _withCredentials = value; }
  // The whole request's limit in milliseconds, as in a browser; 0: the HTTP
  // client's. Read when the request is sent.
  unsigned int getTimeout() const { return _timeout; }
  void setTimeout(unsigned int value) { _timeout = value; }
  const std::string& getUrl() const { return _url; }
  const std::string& getMethod() const { return _method; }

  void _setHttpRequestHeader();
  void _sendRequest();
  void _gotHeader(std::string line);

 private:
  void handleResponse(network::HttpResponse* response, unsigned ticket);

  std::string _url;
  std::string _method;
  std::string _data;
  int _readyState = 0;
  int _status = 0;
  std::string _statusText;
  ResponseType _responseType = ResponseType::STRING;
  unsigned int _timeout = 0;
  network::HttpRequest* _httpRequest = nullptr;
  bool _withCredentials = true;
  std::map<std::string, std::string> _httpHeader;
  std::map<std::string, std::string> _requestHeader;
  bool _errorFlag = false;
  bool _isAborted = false;
  unsigned _ticket = 0;  // the request whose response counts
};

}  // namespace kite

// The class kt.XMLHttpRequest; returns 1.
int register_xml_http_request(lua_State* L);
