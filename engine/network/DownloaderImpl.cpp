/*
 * Drives libcurl for the downloader. Single downloads reuse one easy handle, batches run their own
 * handles on a multi handle, and header probes make a fresh handle each time. Each transfer has a
 * Transfer record as the user data of its header, body and progress callbacks, which forward to
 * the functions stored for the current call. An AnswerCheck sits in front of those callbacks. When
 * libcurl ends a transfer without error but the check finds the answer incomplete, the code
 * becomes CURLE_PARTIAL_FILE and the check's reason is kept for getStrError. The mutex is
 * recursive because supportsResume and performBatchDownload call getHeader while holding it.
 */
#include "network/DownloaderImpl.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "foundation/FileUtils.h"
#include "network/CurlSupport.h"
#include "network/Downloader.h"

namespace kite::network {

// One transfer's state, the user data of its libcurl callbacks.
struct DownloaderImpl::Transfer {
  DownloaderImpl* impl = nullptr;
  DownloadUnit* unit = nullptr;
  curl_off_t resumeFrom = 0;  // > 0: a resumed transfer
  long status = 0;
  // First byte of the current response's Content-Range; -1 until one is seen and again at each
  // status line.
  long long rangeStart = -1;
  std::string range;
  AnswerCheck check;
};

DownloaderImpl::~DownloaderImpl() {
  if (_curlHandle) curl_easy_cleanup(_curlHandle);
}

// Only the first call sets up libcurl and the shared handle. It returns true even when
// curl_easy_init gave null, which performDownload then reports as CURLE_FAILED_INIT.
bool DownloaderImpl::init() {
  std::lock_guard<std::recursive_mutex> lock(_mutex);
  if (!_initialized) {
    curlGlobalInit();
    _curlHandle = curl_easy_init();
    _initialized = true;
  }
  return true;
}

size_t DownloaderImpl::onWrite(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  return t->impl->_writeFunc(data, size, count, t->unit);
}

// Tracks the status and range of each response; at the end of the headers of
// a resumed transfer's final answer, a whole answer starts the file over and
// a range from elsewhere empties it and fails the transfer (the next try
// starts afresh).
size_t DownloaderImpl::onHeader(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * count;
  const std::string line(data, n);
  // A status line starts a new response, so the range and both counters are forgotten; after a
  // redirect, only the final answer's bytes count.
  if (const long status = statusLineCode(line); status >= 0) {
    t->status = status;
    t->rangeStart = -1;
    // Each response (a redirect's too) announces its own size.
    t->unit->totalToDownload = 0;
    t->unit->downloaded = 0;
  } else if (contentRangeStart(line) >= 0) {
    t->rangeStart = contentRangeStart(line);
  } else if ((line == "\r\n" || line == "\n") && t->resumeFrom > 0 && t->status >= 200 &&
             (t->status < 300 || t->status >= 400)) {
    const RangeFit fit = t->status >= 400 ? RangeFit::WHOLE : rangeFit(t->status, t->rangeStart, t->resumeFrom);
    if (fit != RangeFit::CONTINUES && t->unit->fp) {
      std::fflush(t->unit->fp);
      // A failed truncate aborts the transfer rather than let the new body follow stale bytes.
      if (ftruncate(fileno(t->unit->fp), 0) != 0) return 0;
      std::rewind(t->unit->fp);
    }
    // Cleared so the range decision is made at most once per transfer.
    t->resumeFrom = 0;
    if (fit == RangeFit::UNUSABLE) return 0;
  }
  return n;
}

// The progress function's result is dropped and 0 is returned, so progress never aborts a
// transfer.
int DownloaderImpl::onProgress(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  t->impl->_progressFunc(t->unit, static_cast<double>(total), static_cast<double>(now));
  return 0;
}

// The body passes through the AnswerCheck before onWrite, so the check counts every byte written.
// FAILONERROR turns a status of 400 or more into a transfer error. The low-speed pair aborts a
// transfer that averages under 1 byte per second for 5 seconds.
void DownloaderImpl::setTransferOptions(CURL* h, Transfer* t) const {
  setCommonCurlOptions(h);
  curl_easy_setopt(h, CURLOPT_URL, t->unit->srcUrl.c_str());
  t->check.watch(h, &DownloaderImpl::onHeader, t, &DownloaderImpl::onWrite, t);
  curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &DownloaderImpl::onProgress);
  curl_easy_setopt(h, CURLOPT_XFERINFODATA, t);
  curl_easy_setopt(h, CURLOPT_FAILONERROR, 1L);
  // The atomic is read once, so a handle's set-up uses one value even if another thread changes it
  // meanwhile.
  const long timeout = _connectionTimeout;
  if (timeout > 0) curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, timeout);
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, 5L);
}

// Single downloads share _curlHandle and the stored functions, so they run one at a time under the
// mutex. The reset drops the previous transfer's options, including pointers to its Transfer. That
// Transfer lives on this frame for the whole blocking perform.
int DownloaderImpl::performDownload(DownloadUnit* unit, const WriteFunc& writeFunc,
                                    const ProgressFunc& progressFunc) {
  std::lock_guard<std::recursive_mutex> lock(_mutex);
  if (!_curlHandle) return _lastErrCode = CURLE_FAILED_INIT;
  curl_easy_reset(_curlHandle);
  Transfer t;
  t.impl = this;
  t.unit = unit;
  setTransferOptions(_curlHandle, &t);
  _writeFunc = writeFunc;
  _progressFunc = progressFunc;
  _lastErrCode = curl_easy_perform(_curlHandle);
  // The check's reason is kept only when libcurl reported success; otherwise getStrError shows
  // libcurl's own text.
  _lastFault = _lastErrCode == CURLE_OK ? t.check.fault() : "";
  if (!_lastFault.empty()) _lastErrCode = CURLE_PARTIAL_FILE;
  return _lastErrCode;
}

// The mutex is held for the whole batch, so single downloads and probes on other threads wait
// until it ends.
int DownloaderImpl::performBatchDownload(DownloadUnits& units, const WriteFunc& writeFunc,
                                         const ProgressFunc& progressFunc, const ErrorFunc& errorFunc) {
  std::lock_guard<std::recursive_mutex> lock(_mutex);
  if (units.empty()) return -1;
  CURLM* multi = curl_multi_init();
  // Probes the first unit's URL again before any handle is made.
  const bool resume = supportsResume(units.begin()->second.srcUrl);
  _writeFunc = writeFunc;
  _progressFunc = progressFunc;

  std::vector<std::unique_ptr<Transfer>> transfers;
  std::vector<CURL*> handles;
  for (auto& entry : units) {
    DownloadUnit& unit = entry.second;
    unit._reserved = this;
    // Units whose file did not open, or for which no handle could be made, are left out without an
    // error from this layer.
    if (!unit.fp) continue;
    CURL* h = curl_easy_init();
    if (!h) continue;
    auto t = std::make_unique<Transfer>();
    t->impl = this;
    t->unit = &unit;
    setTransferOptions(h, t.get());
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, 2L);
    // A temp file of 4096 bytes gives range "4096-" and resumeFrom 4096; a size of 0 or less sends
    // no range.
    if (resume && unit.resumeDownload) {
      const int64_t size = FileUtils::getInstance()->getFileSize(unit.storagePath + ".temp");
      if (size > 0) {
        // A plain range, not libcurl's resume, so a whole answer is taken too
        // (onHeader then starts the file over).
        t->resumeFrom = static_cast<curl_off_t>(size);
        t->range = std::to_string(size) + "-";
        curl_easy_setopt(h, CURLOPT_RANGE, t->range.c_str());
      }
    }
    const CURLMcode code = curl_multi_add_handle(multi, h);
    if (code != CURLM_OK) {
      errorFunc("Unable to add curl handler for " + unit.customId + ": [curl error]" + curl_multi_strerror(code),
                code, unit.customId);
      curl_easy_cleanup(h);
      continue;
    }
    // handles[i] and transfers[i] stay paired by index, which the completion loop uses to find a
    // handle's unit; the vector owns each Transfer until the function returns.
    handles.push_back(h);
    transfers.push_back(std::move(t));
  }

  int running = 0;
  // Repeats while libcurl asks to be called again. Only the first call's result decides whether
  // the wait loop runs; later failures are reported with an empty id while the loop goes on as
  // long as transfers are running.
  auto perform = [&] {
    CURLMcode code;
    do {
      code = curl_multi_perform(multi, &running);
    } while (code == CURLM_CALL_MULTI_PERFORM);
    if (code != CURLM_OK)
      errorFunc(std::string("Unable to continue the download process: [curl error]") + curl_multi_strerror(code),
                code, "");
    return code == CURLM_OK;
  };
  if (perform()) {
    while (running > 0) {
      // Waits up to 30 seconds for activity on any transfer's sockets and returns early when there
      // is some.
      curl_multi_wait(multi, nullptr, 0, 30000, nullptr);
      perform();
    }
  }
  // A failed or cut answer counts as short of its length, so the group
  // reports the unit and keeps its file out of place.
  int left = 0;
  while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
    if (msg->msg != CURLMSG_DONE) continue;
    for (size_t i = 0; i < handles.size(); ++i) {
      if (handles[i] != msg->easy_handle) continue;
      DownloadUnit* unit = transfers[i]->unit;
      // Example: a unit that got all 1000 bytes but failed the check is raised from total 1000 to
      // 1001; one that got 300 of 1000 keeps 1000, already short.
      if (msg->data.result != CURLE_OK || !transfers[i]->check.fault().empty())
        unit->totalToDownload = std::max(unit->totalToDownload, unit->downloaded + 1);
    }
  }
  // Each easy handle is removed from the multi handle before it is cleaned up, and the multi
  // handle goes last.
  for (CURL* h : handles) {
    curl_multi_remove_handle(multi, h);
    curl_easy_cleanup(h);
  }
  curl_multi_cleanup(multi);
  return 0;
}

// Uses a handle of its own, leaving _curlHandle untouched, but sets _lastErrCode and _lastFault as
// a download does. Once the probe completes, responseCode and contentSize are filled either way.
// valid needs a content type, a known length and a status below 400, so an answer without
// Content-Length (length -1) stays invalid.
int DownloaderImpl::getHeader(const std::string& url, HeaderInfo* info) {
  std::lock_guard<std::recursive_mutex> lock(_mutex);
  CURL* h = createCurlHandle(url);
  if (!h) return -1;
  curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
  AnswerCheck check;
  check.expectNoBody();
  // No callbacks are given: header lines and any body are only checked, then dropped.
  check.watch(h);
  const long timeout = _connectionTimeout;
  if (timeout > 0) curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, timeout);
  _lastErrCode = curl_easy_perform(h);
  _lastFault = _lastErrCode == CURLE_OK ? check.fault() : "";
  if (!_lastFault.empty()) _lastErrCode = CURLE_PARTIAL_FILE;
  int result = -1;
  if (_lastErrCode == CURLE_OK) {
    char* effective = nullptr;
    char* type = nullptr;
    curl_off_t length = -1;
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_EFFECTIVE_URL, &effective);
    curl_easy_getinfo(h, CURLINFO_CONTENT_TYPE, &type);
    curl_easy_getinfo(h, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    info->contentSize = static_cast<double>(length);
    info->responseCode = status;
    if (type && length != -1 && status < 400) {
      info->url = effective ? effective : "";
      info->contentType = type;
      info->valid = true;
    } else {
      info->valid = false;
    }
    result = 0;
  }
  curl_easy_cleanup(h);
  return result;
}

bool DownloaderImpl::supportsResume(const std::string& url) {
  std::lock_guard<std::recursive_mutex> lock(_mutex);
  HeaderInfo info;
  // Resuming is assumed only when the probe's final status is 206; a 200 answer counts as no
  // resume.
  return getHeader(url, &info) == 0 && info.valid && info.responseCode == 206;
}

std::string DownloaderImpl::getStrError() const {
  std::lock_guard<std::recursive_mutex> lock(_mutex);
  // The check's reason wins, since such transfers carry only the generic CURLE_PARTIAL_FILE code.
  return _lastFault.empty() ? curl_easy_strerror(static_cast<CURLcode>(_lastErrCode)) : _lastFault;
}

void DownloaderImpl::setConnectionTimeout(int seconds) { _connectionTimeout = seconds; }

int DownloaderImpl::getConnectionTimeout() const { return _connectionTimeout; }

}  // namespace kite::network
