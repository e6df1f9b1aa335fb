#include "network/HttpClient.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <new>
#include <thread>

#include "app/Director.h"
#include "foundation/Log.h"
#include "foundation/Scheduler.h"
#include "network/CurlSupport.h"
#include "network/HttpAsynConnection.h"
#include "network/HttpCookie.h"

namespace kite::network {

namespace {

HttpClient* s_httpClient = nullptr;
std::mutex s_httpClientMutex;

const char* methodText(HttpRequest::Type type) {
  switch (type) {
    case HttpRequest::Type::GET: return "GET";
    case HttpRequest::Type::POST: return "POST";
    case HttpRequest::Type::PUT: return "PUT";
    case HttpRequest::Type::DELETE: return "DELETE";
    default: return "";
  }
}

// Sets name to value, replacing a field of the same name (in any case).
void setField(std::vector<HttpField>* fields, const std::string& name, const std::string& value) {
  for (auto& f : *fields)
    if (strcasecmp(f.first.c_str(), name.c_str()) == 0) {
      f.second = value;
      return;
    }
  fields->emplace_back(name, value);
}

// The Set-Cookie value as a cookie of the request's host.
bool parseSetCookie(const std::string& header, const std::string& url, CookiesInfo* out) {
  CookiesInfo c;
  c.tailmatch = true;
  c.path = "/";
  c.expires = "0";
  const size_t hostStart = url.find("://") == std::string::npos ? 0 : url.find("://") + 3;
  c.domain = url.substr(hostStart, url.find_first_of(":/?#", hostStart) - hostStart);
  size_t pos = 0;
  bool first = true;
  while (pos <= header.size()) {
    const size_t end = std::min(header.find(';', pos), header.size());
    std::string part = header.substr(pos, end - pos);
    part.erase(0, part.find_first_not_of(" \t"));
    while (!part.empty() && (part.back() == ' ' || part.back() == '\t')) part.pop_back();
    const size_t eq = part.find('=');
    const std::string key = part.substr(0, eq);
    const std::string value = eq == std::string::npos ? "" : part.substr(eq + 1);
    if (first) {
      if (eq == std::string::npos || key.empty()) return false;
      c.name = key;
      c.value = value;
      first = false;
    } else if (strcasecmp(key.c_str(), "domain") == 0 && !value.empty()) {
      c.domain = value[0] == '.' ? value.substr(1) : value;
    } else if (strcasecmp(key.c_str(), "path") == 0 && !value.empty()) {
      c.path = value;
    } else if (strcasecmp(key.c_str(), "secure") == 0) {
      c.secure = true;
    } else if (strcasecmp(key.c_str(), "expires") == 0) {
      const time_t t = curl_getdate(value.c_str(), nullptr);
      if (t > 0) c.expires = std::to_string(static_cast<long>(t));
    } else if (strcasecmp(key.c_str(), "max-age") == 0) {
      c.expires = std::to_string(static_cast<long>(std::time(nullptr)) + std::atol(value.c_str()));
    }
    pos = end + 1;
  }
  *out = c;
  return true;
}

void copyMessage(char* message, const std::string& text) {
  std::strncpy(message, text.c_str(), 255);
  message[255] = '\0';
}

}  // namespace

HttpClient* HttpClient::getInstance() {
  std::lock_guard<std::mutex> lock(s_httpClientMutex);
  if (!s_httpClient) s_httpClient = new (std::nothrow) HttpClient();
  return s_httpClient;
}

void HttpClient::destroyInstance() {
  HttpClient* client;
  {
    std::lock_guard<std::mutex> lock(s_httpClientMutex);
    client = s_httpClient;
    s_httpClient = nullptr;
  }
  if (client) client->decreaseThreadCountAndMayDeleteThis();
}

HttpClient::HttpClient() : _scheduler(Director::getInstance()->getScheduler()) { curlGlobalInit(); }

HttpClient::~HttpClient() {
  if (HttpCookie* cookie = _cookie) {
    if (!_cookieFilename.get().empty()) cookie->writeFile();
    delete cookie;
  }
}

void HttpClient::enableCookies(const char* cookieFile) {
  std::lock_guard<std::mutex> lock(_cookieStoreMutex);
  const std::string name = cookieFile ? cookieFile : "";
  if (!name.empty()) {
    if (!_cookie) _cookie = new HttpCookie();
    _cookie.load()->setCookieFileName(name);
    _cookie.load()->readFile();
  }
  _cookieFilename.set(name);
}

void HttpClient::sendImmediate(HttpRequest* request) {
  if (!request) return;
  request->retain();
  auto* response = new (std::nothrow) HttpResponse(request);
  if (!response) {
    request->release();
    return;
  }
  {
    // Counted before the thread starts, so the client cannot go meanwhile.
    std::lock_guard<std::mutex> lock(_threadCountMutex);
    ++_threadCount;
  }
  std::thread(&HttpClient::networkThreadAlone, this, request, response).detach();
}

void HttpClient::networkThreadAlone(HttpRequest* request, HttpResponse* response) {
  char message[256] = {0};
  processResponse(response, message);
  {
    std::lock_guard<std::mutex> lock(_schedulerMutex);
    if (_scheduler) {
      _scheduler->performFunctionInKiteThread([this, request, response] {
        if (request->getCallback()) {
          request->getCallback()(this, response);
        } else if (request->getTarget() && request->getSelector()) {
          (request->getTarget()->*request->getSelector())(this, response);
        }
        response->release();
        request->release();
      });
    }
  }
  decreaseThreadCountAndMayDeleteThis();
}

void HttpClient::processResponse(HttpResponse* response, char* message) {
  HttpRequest* request = response->getHttpRequest();
  const std::string url = request->getUrl();
  auto fail = [&](const std::string& text) {
    copyMessage(message, text);
    kite::log("HTTP request to %s failed: %s", urlForLog(url).c_str(), message);
    response->_responseCode = -1;
    response->_succeed = false;
    response->_errorBuffer = message;
  };
  if (!isHttpUrl(url)) {
    fail("The URL is not an http(s) URL");
    return;
  }

  HttpConnectionRequest r;
  r.url = url;
  r.method = methodText(request->getRequestType());
  for (const auto& header : request->getHeaders()) {
    if (header.find_first_of("\r\n") != std::string::npos) {
      fail("A request header holds a line break");
      return;
    }
    const size_t colon = header.find(':');
    if (colon == std::string::npos)
      setField(&r.headers, header, header);
    else
      setField(&r.headers, header.substr(0, colon), header.substr(colon + 1));
  }
  if (r.method == "POST" || r.method == "PUT") {
    if (r.method == "PUT") setField(&r.headers, "Content-Type", "application/x-www-form-urlencoded");
    r.body = request->getRequestData();
    r.bodySize = request->getRequestDataSize();
  }
  r.connectTimeout = getTimeoutForConnect();
  r.maxBodySize = getMaxResponseSize();

  const std::string cookieFile = getCookieFilename();
  HttpCookie* store = cookieFile.empty() ? nullptr : _cookie.load();
  CookiesInfo cookie;
  if (store && store->getMatchCookie(url, &cookie))
    r.cookie = cookie.name + "=" + cookie.value;

  HttpAsynConnection connection;
  connection.srcURL = url;
  connection.sslFile = serverTrustName();
  connection.startRequest(r);

  if (!connection.connError.empty()) {
    fail(connection.connError);
    return;
  }
  response->_responseCode = connection.responseCode;
  if (store) {
    CookiesInfo c;
    for (const auto& line : connection.setCookies)
      if (parseSetCookie(line, url, &c)) store->updateOrAddCookie(c);
  }
  std::string text = "HTTP/1.1 " + std::to_string(connection.responseCode) + " " + connection.statusString + "\n";
  for (const auto& field : connection.responseHeader) text += field.first + ": " + field.second + "\n";
  text.pop_back();
  response->_responseHeader.insert(response->_responseHeader.end(), text.begin(), text.end());
  response->_responseData.insert(response->_responseData.end(), connection.responseData.begin(),
                                 connection.responseData.end());
  response->_succeed = true;
}

void HttpClient::decreaseThreadCountAndMayDeleteThis() {
  bool last;
  {
    std::lock_guard<std::mutex> lock(_threadCountMutex);
    last = --_threadCount == 0;
  }
  if (last) delete this;
}

}  // namespace kite::network
