// What the upload, download and fetch services share: libcurl transfers
// with peer verification on, the worker's hand-over to the main thread, log
// forms of URLs and the confinement of script paths.
#pragma once

#include <functional>
#include <mutex>
#include <string>

#include "network/CurlSupport.h"

// Status codes of downloads and fetches.
constexpr int KT_RESULT_ERROR = 0;
constexpr int KT_RESULT_PROGRESS = 1;
constexpr int KT_RESULT_SUCCESS = 2;

// Whole-transfer time-out of one try, in seconds.
constexpr long KT_TRANSFER_TIMEOUT = 30;
// Tries of one request.
constexpr int KT_TRANSFER_TRIES = 5;

// Ends a service's per-frame update; nothing once the director, and its
// schedules with it, is gone (the end of a run).
void unscheduleServiceUpdate(void* service);

// The URL as it may be logged: no user name or password, no query.
using kite::network::urlForLog;

// The absolute path a script's path names inside the writable folder, or ""
// when it leaves the folder (a ".." step, or an absolute path elsewhere).
std::string confinedPath(const std::string& path);

// The length the server reports for url (headers only), or -1 when it
// reports none, answers with an error status or cannot be reached.
// *answered (when given): whether a whole 2xx answer came.
long long httpContentLength(const std::string& url, bool* answered = nullptr);

// One GET of url from byte `from` (0: all of it).
struct HttpGet {
  std::string url;
  long long from = 0;
  // The whole resource's length learnt beforehand: a 200 answer without a
  // length of its own must bring that many bytes. -1: none.
  long long resourceLength = -1;
  // Called before the first body byte when the answer does not continue
  // from byte `from`: what was written starts afresh. False stops the try.
  // The whole resource is then taken; a range from another byte fails the try.
  std::function<bool()> onRestart;
  // Every body byte, in order. False stops the try.
  std::function<bool(const char* data, size_t size)> onData;
  // Expected and received byte counts of this try.
  std::function<void(double expected, double received)> onProgress;
};
// True when the transfer brought a whole answer with a 2xx status (a cut
// one is a failure: network::AnswerCheck). The status goes to *status.
bool httpGet(const HttpGet& get, long* status = nullptr);

// One POST of a multipart form: the text part name = value, then the file
// part fileField with the content of filePath. True on a whole answer with a
// 2xx status.
bool httpPostFile(const std::string& url, const std::string& name, const std::string& value,
                  const std::string& fileField, const std::string& filePath);

// A worker's latest status, read once by the main thread.
class TransferResult {
 public:
  void publish(int status, float progress);
  // Takes the waiting status, if any.
  bool take(int* status, float* progress);

 private:
  std::mutex _mutex;
  int _status = KT_RESULT_ERROR;
  float _progress = 0.0f;
  bool _ready = false;
};
