/*
 * Wraps libcurl easy handles for one-shot transfers. Every handle comes from the engine's
 * createCurlHandle with a 30-second whole-transfer limit, and an AnswerCheck watching the handle
 * judges whether the answer arrived whole. httpGet passes a GetContext through the header, body
 * and progress callbacks, so the status and range can be checked before any body byte reaches the
 * caller. finish performs, cleans up and logs in one place. The file also confines script paths to
 * the writable folder and hands a worker's status to the main thread under a mutex.
 */
#include "classes/services/ServiceSupport.h"

#include <curl/curl.h>

#include "app/Director.h"
#include "foundation/FileUtils.h"
#include "foundation/Log.h"

namespace {

// A handle with the engine's transfer options and a whole-transfer limit.
CURL* newHandle(const std::string& url) {
  CURL* h = kite::network::createCurlHandle(url);
  if (h) curl_easy_setopt(h, CURLOPT_TIMEOUT, KT_TRANSFER_TIMEOUT);
  return h;
}

long responseCode(CURL* h) {
  long code = 0;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &code);
  return code;
}

bool isSuccess(long code) { return code >= 200 && code < 300; }

// Performs and releases h, whose answers check follows; true for a whole
// 2xx answer. The status goes to *status when given.
bool finish(CURL* h, const kite::network::AnswerCheck& check, const std::string& url, const char* what,
            long* status = nullptr) {
  const CURLcode res = curl_easy_perform(h);
  // The status is read before curl_easy_cleanup, after which the handle must not be used.
  const long code = responseCode(h);
  curl_easy_cleanup(h);
  if (status) *status = code;
  // The AnswerCheck is consulted only when curl completed the transfer, because a curl error
  // already explains the failure.
  const std::string fault = res == CURLE_OK ? check.fault() : "";
  if (res == CURLE_OK && fault.empty() && isSuccess(code)) return true;
  // The answer check's fault is logged first. Otherwise a completed transfer, or one that failed
  // after a status of 300 or more, logs the status: a 404 gives "HTTP status 404". A time-out
  // before any response (code 0) logs curl's own message instead.
  if (!fault.empty())
    kite::log("%s of %s failed: %s", what, urlForLog(url).c_str(), fault.c_str());
  else if (res == CURLE_OK || code >= 300)
    kite::log("%s of %s failed: HTTP status %ld", what, urlForLog(url).c_str(), code);
  else
    kite::log("%s of %s failed: %s", what, urlForLog(url).c_str(), curl_easy_strerror(res));
  return false;
}

struct GetContext {
  const HttpGet* get;
  CURL* handle;
  bool started = false;
  // -1 means the latest response carried no Content-Range.
  long long rangeStart = -1;  // of the latest response
};

size_t receiveHeader(char* data, size_t size, size_t count, void* user) {
  auto* c = static_cast<GetContext*>(user);
  const std::string line(data, size * count);
  // A status line starts a new response, for example after a redirect, so an earlier response's
  // Content-Range cannot apply to this one.
  if (kite::network::statusLineCode(line) >= 0) c->rangeStart = -1;
  else if (kite::network::contentRangeStart(line) >= 0) c->rangeStart = kite::network::contentRangeStart(line);
  return size * count;
}

size_t receiveBody(char* data, size_t size, size_t count, void* user) {
  auto* c = static_cast<GetContext*>(user);
  const size_t n = size * count;
  // Returning fewer bytes than given, here 0, makes libcurl abort the transfer with a write error.
  // This is how an error page or an unusable range is kept from onData.
  if (!c->started) {
    const long code = responseCode(c->handle);
    if (!isSuccess(code)) return 0;  // an error page is not the resource
    c->started = true;
    using kite::network::RangeFit;
    const RangeFit fit =
        c->get->from == 0 ? RangeFit::CONTINUES : kite::network::rangeFit(code, c->rangeStart, c->get->from);
    // onRestart also runs for an unusable range, just before that try fails.
    if (fit != RangeFit::CONTINUES && c->get->onRestart && !c->get->onRestart()) return 0;
    if (fit == RangeFit::UNUSABLE) {
      kite::log("download of %s: the answer starts at byte %lld, not at %lld; the file starts afresh",
                urlForLog(c->get->url).c_str(), c->rangeStart, c->get->from);
      return 0;
    }
  }
  if (c->get->onData && !c->get->onData(data, n)) return 0;
  return n;
}

int reportProgress(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
  auto* c = static_cast<GetContext*>(user);
  // This always returns 0, so progress reports never abort a transfer. The counts cover this try
  // only and leave out the `from` offset.
  if (c->get->onProgress) c->get->onProgress(static_cast<double>(total), static_cast<double>(now));
  return 0;
}

}  // namespace

void unscheduleServiceUpdate(void* service) {
  // Once the director is gone there is no scheduler to ask, so nothing is done.
  if (kite::Director::hasInstance()) kite::Director::getInstance()->getScheduler()->unscheduleUpdate(service);
}

std::string confinedPath(const std::string& path) {
  // A ".." step is refused before either form of path is examined, so neither form can climb out.
  if (path.empty() || kite::FileUtils::hasParentDirectoryStep(path)) return "";
  std::string root = kite::FileUtils::getInstance()->getWritablePath();
  if (root.empty()) return "";
  if (root.back() != '/') root += '/';
  if (path[0] == '/') {
    // With root /data/w/, "/data/w/a" and "/data/w" pass, while "/data/wx" fails because the
    // prefix compared includes the trailing slash.
    if (path.compare(0, root.size(), root) == 0 || path + "/" == root) return path;
    return "";
  }
  return kite::FileUtils::isContainedRelativePath(path) ? root + path : "";
}

long long httpContentLength(const std::string& url, bool* answered) {
  if (answered) *answered = false;
  CURL* h = newHandle(url);
  if (!h) return -1;
  // CURLOPT_NOBODY makes the request a HEAD. The length stays -1 when the server sends no
  // Content-Length.
  curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
  kite::network::AnswerCheck check;
  check.expectNoBody();
  check.watch(h);
  const CURLcode res = curl_easy_perform(h);
  const long code = responseCode(h);
  curl_off_t length = -1;
  curl_easy_getinfo(h, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
  curl_easy_cleanup(h);
  // Unlike finish, a curl error's text is used here as the fault.
  const std::string fault = res == CURLE_OK ? check.fault() : curl_easy_strerror(res);
  if (!fault.empty() || !isSuccess(code)) {
    kite::log("length of %s unknown: %s", urlForLog(url).c_str(), !fault.empty() ? fault.c_str() : "HTTP error status");
    return -1;
  }
  if (answered) *answered = true;
  // After a whole 2xx answer, *answered is true even when the length is -1. This separates "no
  // length reported" from a failed request.
  return static_cast<long long>(length);
}

bool httpGet(const HttpGet& get, long* status) {
  CURL* h = newHandle(get.url);
  if (!h) return false;
  GetContext context{&get, h};
  std::string range;
  // A positive `from` asks for an open-ended range: from = 1000 sends "1000-".
  if (get.from > 0) {
    range = std::to_string(get.from) + "-";
    curl_easy_setopt(h, CURLOPT_RANGE, range.c_str());
  }
  kite::network::AnswerCheck check;
  check.expectResourceLength(get.resourceLength);
  check.watch(h, receiveHeader, &context, receiveBody, &context);
  // Progress reporting is off by default in libcurl, and the callback set below is called only
  // with it switched on.
  curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, reportProgress);
  curl_easy_setopt(h, CURLOPT_XFERINFODATA, &context);
  return finish(h, check, get.url, "download", status);
}

bool httpPostFile(const std::string& url, const std::string& name, const std::string& value,
                  const std::string& fileField, const std::string& filePath) {
  CURL* h = newHandle(url);
  if (!h) return false;
  curl_mime* form = curl_mime_init(h);
  curl_mimepart* part = curl_mime_addpart(form);
  curl_mime_name(part, name.c_str());
  curl_mime_data(part, value.data(), value.size());
  part = curl_mime_addpart(form);
  curl_mime_name(part, fileField.c_str());
  // When the file cannot be attached, the handle is cleaned up without any request being sent.
  bool ok = curl_mime_filedata(part, filePath.c_str()) == CURLE_OK;
  curl_mime_type(part, "application/octet-stream");
  curl_easy_setopt(h, CURLOPT_MIMEPOST, form);
  kite::network::AnswerCheck check;
  check.watch(h);
  if (ok) {
    ok = finish(h, check, url, "upload");
  } else {
    kite::log("upload to %s failed: the file cannot be read", urlForLog(url).c_str());
    curl_easy_cleanup(h);
  }
  // The form is freed only after the handle that used it has been cleaned up, on both branches.
  curl_mime_free(form);
  return ok;
}

void TransferResult::publish(int status, float progress) {
  std::lock_guard<std::mutex> lock(_mutex);
  // An unread status is overwritten, so the main thread sees only the latest one.
  _status = status;
  _progress = progress;
  _ready = true;
}

bool TransferResult::take(int* status, float* progress) {
  std::lock_guard<std::mutex> lock(_mutex);
  if (!_ready) return false;
  // Clearing the flag makes each published status taken once. A second take before the next
  // publish returns false and leaves the outputs untouched.
  _ready = false;
  *status = _status;
  *progress = _progress;
  return true;
}
