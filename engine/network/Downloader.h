// Downloads files in the background, singly or in batches, each into
// "<destination>.temp" moved into place when complete. Progress, success and
// errors reach the owner on the main thread. Owned through a shared pointer.
#pragma once

#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

namespace kite {
class FileUtils;
class Scheduler;
}

namespace kite::network {

class DownloaderImpl;

struct DownloadUnit {
  std::string srcUrl;
  std::string storagePath;
  std::string customId;
  FILE* fp = nullptr;           // the open ".temp" file; set by the downloader
  bool resumeDownload = false;  // continue an earlier partial download
  double downloaded = 0;
  double totalToDownload = 0;   // 0 while not announced
  void* _reserved = nullptr;    // the transfer layer's
};
typedef std::unordered_map<std::string, DownloadUnit> DownloadUnits;

class Downloader : public std::enable_shared_from_this<Downloader> {
 public:
  enum class ErrorCode {
    CREATE_FILE = 0,
    NETWORK = 1,
    NO_NEW_VERSION = 2,
    UNCOMPRESS = 3,
    CURL_UNINIT = 4,
    CURL_MULTI_ERROR = 5,
    CURL_EASY_ERROR = 6,
    INVALID_URL = 7,
  };
  struct Error {
    ErrorCode code = ErrorCode::NETWORK;
    int curlm_code = 0;
    int curle_code = 0;
    std::string message;
    std::string customId;
  };
  typedef std::function<void(const Error& error)> ErrorCallback;
  typedef std::function<void(double total, double downloaded, const std::string& url, const std::string& customId)>
      ProgressCallback;
  typedef std::function<void(const std::string& url, const std::string& storagePath, const std::string& customId)>
      SuccessCallback;

  // Units per group of a batch.
  static constexpr size_t KT_BATCH_GROUP_SIZE = 20;

  Downloader();
  ~Downloader();
  Downloader(const Downloader&) = delete;
  Downloader& operator=(const Downloader&) = delete;

  void setErrorCallback(const ErrorCallback& callback) { _onError = callback; }
  void setProgressCallback(const ProgressCallback& callback) { _onProgress = callback; }
  void setSuccessCallback(const SuccessCallback& callback) { _onSuccess = callback; }

  // Seconds to connect (0: libcurl's default), passed to the transfer layer;
  // negative values are ignored.
  void setConnectionTimeout(int seconds);
  // The transfer layer's connect time-out.
  int getConnectionTimeout() const;

  void downloadAsync(const std::string& srcUrl, const std::string& storagePath, const std::string& customId = "");
  // The units are copied for the batch's thread; one success with batchId
  // (empty url and path) ends the batch.
  void batchDownloadAsync(const DownloadUnits& units, const std::string& batchId = "");

 private:
  void prepareDownload(DownloadUnit* unit);
  void downloadToFP(const std::string& srcUrl, const std::string& storagePath, const std::string& customId);
  void batchDownloadSync(DownloadUnits units, const std::string& batchId);
  void groupBatchDownload(DownloadUnits& units);
  // Moves the finished ".temp" into place; a CREATE_FILE error when it fails.
  bool moveIntoPlace(const DownloadUnit& unit);

  void notifyError(ErrorCode code, const std::string& message, const std::string& customId, int curlm = 0,
                   int curle = 0);
  void reportProgress(double total, double downloaded, const std::string& url, const std::string& customId);
  void reportSuccess(const std::string& url, const std::string& storagePath, const std::string& customId);
  // Runs fn on the main thread while the downloader still exists.
  void post(std::function<void(Downloader*)> fn);

  ErrorCallback _onError;
  ProgressCallback _onProgress;
  SuccessCallback _onSuccess;
  FileUtils* _fileUtils;
  Scheduler* _scheduler;  // the main thread's, taken at construction
  std::atomic<bool> _supportResuming{false};
  std::unique_ptr<DownloaderImpl> _downloaderImpl;
};

}  // namespace kite::network
