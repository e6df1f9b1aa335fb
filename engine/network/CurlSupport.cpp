/*
 * Wraps libcurl for HTTP transfers: shared handle options, a process-wide pool of finished handles
 * kept per origin so their connections can be reused, and checks on an answer's header and body.
 * takeConnectionHandle reuses the newest pooled handle for the same scheme, host and port.
 * keepConnectionHandle resets a handle, pools it and evicts the oldest when the pool is full.
 * AnswerCheck sits between libcurl and the caller's callbacks, tracking status, lengths and bytes
 * so fault() can spot a cut-off answer.
 */
#include "network/CurlSupport.h"

#include <strings.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <deque>
#include <iterator>
#include <mutex>
#include <utility>

namespace kite::network {

// call_once makes concurrent first callers run the global init exactly once.
void curlGlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

CURL* createCurlHandle(const std::string& url) {
  curlGlobalInit();
  CURL* h = curl_easy_init();
  if (!h) return nullptr;
  setCommonCurlOptions(h);
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  return h;
}

// NOSIGNAL keeps libcurl from using signals, which matters when transfers run on several threads.
// Requests and redirects are limited to http and https, with certificate and host name checks on.
void setCommonCurlOptions(CURL* h) {
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_VERBOSE, 0L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
}

namespace {

// "scheme://host:port" in lower case; "" for a URL libcurl cannot read.
std::string originOf(const char* url) {
  CURLU* u = curl_url();
  std::string origin;
  char* scheme = nullptr;
  char* host = nullptr;
  char* port = nullptr;
  if (u && curl_url_set(u, CURLUPART_URL, url, 0) == CURLUE_OK &&
      curl_url_get(u, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
      curl_url_get(u, CURLUPART_HOST, &host, 0) == CURLUE_OK &&
      curl_url_get(u, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK) {
    origin = std::string(scheme) + "://" + host + ":" + port;
    for (char& c : origin) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  curl_free(scheme);
  curl_free(host);
  curl_free(port);
  curl_url_cleanup(u);
  return origin;
}

// Idle handles paired with the origin they last talked to, guarded by the mutex.
struct KeptHandles {
  std::mutex mutex;
  std::deque<std::pair<std::string, CURL*>> handles;  // oldest first
};

KeptHandles& keptHandles() {
  static auto* kept = new KeptHandles();  // lives to the end of the process, with its connections
  return *kept;
}

}  // namespace

CURL* takeConnectionHandle(const std::string& url) {
  const std::string origin = originOf(url.c_str());
  CURL* h = nullptr;
  if (!origin.empty()) {
    KeptHandles& kept = keptHandles();
    std::lock_guard<std::mutex> lock(kept.mutex);
    // Searched newest first, so the most recently used connection to the origin is reused.
    for (auto it = kept.handles.rbegin(); it != kept.handles.rend(); ++it)
      if (it->first == origin) {
        h = it->second;
        // std::next(it).base() is the forward iterator to the same element that it points at.
        kept.handles.erase(std::next(it).base());
        break;
      }
  }
  if (!h) return createCurlHandle(url);
  // Options are set again because keepConnectionHandle reset the handle.
  setCommonCurlOptions(h);
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  return h;
}

void keepConnectionHandle(CURL* h) {
  char* effective = nullptr;
  curl_easy_getinfo(h, CURLINFO_EFFECTIVE_URL, &effective);
  // The effective URL is where the transfer ended after redirects, so the handle is filed under
  // that origin.
  const std::string origin = effective ? originOf(effective) : std::string();
  // No option keeps pointing into the finished transfer's data; the open
  // connections stay.
  curl_easy_reset(h);
  // Handles without a readable origin are not kept and are cleaned up below.
  CURL* closed = h;
  if (!origin.empty()) {
    KeptHandles& kept = keptHandles();
    std::lock_guard<std::mutex> lock(kept.mutex);
    kept.handles.emplace_back(origin, h);
    closed = nullptr;
    // Over the limit, the oldest handle is evicted; its cleanup happens after the lock is
    // released.
    if (kept.handles.size() > kKeptConnectionHandles) {
      closed = kept.handles.front().second;
      kept.handles.pop_front();
    }
  }
  if (closed) curl_easy_cleanup(closed);
}

bool isHttpUrl(const std::string& url) {
  return strncasecmp(url.c_str(), "http://", 7) == 0 || strncasecmp(url.c_str(), "https://", 8) == 0;
}

std::string urlForLog(const std::string& url) {
  std::string out = url.substr(0, url.find_first_of("?#"));
  const size_t scheme = out.find("://");
  const size_t hostStart = scheme == std::string::npos ? 0 : scheme + 3;
  const size_t hostEnd = out.find('/', hostStart);
  const size_t at = out.rfind('@', hostEnd == std::string::npos ? out.size() : hostEnd);
  if (at != std::string::npos && at >= hostStart) out.erase(hostStart, at + 1 - hostStart);
  return out;
}

RangeFit rangeFit(long status, long long contentRangeStart, long long from) {
  // A range answer continues the download only if it starts where asked. With from 1000: a 206
  // starting at 1000 continues. A 206 starting at 0, or any other status, is the whole resource. A
  // 206 starting at 500 is unusable.
  if (status != 206) return RangeFit::WHOLE;
  if (contentRangeStart == from) return RangeFit::CONTINUES;
  return contentRangeStart == 0 ? RangeFit::WHOLE : RangeFit::UNUSABLE;
}

long statusLineCode(const std::string& line) {
  // -1 for a non-status line and 0 if no space follows the version; HTTP/1.1 206 Partial Content
  // gives 206.
  if (line.compare(0, 5, "HTTP/") != 0) return -1;
  const size_t sp = line.find(' ');
  return sp == std::string::npos ? 0 : std::strtol(line.c_str() + sp + 1, nullptr, 10);
}

long long contentRangeStart(const std::string& line) {
  if (strncasecmp(line.c_str(), "Content-Range:", 14) != 0) return -1;
  const size_t bytes = line.find("bytes ", 14);
  if (bytes == std::string::npos) return -1;
  const char* first = line.c_str() + bytes + 6;
  if (*first < '0' || *first > '9') return -1;
  char* end = nullptr;
  errno = 0;
  const long long start = std::strtoll(first, &end, 10);
  return errno == 0 && *end == '-' ? start : -1;
}

namespace {

// The number at the start of text (after blanks); -1 when there is none or it overflows.
long long leadingCount(const char* text) {
  while (*text == ' ' || *text == '\t') ++text;
  if (*text < '0' || *text > '9') return -1;
  errno = 0;
  const long long n = std::strtoll(text, nullptr, 10);
  return errno == 0 ? n : -1;
}

}  // namespace

// Stores the caller's callbacks and points libcurl's header and write callbacks at this object,
// which must therefore outlive the transfer.
void AnswerCheck::watch(CURL* h, Callback header, void* headerUser, Callback body, void* bodyUser) {
  _header = header;
  _headerUser = headerUser;
  _bodyOut = body;
  _bodyUser = bodyUser;
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &AnswerCheck::onHeader);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, this);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &AnswerCheck::onBody);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, this);
}

size_t AnswerCheck::onHeader(char* data, size_t size, size_t count, void* user) {
  auto* self = static_cast<AnswerCheck*>(user);
  const size_t n = size * count;
  const std::string line(data, n);
  // Every status line starts a new answer and resets the state, so after redirects or interim
  // answers only the last answer is judged.
  if (const long status = statusLineCode(line); status >= 0) {
    self->_started = true;
    self->_ended = false;
    self->_chunked = false;
    self->_status = status;
    self->_length = -1;
    self->_rangeFirst = self->_rangeLast = -1;
    self->_body = 0;
  } else if (line == "\r\n" || line == "\n") {
    self->_ended = true;
  } else if (strncasecmp(line.c_str(), "Content-Length:", 15) == 0) {
    self->_length = leadingCount(line.c_str() + 15);
  } else if (strncasecmp(line.c_str(), "Transfer-Encoding:", 18) == 0) {
    self->_chunked = strcasestr(line.c_str() + 18, "chunked") != nullptr;
  } else if (contentRangeStart(line) >= 0) {
    self->_rangeFirst = contentRangeStart(line);
    // The range end is the number after the dash that follows "bytes "; an unreadable end leaves
    // _rangeLast at -1.
    const char* dash = std::strchr(line.c_str() + line.find("bytes "), '-');
    self->_rangeLast = dash ? leadingCount(dash + 1) : -1;
  }
  // The caller's callback decides what libcurl receives back; without one, the whole line is
  // accepted.
  return self->_header ? self->_header(data, size, count, self->_headerUser) : n;
}

size_t AnswerCheck::onBody(char* data, size_t size, size_t count, void* user) {
  auto* self = static_cast<AnswerCheck*>(user);
  const size_t taken = self->_bodyOut ? self->_bodyOut(data, size, count, self->_bodyUser) : size * count;
  self->_body += static_cast<long long>(taken);
  return taken;
}

std::string AnswerCheck::fault() const {
  if (!_started) return "No answer came";
  if (!_ended) return "The answer was cut off inside its header block";
  // An empty string means no fault; answers that carry no body are never counted as cut off.
  if (_noBody || _status < 200 || _status == 204 || _status == 304) return "";
  long long expected = -1;
  // The expected size comes from Content-Length unless the body is chunked. Otherwise it comes
  // from a 206 range span (bytes 100-199 means 100), else, for a 200, from _resourceLength. -1
  // means unknown, and nothing is checked.
  if (_length >= 0 && !_chunked)
    expected = _length;
  else if (_status == 206 && _rangeFirst >= 0 && _rangeLast >= _rangeFirst)
    expected = _rangeLast - _rangeFirst + 1;
  else if (_status == 200)
    expected = _resourceLength;
  if (expected >= 0 && _body < expected)
    return "The answer was cut off after " + std::to_string(_body) + " of its " + std::to_string(expected) +
           " bytes";
  return "";
}

bool isHttpToken(const std::string& text) {
  if (text.empty()) return false;
  for (const char c : text) {
    const unsigned char u = static_cast<unsigned char>(c);
    // The u test keeps strchr from matching the terminating NUL when c is 0.
    if (!(std::isalnum(u) || (u && std::strchr("!#$%&'*+-.^_`|~", u)))) return false;
  }
  return true;
}

// Unlisted codes give an empty string.
const char* httpReasonPhrase(long code) {
  switch (code) {
    case 100: return "Continue";
    case 101: return "Switching Protocols";
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 203: return "Non-Authoritative Information";
    case 204: return "No Content";
    case 205: return "Reset Content";
    case 206: return "Partial Content";
    case 300: return "Multiple Choices";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 402: return "Payment Required";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 406: return "Not Acceptable";
    case 407: return "Proxy Authentication Required";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 410: return "Gone";
    case 411: return "Length Required";
    case 412: return "Precondition Failed";
    case 413: return "Content Too Large";
    case 414: return "URI Too Long";
    case 415: return "Unsupported Media Type";
    case 416: return "Range Not Satisfiable";
    case 417: return "Expectation Failed";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    case 505: return "HTTP Version Not Supported";
    default: return "";
  }
}

}  // namespace kite::network
