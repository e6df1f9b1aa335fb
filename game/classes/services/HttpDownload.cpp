#include "classes/services/HttpDownload.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <thread>

#include "app/Director.h"
#include "classes/LuaTools.h"
#include "classes/services/ServiceSupport.h"
#include "foundation/Log.h"
#include "foundation/Scheduler.h"

namespace {

HttpDownload* s_sharedHttpDownload = nullptr;

long long fileLength(FILE* f) {
  struct stat st {};
  if (fflush(f) != 0 || fstat(fileno(f), &st) != 0) return -1;
  return static_cast<long long>(st.st_size);
}

}  // namespace

struct HttpDownload::Job {
  TransferResult result;
  std::atomic<long long> resumeOffset{0};
  std::atomic<bool> done{false};  // set after the final status is published

  void finish(int status, float progress) {
    result.publish(status, progress);
    done.store(true, std::memory_order_release);
  }

  void run(const std::string& url, const std::string& path, bool resume) {
    const long long length = httpContentLength(url);
    if (length <= 0) {
      finish(KT_RESULT_ERROR, 1.0f);
      return;
    }
    long long offset = 0;
    if (resume) {
      struct stat st {};
      if (stat(path.c_str(), &st) == 0) offset = st.st_size;
    }
    FILE* f = fopen(path.c_str(), resume ? "ab" : "wb");
    if (!f) {
      kite::log("HttpDownload: cannot open '%s' for writing", path.c_str());
      finish(KT_RESULT_ERROR, 0.0f);
      return;
    }
    resumeOffset.store(offset);
    // A resumed file that already has every byte is complete.
    bool ok = resume && offset == length;
    for (int i = 0; i < KT_TRANSFER_TRIES && !ok; ++i) {
      HttpGet get;
      get.url = url;
      // A later try goes on after the bytes an earlier one wrote.
      get.from = i == 0 ? offset : fileLength(f);
      if (get.from < 0) break;
      get.onStart = [f](bool ranged) {
        if (ranged) return true;
        // The server sent the whole resource: the file starts afresh.
        return fflush(f) == 0 && ftruncate(fileno(f), 0) == 0 && fseek(f, 0, SEEK_SET) == 0;
      };
      get.onData = [f](const char* data, size_t size) { return fwrite(data, 1, size, f) == size; };
      get.onProgress = [this](double expected, double received) {
        result.publish(KT_RESULT_PROGRESS, expected > 0.001 ? static_cast<float>(received / expected) : 0.0f);
      };
      ok = httpGet(get);
    }
    if (fclose(f) != 0) ok = false;
    finish(ok ? KT_RESULT_SUCCESS : KT_RESULT_ERROR, 1.0f);
  }
};

HttpDownload* HttpDownload::getInstance() {
  if (!s_sharedHttpDownload) {
    s_sharedHttpDownload = new HttpDownload();
    s_sharedHttpDownload->init();
  }
  return s_sharedHttpDownload;
}

HttpDownload* HttpDownload::peekInstance() { return s_sharedHttpDownload; }

void HttpDownload::destroyInstance() {
  if (!s_sharedHttpDownload) return;
  unscheduleServiceUpdate(s_sharedHttpDownload);
  s_sharedHttpDownload->release();
  s_sharedHttpDownload = nullptr;
}

HttpDownload::~HttpDownload() { _scriptHandler = 0; }

bool HttpDownload::init() {
  kite::Director::getInstance()->getScheduler()->scheduleUpdate(this, 0, false);
  return true;
}

bool HttpDownload::requestDownloadFile(const char* url, const char* filePath, bool resume) {
  if (_job) {
    kite::log("HttpDownload: a download is still running; the request is refused");
    return false;
  }
  _url = url ? url : "";
  _filePath = filePath ? filePath : "";
  _resume = resume;
  _status = KT_RESULT_ERROR;
  _progress = 0.0f;
  auto job = std::make_shared<Job>();
  _job = job;
  const std::string path = confinedPath(_filePath);
  if (path.empty()) {
    kite::log("HttpDownload: '%s' is outside the writable folder; nothing is downloaded", _filePath.c_str());
    job->finish(KT_RESULT_ERROR, 0.0f);
    return true;
  }
  std::thread([job, url = _url, path, resume] { job->run(url, path, resume); }).detach();
  return true;
}

void HttpDownload::update(float) {
  if (!_job) return;
  const bool done = _job->done.load(std::memory_order_acquire);
  int status = 0;
  float progress = 0.0f;
  const bool ready = _job->result.take(&status, &progress);
  // A final status taken before done was seen also ends the job: the
  // worker published everything it owns before that status.
  if (done || (ready && status != KT_RESULT_PROGRESS)) {
    _resumeOffset = _job->resumeOffset.load();
    _job.reset();
  }
  if (!ready) return;
  _status = status;
  _progress = progress;
  LuaTools::execute(_scriptHandler, status, progress);
}
