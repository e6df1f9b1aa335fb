/*
 * Runs each download on a detached thread that holds a shared pointer to the downloader. The
 * thread writes into "<storagePath>.temp" through the transfer layer and renames that file into
 * place on success. prepareDownload opens the temp file first. The single or batch path then
 * performs the transfer, closes the file and reports either an error or a success. Every report
 * goes through post, which runs the owner's callback on the main thread only if the downloader
 * still exists then. Batches run in groups of KT_BATCH_GROUP_SIZE, one after another, and end with
 * a single success carrying the batch id.
 */
#include "network/Downloader.h"

#include <cerrno>
#include <cstring>
#include <thread>

#include "app/Director.h"
#include "foundation/FileUtils.h"
#include "foundation/Log.h"
#include "foundation/Scheduler.h"
#include "network/CurlSupport.h"
#include "network/DownloaderImpl.h"

namespace kite::network {

namespace {

// Returns fwrite's item count straight to libcurl, which passes size 1, so a short disk write
// returns fewer bytes than offered and libcurl stops the transfer with a write error.
size_t writeToUnitFile(const void* data, size_t size, size_t count, DownloadUnit* unit) {
  return std::fwrite(data, size, count, unit->fp);
}

}  // namespace

// The scheduler is the one current when the downloader is built, and every later report is posted
// to it; the transfer layer starts with a 5 second connect time-out.
Downloader::Downloader()
    : _fileUtils(FileUtils::getInstance()),
      _scheduler(Director::getInstance()->getScheduler()),
      _downloaderImpl(new DownloaderImpl()) {
  _downloaderImpl->init();
  _downloaderImpl->setConnectionTimeout(5);
}

Downloader::~Downloader() = default;

void Downloader::setConnectionTimeout(int seconds) {
  if (seconds < 0) return;
  _downloaderImpl->setConnectionTimeout(seconds);
}

int Downloader::getConnectionTimeout() const { return _downloaderImpl->getConnectionTimeout(); }

// Captures a weak pointer so a queued callback never keeps the downloader alive; if the last owner
// let go before the main thread runs it, fn is skipped. shared_from_this needs the downloader
// already owned by a shared_ptr.
void Downloader::post(std::function<void(Downloader*)> fn) {
  std::weak_ptr<Downloader> weak = shared_from_this();
  _scheduler->performFunctionInKiteThread([weak, fn] {
    if (auto self = weak.lock()) fn(self.get());
  });
}

// The error is copied into the closure, so the worker's strings may go away first; the owner's
// callback is looked up when the closure runs, not when it is posted.
void Downloader::notifyError(ErrorCode code, const std::string& message, const std::string& customId, int curlm,
                             int curle) {
  Error error;
  error.code = code;
  error.message = message;
  error.customId = customId;
  error.curlm_code = curlm;
  error.curle_code = curle;
  post([error](Downloader* d) {
    if (d->_onError) d->_onError(error);
  });
}

void Downloader::reportProgress(double total, double downloaded, const std::string& url,
                                const std::string& customId) {
  post([=](Downloader* d) {
    if (d->_onProgress) d->_onProgress(total, downloaded, url, customId);
  });
}

void Downloader::reportSuccess(const std::string& url, const std::string& storagePath, const std::string& customId) {
  post([=](Downloader* d) {
    if (d->_onSuccess) d->_onSuccess(url, storagePath, customId);
  });
}

// On every failure unit->fp stays null, which callers take as already reported. Example:
// "cache/a.png" gives directory "cache/" and file "cache/a.png.temp"; "a.png", with no slash, is
// an INVALID_URL.
void Downloader::prepareDownload(DownloadUnit* unit) {
  unit->downloaded = 0;
  unit->totalToDownload = 0;
  unit->fp = nullptr;
  const size_t slash = unit->storagePath.find_last_of("/\\");
  if (slash == std::string::npos) {
    notifyError(ErrorCode::INVALID_URL, "Invalid url or filename not exist error: " + unit->srcUrl, unit->customId);
    return;
  }
  const std::string dir = unit->storagePath.substr(0, slash + 1);
  // A failed createDirectory is not checked here; it surfaces as the fopen failure below.
  if (!_fileUtils->isDirectoryExist(dir)) _fileUtils->createDirectory(dir);
  const std::string temp = unit->storagePath + ".temp";
  // Appending keeps an earlier partial download's bytes; otherwise "wb" truncates any leftover
  // temp file.
  const bool append = _supportResuming && unit->resumeDownload && _fileUtils->isFileExist(temp);
  unit->fp = std::fopen(_fileUtils->getSuitableFOpen(temp).c_str(), append ? "ab" : "wb");
  if (!unit->fp) {
    // errno is read at once, before building the message can change it.
    const int err = errno;
    notifyError(ErrorCode::CREATE_FILE, "Can not create file " + temp + ": errno " + std::to_string(err),
                unit->customId);
  }
}

bool Downloader::moveIntoPlace(const DownloadUnit& unit) {
  if (_fileUtils->renameFile(unit.storagePath + ".temp", unit.storagePath)) return true;
  const int err = errno;
  notifyError(ErrorCode::CREATE_FILE, "Can not create file " + unit.storagePath + ": errno " + std::to_string(err),
              unit.customId);
  return false;
}

void Downloader::downloadAsync(const std::string& srcUrl, const std::string& storagePath,
                               const std::string& customId) {
  // The thread gets its own shared pointer, so the downloader outlives the thread's work even if
  // the owner drops it.
  std::thread(&Downloader::downloadToFP, shared_from_this(), srcUrl, storagePath, customId).detach();
}

void Downloader::batchDownloadAsync(const DownloadUnits& units, const std::string& batchId) {
  std::thread(&Downloader::batchDownloadSync, shared_from_this(), units, batchId).detach();
}

void Downloader::downloadToFP(const std::string& srcUrl, const std::string& storagePath,
                              const std::string& customId) {
  std::shared_ptr<Downloader> self = shared_from_this();
  DownloadUnit unit;
  unit.srcUrl = srcUrl;
  unit.storagePath = storagePath;
  unit.customId = customId;
  prepareDownload(&unit);
  if (!unit.fp) return;

  // Progress is reported only when the byte count changed, so libcurl's repeated calls without new
  // data do not flood the main thread; returning 0 lets the transfer go on.
  const int res = _downloaderImpl->performDownload(
      &unit, writeToUnitFile, [this](DownloadUnit* u, double total, double downloaded) {
        if (u->totalToDownload == 0) u->totalToDownload = total;
        if (downloaded != u->downloaded) {
          u->downloaded = downloaded;
          reportProgress(total, downloaded, u->srcUrl, u->customId);
        }
        return 0;
      });
  std::fclose(unit.fp);
  unit.fp = nullptr;
  if (res != 0) {
    // Deleting the partial file means the next try of a single download starts from byte 0.
    _fileUtils->removeFile(storagePath + ".temp");
    notifyError(ErrorCode::CURL_EASY_ERROR, "Unable to download file: [curl error]" + _downloaderImpl->getStrError(),
                customId, 0, res);
    // urlForLog strips user name, password and query before the URL reaches the log.
    kite::log("download of %s failed: %s", urlForLog(srcUrl).c_str(), _downloaderImpl->getStrError().c_str());
    return;
  }
  if (moveIntoPlace(unit)) reportSuccess(srcUrl, storagePath, customId);
}

// Resume support is asked once, with the first unit's URL, and holds for the whole batch while
// prepareDownload picks append or truncate. Units are grouped in the map's order: 45 units give
// groups of 20, 20 and 5. The closing success is sent even for an empty map and whatever the
// groups' errors.
void Downloader::batchDownloadSync(DownloadUnits units, const std::string& batchId) {
  std::shared_ptr<Downloader> self = shared_from_this();
  if (!units.empty()) {
    _supportResuming = _downloaderImpl->supportsResume(units.begin()->second.srcUrl);
    DownloadUnits group;
    for (auto& entry : units) {
      group.emplace(entry.first, entry.second);
      if (group.size() == KT_BATCH_GROUP_SIZE) {
        groupBatchDownload(group);
        group.clear();
      }
    }
    if (!group.empty()) groupBatchDownload(group);
  }
  reportSuccess("", "", batchId);
  _supportResuming = false;
}

void Downloader::groupBatchDownload(DownloadUnits& units) {
  // Units whose file failed to open are still passed on; the transfer layer skips any with a null
  // fp.
  for (auto& entry : units) prepareDownload(&entry.second);
  _downloaderImpl->performBatchDownload(
      units, writeToUnitFile,
      [this](DownloadUnit* u, double total, double downloaded) {
        if (u->totalToDownload == 0) u->totalToDownload = total;
        if (downloaded == u->downloaded) return 0;
        u->downloaded = downloaded;
        reportProgress(total, downloaded, u->srcUrl, u->customId);
        return 0;
      },
      [this](const std::string& message, int code, const std::string& customId) {
        notifyError(ErrorCode::CURL_MULTI_ERROR, message, customId, code, 0);
      });
  for (auto& entry : units) {
    DownloadUnit& unit = entry.second;
    if (unit.fp) {
      std::fclose(unit.fp);
      unit.fp = nullptr;
    } else {
      continue;  // its preparation reported the error
    }
    // Success needs a nonzero announced total that was reached. A server that announced no length
    // leaves total 0 and lands here. The transfer layer raises the total past downloaded for a
    // failed or cut answer, so those land here as well.
    if (unit.downloaded < unit.totalToDownload || unit.totalToDownload == 0) {
      notifyError(ErrorCode::NETWORK, "Unable to download file", unit.customId);
    } else if (moveIntoPlace(unit)) {
      reportSuccess(unit.srcUrl, unit.storagePath, unit.customId);
    }
  }
}

}  // namespace kite::network
