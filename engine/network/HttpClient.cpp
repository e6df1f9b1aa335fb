/*
 * Runs each request on a detached thread of its own and returns the result through the scheduler:
 * sendImmediate retains the request, makes its response and starts networkThreadAlone, which calls
 * processResponse and then posts the callback. processResponse builds an HttpConnectionRequest,
 * runs one HttpAsynConnection on that thread, and copies the status, header text, body and
 * Set-Cookie values out. _threadCount starts at 1 for the singleton's own hold and also counts
 * each running thread and each posted callback not yet run; the decrement that reaches zero
 * deletes the client.
 */
#include "network/HttpClient.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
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

// UNSET gives an empty method, which leaves the connection's method unset, a GET.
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
  // Matching ignores case; the first spelling of the name is kept and only its value is replaced.
  for (auto& f : *fields)
    if (strcasecmp(f.first.c_str(), name.c_str()) == 0) {
      f.second = value;
      return;
    }
  fields->emplace_back(name, value);
}

std::string lowered(std::string text) {
  for (char& ch : text) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return text;
}

// The URL's host as written: without scheme, user information and port.
std::string requestHost(const std::string& url) {
  const size_t scheme = url.find("://");
  const size_t start = scheme == std::string::npos ? 0 : scheme + 3;
  std::string host = url.substr(start, url.find_first_of("/?#", start) - start);
  const size_t at = host.rfind('@');
  if (at != std::string::npos) host.erase(0, at + 1);
  if (!host.empty() && host[0] == '[') return host.substr(0, host.find(']') + 1);
  return host.substr(0, host.find(':'));
}

// True for digits and dots only (an empty text too), for any text with a colon, and for a leading
// bracket.
bool isAddressLiteral(const std::string& host) {
  return host.find_first_not_of("0123456789.") == std::string::npos || host.find(':') != std::string::npos ||
         (!host.empty() && host[0] == '[');
}

// Domain matching of RFC 6265 section 5.1.3, in any letter case.
bool domainMatches(std::string host, std::string domain) {
  host = lowered(host);
  domain = lowered(domain);
  if (domain.empty()) return false;
  if (host == domain) return true;
  // Host "a.example.com" matches "example.com" because its last 11 characters agree and the one
  // before them is '.'; "badexample.com" fails on that dot.
  return host.size() > domain.size() && host.compare(host.size() - domain.size(), domain.size(), domain) == 0 &&
         host[host.size() - domain.size() - 1] == '.' && !isAddressLiteral(host);
}

// The expiry max-age seconds from now, saturated.
std::string expiryAfter(const std::string& maxAge) {
  // strtoll gives 0 for a text without digits, so the expiry is then now; "3600" gives an hour
  // ahead.
  const long long delta = std::strtoll(maxAge.c_str(), nullptr, 10);
  long long when = 0;
  if (__builtin_add_overflow(static_cast<long long>(std::time(nullptr)), delta, &when))
    when = delta < 0 ? std::numeric_limits<long long>::min() : std::numeric_limits<long long>::max();
  return std::to_string(when);
}

// The Set-Cookie value as a cookie of the request's host, or of the domain it
// names when the host domain-matches that (RFC 6265 section 5.3 step 6).
bool parseSetCookie(const std::string& header, const std::string& url, CookiesInfo* out) {
  CookiesInfo c;
  c.tailmatch = true;
  c.path = "/";
  c.expires = "0";
  const std::string host = requestHost(url);
  c.domain = host;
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
      // "=x" or "flag" as the first part drops the whole header.
      if (eq == std::string::npos || key.empty()) return false;
      c.name = key;
      c.value = value;
      first = false;
    } else if (strcasecmp(key.c_str(), "domain") == 0 && !value.empty()) {
      const std::string domain = value[0] == '.' ? value.substr(1) : value;
      c.domain = domainMatches(host, domain) ? domain : host;
    } else if (strcasecmp(key.c_str(), "path") == 0 && !value.empty()) {
      c.path = value;
    } else if (strcasecmp(key.c_str(), "secure") == 0) {
      c.secure = true;
    } else if (strcasecmp(key.c_str(), "expires") == 0) {
      const time_t t = curl_getdate(value.c_str(), nullptr);
      // curl_getdate gives -1 for a date it cannot read, which keeps the earlier expiry; Expires
      // and Max-Age apply in header order, so the later one wins.
      if (t > 0) c.expires = std::to_string(static_cast<long>(t));
    } else if (strcasecmp(key.c_str(), "max-age") == 0) {
      c.expires = expiryAfter(value);
    }
    pos = end + 1;
  }
  *out = c;
  return true;
}

void copyMessage(char* message, const std::string& text) {
  // At most 255 characters fit the 256-byte buffer; longer texts are cut.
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
  // Drops the singleton's count outside the lock: the client goes now if nothing else counts, else
  // with the last request thread or posted callback.
  if (client) client->decreaseThreadCountAndMayDeleteThis();
}

HttpClient::HttpClient() : _scheduler(Director::getInstance()->getScheduler()) { curlGlobalInit(); }

HttpClient::~HttpClient() {
  // Runs on whichever thread drops the count to zero; the file is written only while a file name
  // is set.
  if (HttpCookie* cookie = _cookie) {
    if (!_cookieFilename.get().empty()) cookie->writeFile();
    delete cookie;
  }
}

void HttpClient::enableCookies(const char* cookieFile) {
  std::lock_guard<std::mutex> lock(_cookieStoreMutex);
  const std::string name = cookieFile ? cookieFile : "";
  if (!name.empty()) {
    // The store is made once and kept: an empty name only clears the file name, which
    // processResponse reads as cookies off.
    if (!_cookie) _cookie = new HttpCookie();
    _cookie.load()->setCookieFileName(name);
    _cookie.load()->readFile();
  }
  _cookieFilename.set(name);
}

void HttpClient::sendImmediate(HttpRequest* request) {
  if (!request) return;
  // Dropped by the posted callback; the response adds a retain of its own.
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
      // The posted call counts as a request of the client until it has run,
      // so its callback never receives a client deleted by destroyInstance.
      {
        std::lock_guard<std::mutex> countLock(_threadCountMutex);
        ++_threadCount;
      }
      // Runs on the scheduler's thread; the callback function wins over target and selector.
      _scheduler->performFunctionInKiteThread([this, request, response] {
        const ktHttpRequestCallback callback = request->getCallback();
        if (callback) {
          callback(this, response);
        } else if (request->getTarget() && request->getSelector()) {
          (request->getTarget()->*request->getSelector())(this, response);
        }
        response->release();
        request->release();
        decreaseThreadCountAndMayDeleteThis();
      });
    }
  }
  decreaseThreadCountAndMayDeleteThis();
}

void HttpClient::processResponse(HttpResponse* response, char* message) {
  HttpRequest* request = response->getHttpRequest();
  const std::string url = request->getUrl();
  // A failure gives code -1, no success, and the message, cut to 255 characters, as error text.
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
  // A method set on the request wins over the type's; an empty one skips the token check.
  r.method = request->getMethod().empty() ? methodText(request->getRequestType()) : request->getMethod();
  if (!r.method.empty() && !isHttpToken(r.method)) {
    fail("The method is not an HTTP token");
    return;
  }
  for (const auto& header : request->getHeaders()) {
    // A line break would add request lines of its own, so the request fails unsent.
    if (header.find_first_of("\r\n") != std::string::npos) {
      fail("A request header holds a line break");
      return;
    }
    const size_t colon = header.find(':');
    // Without a colon the whole text is both name and value; after one, the value keeps its
    // leading space: "Accept: a" gives ("Accept", " a").
    if (colon == std::string::npos)
      setField(&r.headers, header, header);
    else
      setField(&r.headers, header.substr(0, colon), header.substr(colon + 1));
  }
  const HttpRequest::Type type = request->getRequestType();
  if (type == HttpRequest::Type::POST || type == HttpRequest::Type::PUT) {
    // PUT replaces the caller's Content-Type, while POST keeps it. An empty body has size 0 and is
    // not sent.
    if (type == HttpRequest::Type::PUT) setField(&r.headers, "Content-Type", "application/x-www-form-urlencoded");
    r.body = request->getRequestData();
    r.bodySize = request->getRequestDataSize();
  }
  r.connectTimeout = getTimeoutForConnect();
  // The request's milliseconds win; otherwise the client's seconds are scaled, 60 giving 60000.
  r.totalTimeoutMs = request->getTimeout() ? static_cast<long>(request->getTimeout())
                                           : getTimeoutForTransfer() * 1000L;
  r.maxBodySize = getMaxResponseSize();

  const std::string cookieFile = getCookieFilename();
  HttpCookie* store = cookieFile.empty() ? nullptr : _cookie.load();
  CookiesInfo cookie;
  // Sent only while a file name is set, and only the one cookie getMatchCookie picks.
  if (store && store->getMatchCookie(url, &cookie))
    r.cookie = cookie.name + "=" + cookie.value;

  HttpAsynConnection connection;
  connection.srcURL = url;
  connection.sslFile = serverTrustName();
  connection.startRequest(r);

  if (!connection.connError.empty()) {
    // Only a connection failure fails the response: a 404 or 500 still counts as success with that
    // code.
    fail(connection.connError);
    return;
  }
  response->_responseCode = connection.responseCode;
  if (store) {
    CookiesInfo c;
    for (const auto& line : connection.setCookies)
      if (parseSetCookie(line, url, &c)) store->updateOrAddCookie(c);
  }
  // Status 200, "OK" and one Content-Type field give "HTTP/1.1 200 OK\nContent-Type: text/plain";
  // the status line's newline always leaves pop_back a character to drop.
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
  // Deleted after unlocking because the mutex is a member; callers must touch no member after this
  // call.
  if (last) delete this;
}

}  // namespace kite::network
