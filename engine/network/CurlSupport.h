// The one libcurl set-up every transfer of the engine and the game starts
// from, and the log form of URLs.
#pragma once

#include <curl/curl.h>

#include <string>

namespace kite::network {

// curl_global_init, once per process; createCurlHandle calls it.
void curlGlobalInit();

// Sets the options every transfer has: peers and host names verified,
// http(s) only (redirects included), no signals, no verbose output.
void setCommonCurlOptions(CURL* handle);
// A new easy handle for url with the common options; null when libcurl
// cannot make one.
CURL* createCurlHandle(const std::string& url);

// True for an "http://" or "https://" URL (scheme in any case).
bool isHttpUrl(const std::string& url);

// The URL as it may be logged: no user name or password, no query.
std::string urlForLog(const std::string& url);

// How the answer to a GET asked from byte `from` (> 0) lines up with the
// partial file of `from` bytes: a 206 whose Content-Range starts at `from`
// continues it; a whole answer (any other 2xx, or a 206 from byte 0) replaces
// it; a 206 from anywhere else (or without a Content-Range) fits neither.
enum class RangeFit { CONTINUES, WHOLE, UNUSABLE };
RangeFit rangeFit(long status, long long contentRangeStart, long long from);
// The first byte of a "Content-Range: bytes first-last/length" header line;
// -1 for any other line.
long long contentRangeStart(const std::string& headerLine);

// The reason phrase of an HTTP status ("OK" for 200); "" for an unknown code.
const char* httpReasonPhrase(long code);

}  // namespace kite::network
