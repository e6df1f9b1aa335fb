// The downloader's libcurl layer: single transfers on one reusable handle,
// batches through the multi interface, header probes. It calls the functions
// it is given on the calling thread and knows nothing of the main thread.
#pragma once

#include <curl/curl.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>

namespace kite::network {

struct DownloadUnit;
typedef std::unordered_map<std::string, DownloadUnit> DownloadUnits;

struct HeaderInfo {
  bool valid = false;
  std::string url;
  std::string contentType;
  double contentSize = -1;
  long responseCode = 0;
};

class DownloaderImpl {
 public:
  typedef std::function<size_t(const void* data, size_t size, size_t count, DownloadUnit* unit)> WriteFunc;
  typedef std::function<int(DownloadUnit* unit, double total, double downloaded)> ProgressFunc;
  typedef std::function<void(const std::string& message, int code, const std::string& customId)> ErrorFunc;

  DownloaderImpl() = default;
  virtual ~DownloaderImpl();
  DownloaderImpl(const DownloaderImpl&) = delete;
  DownloaderImpl& operator=(const DownloaderImpl&) = delete;

  virtual bool init();
  // The libcurl code of one transfer of the unit's URL into the unit.
  virtual int performDownload(DownloadUnit* unit, const WriteFunc& writeFunc, const ProgressFunc& progressFunc);
  // All units with an open file at once; -1 for an empty map, else 0.
  virtual int performBatchDownload(DownloadUnits& units, const WriteFunc& writeFunc,
                                   const ProgressFunc& progressFunc, const ErrorFunc& errorFunc);
  // 0 with info filled when the probe completed, else -1.
  virtual int getHeader(const std::string& url, HeaderInfo* info);
  bool supportsResume(const std::string& url);
  virtual std::string getStrError() const;
  virtual void setConnectionTimeout(int seconds);
  int getConnectionTimeout() const;

 private:
  struct Transfer;
  void setTransferOptions(CURL* handle, Transfer* transfer) const;
  static size_t onWrite(char* data, size_t size, size_t count, void* user);
  static size_t onHeader(char* data, size_t size, size_t count, void* user);
  static int onProgress(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t);

  std::atomic<int> _connectionTimeout{5};  // set from any thread, also while a batch runs
  WriteFunc _writeFunc;
  ProgressFunc _progressFunc;
  CURL* _curlHandle = nullptr;
  int _lastErrCode = CURLE_OK;
  std::string _lastFault;  // what the last transfer's answer lacked, when libcurl passed it
  bool _initialized = false;
  mutable std::recursive_mutex _mutex;
};

}  // namespace kite::network
