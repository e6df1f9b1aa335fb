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

// Easy handles kept after a whole answer with their open connection, for the
// next transfer to the same scheme, host and port; at most
// kKeptConnectionHandles, the oldest closed first.
constexpr size_t kKeptConnectionHandles = 4;
// A kept handle for url's origin with the common options and url set, or
// else createCurlHandle(url).
CURL* takeConnectionHandle(const std::string& url);
// Keeps handle, its options reset, under the origin of the URL it ended at.
// Only for a whole answer: a failed transfer's handle is cleaned up instead,
// closing its connection.
void keepConnectionHandle(CURL* handle);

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
// The code of a status line ("HTTP/1.1 206 Partial Content"), which starts
// each answer's header block (a redirect's too): 0 when it has none, -1 for
// any other line.
long statusLineCode(const std::string& headerLine);

// Follows the answers of one transfer through its header and body callbacks,
// because libcurl takes an answer cut inside its header block, or one short
// of a length it did not read itself, as complete. The last answer is whole
// only when its header block ended and its body holds every byte its length
// announces: Content-Length, a 206's Content-Range, or for a 200 the length
// learnt beforehand.
class AnswerCheck {
 public:
  using Callback = size_t (*)(char* data, size_t size, size_t count, void* user);
  // Installs the check's header and body callbacks on handle; each hands the
  // bytes on to the given one (null: header lines dropped, body discarded).
  void watch(CURL* handle, Callback header = nullptr, void* headerUser = nullptr, Callback body = nullptr,
             void* bodyUser = nullptr);
  // The whole resource's length learnt beforehand (a HEAD's); -1: none.
  void expectResourceLength(long long bytes) { _resourceLength = bytes; }
  // For a transfer that asks for the headers only.
  void expectNoBody() { _noBody = true; }
  // After a transfer libcurl ended without error: "" when the last answer is
  // whole, else what is wrong with it.
  std::string fault() const;
  // Body bytes of the last answer, as the body callback took them.
  long long bodyBytes() const { return _body; }

 private:
  static size_t onHeader(char* data, size_t size, size_t count, void* user);
  static size_t onBody(char* data, size_t size, size_t count, void* user);

  Callback _header = nullptr;
  void* _headerUser = nullptr;
  Callback _bodyOut = nullptr;
  void* _bodyUser = nullptr;
  long long _resourceLength = -1;
  bool _noBody = false;
  // The last answer's.
  bool _started = false;
  bool _ended = false;
  bool _chunked = false;
  long _status = 0;
  long long _length = -1;
  long long _rangeFirst = -1;
  long long _rangeLast = -1;
  long long _body = 0;
};

// True for an HTTP token (a method or a header name): one or more of the
// letters, digits and "!#$%&'*+-.^_`|~".
bool isHttpToken(const std::string& text);

// The reason phrase of an HTTP status ("OK" for 200); "" for an unknown code.
const char* httpReasonPhrase(long code);

}  // namespace kite::network
