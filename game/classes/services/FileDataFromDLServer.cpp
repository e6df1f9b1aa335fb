/*
 * Fetches a URL into memory on a detached worker thread and hands the result to the main thread
 * through a shared Job. The worker appends body bytes to Job::data up to a size cap and publishes
 * progress and a final status through TransferResult. update, scheduled every frame by init, takes
 * the latest status, moves the data out once the job ends, and calls the script handler. Polling
 * and handler-driven requests both go through start, which refuses while a job exists.
 */
#include "classes/services/FileDataFromDLServer.h"

#include <atomic>
#include <thread>

#include "app/Director.h"
#include "classes/LuaTools.h"
#include "classes/services/ServiceSupport.h"
#include "foundation/Log.h"
#include "foundation/Scheduler.h"

namespace {
FileDataFromDLServer* s_sharedFileDataFromDLServer = nullptr;
// Atomic, so setMaxDataSize and getMaxDataSize need no lock; start copies the value into each Job,
// and later changes leave a running fetch alone.
std::atomic<size_t> s_maxDataSize{FileDataFromDLServer::kDefaultMaxDataSize};
}  // namespace

struct FileDataFromDLServer::Job {
  TransferResult result;
  std::string data;               // final once done is set
  std::atomic<bool> done{false};  // set after the final status is published
  size_t maxSize = kDefaultMaxDataSize;

  void run(const std::string& url) {
    bool ok = false;
    bool tooLarge = false;
    // A reported length below 1 skips every try, so the job ends with an error.
    if (httpContentLength(url) >= 1) {
      for (int i = 0; i < KT_TRANSFER_TRIES && !ok && !tooLarge; ++i) {
        // Each try starts from empty, so a retry fetches the whole body again rather than
        // continuing.
        data.clear();
        HttpGet get;
        get.url = url;
        get.onData = [this, &tooLarge](const char* bytes, size_t size) {
          // Written as a subtraction so it cannot overflow, since data never grows past maxSize.
          // With a 16 MiB cap and 15 MiB held, a 2 MiB chunk sets tooLarge, and returning false
          // aborts the transfer and ends the retries.
          if (size > maxSize - data.size()) {
            tooLarge = true;
            return false;
          }
          data.append(bytes, size);
          return true;
        };
        get.onProgress = [this](double expected, double received) {
          // Progress is received over expected, so 3 of 4 gives 0.75; it stays 0 while expected is
          // not above 0.001.
          result.publish(KT_RESULT_PROGRESS, expected > 0.001 ? static_cast<float>(received / expected) : 0.0f);
        };
        ok = httpGet(get);
      }
    }
    if (tooLarge)
      kite::log("FileDataFromDLServer: %s sends more than %zu bytes; the fetch fails", urlForLog(url).c_str(), maxSize);
    // A failed fetch drops any partial body before the final status goes out.
    if (!ok) data.clear();
    result.publish(ok ? KT_RESULT_SUCCESS : KT_RESULT_ERROR, 1.0f);
    // The release store comes after the publish, so update's acquire load of done sees data
    // complete.
    done.store(true, std::memory_order_release);
  }
};

FileDataFromDLServer* FileDataFromDLServer::getInstance() {
  if (!s_sharedFileDataFromDLServer) {
    s_sharedFileDataFromDLServer = new FileDataFromDLServer();
    s_sharedFileDataFromDLServer->init();
  }
  return s_sharedFileDataFromDLServer;
}

FileDataFromDLServer* FileDataFromDLServer::peekInstance() { return s_sharedFileDataFromDLServer; }

void FileDataFromDLServer::destroyInstance() {
  if (!s_sharedFileDataFromDLServer) return;
  unscheduleServiceUpdate(s_sharedFileDataFromDLServer);
  s_sharedFileDataFromDLServer->release();
  s_sharedFileDataFromDLServer = nullptr;
}

void FileDataFromDLServer::setMaxDataSize(size_t bytes) { s_maxDataSize.store(bytes); }

size_t FileDataFromDLServer::getMaxDataSize() { return s_maxDataSize.load(); }

FileDataFromDLServer::~FileDataFromDLServer() { _scriptHandler = 0; }

bool FileDataFromDLServer::init() {
  kite::Director::getInstance()->getScheduler()->scheduleUpdate(this, 0, false);
  return true;
}

bool FileDataFromDLServer::start(const char* url, const char* filePath) {
  // Only one job at a time: _job stays set until update sees it end.
  if (_job) return false;
  _url = url ? url : "";
  _filePath = filePath ? filePath : "";
  _status = 0;
  _job = std::make_shared<Job>();
  _job->maxSize = getMaxDataSize();
  // The worker holds its own shared_ptr and a copy of the URL, so nothing it touches belongs to
  // the service.
  std::thread([job = _job, url = _url] { job->run(url); }).detach();
  return true;
}

const char* FileDataFromDLServer::getFileDataFromServer(const char* url, const char* filePath) {
  // The first poll starts a fetch and marks it pending, and polls return null while _job exists.
  // The first poll after the job ends clears pending and returns the text only if _status is 2;
  // otherwise the next poll starts over.
  if (!_requestPending) {
    if (!start(url, filePath)) return nullptr;  // a handler-driven fetch is running
    _requestPending = true;
    return nullptr;
  }
  if (_job) return nullptr;
  _requestPending = false;
  // A failed fetch is over: the next poll starts it again.
  return _status == 2 ? _data.c_str() : nullptr;
}

bool FileDataFromDLServer::requestDownloadFile(const char* url, const char* filePath, bool) {
  if (start(url, filePath)) return true;
  kite::log("FileDataFromDLServer: a fetch is still running; the request is refused");
  return false;
}

void FileDataFromDLServer::update(float) {
  if (!_job) return;
  const bool done = _job->done.load(std::memory_order_acquire);
  int status = 0;
  float progress = 0.0f;
  const bool ready = _job->result.take(&status, &progress);
  // A final status taken before done was seen also ends the job: the
  // worker published everything it owns before that status.
  if (done || (ready && status != KT_RESULT_PROGRESS)) {
    // The body moves out once, when the job ends, so _data keeps the last fetch until the next job
    // ends.
    _data = std::move(_job->data);
    _job.reset();
  }
  // A frame with no new result leaves the status alone and does not call the handler.
  if (!ready) return;
  _status = status;
  _progress = progress;
  LuaTools::execute(_scriptHandler, status, progress);
}
