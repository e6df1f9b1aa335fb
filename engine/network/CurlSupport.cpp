#include "network/CurlSupport.h"

#include <strings.h>

#include <cerrno>
#include <cstdlib>

#include <mutex>

namespace kite::network {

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

void setCommonCurlOptions(CURL* h) {
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_VERBOSE, 0L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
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
  if (status != 206) return RangeFit::WHOLE;
  if (contentRangeStart == from) return RangeFit::CONTINUES;
  return contentRangeStart == 0 ? RangeFit::WHOLE : RangeFit::UNUSABLE;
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
