#include "classes/services/HttpDownload.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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

// -1 when there is no such file.
long long fileLength(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

bool copyFile(const std::string& from, const std::string& to) {
  FILE* in = fopen(from.c_str(), "rb");
  if (!in) return false;
  FILE* out = fopen(to.c_str(), "wb");
  bool ok = out != nullptr;
  char buffer[65536];
  size_t n;
  while (ok && (n = fread(buffer, 1, sizeof buffer, in)) > 0) ok = fwrite(buffer, 1, n, out) == n;
  ok = ok && !ferror(in);
  fclose(in);
  if (out && fclose(out) != 0) ok = false;
  if (!ok) remove(to.c_str());
  return ok;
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

  // The bytes go to "<path>.temp", renamed over the path once complete, so a
  // failure leaves the path as it was; a resumable download keeps its
  // partial file there for the next request. A resource whose length the
  // server does not tell (a generated, chunked file) is fetched all the same.
  void run(const std::string& url, const std::string& path, bool resume) {
    bool answered = false;
    const long long length = httpContentLength(url, &answered);
    if (!answered || length == 0) {
      finish(KT_RESULT_ERROR, 1.0f);
      return;
    }
    const bool known = length > 0;
    const std::string temp = path + ".temp";
    long long offset = 0;
    if (resume) {
      // The first resume of a file goes on from a copy of what it holds.
      if (fileLength(temp) < 0 && fileLength(path) > 0 && !copyFile(path, temp))
        kite::log("HttpDownload: cannot copy '%s' to resume it; it starts afresh", path.c_str());
      offset = std::max(0LL, fileLength(temp));
    }
    // A partial file longer than the resource cannot be continued.
    const bool append = resume && (!known || offset <= length);
    if (!append) offset = 0;
    FILE* f = fopen(temp.c_str(), append ? "ab" : "wb");
    if (!f) {
      kite::log("HttpDownload: cannot open '%s' for writing", temp.c_str());
      finish(KT_RESULT_ERROR, 0.0f);
      return;
    }
    resumeOffset.store(offset);
    const auto restart = [f] { return fflush(f) == 0 && ftruncate(fileno(f), 0) == 0 && fseek(f, 0, SEEK_SET) == 0; };
    // Progress runs over the part this request fetches, never back: a retry
    // goes on from where the one before stopped.
    long long base = offset;
    float shown = 0.0f;
    // A resumed file that already has every byte is complete.
    bool ok = resume && known && offset == length;
    for (int i = 0; i < KT_TRANSFER_TRIES && !ok; ++i) {
      HttpGet get;
      get.url = url;
      // A later try goes on after the bytes an earlier one wrote.
      get.from = i == 0 ? offset : fileLength(f);
      if (get.from < 0) break;
      get.resourceLength = length;
      long long start = get.from;  // where this try's bytes go
      get.onRestart = [&] {
        start = base = 0;
        return restart();
      };
      get.onData = [f](const char* data, size_t size) { return fwrite(data, 1, size, f) == size; };
      get.onProgress = [&](double expected, double received) {
        const double before = static_cast<double>(start - base);
        const double total = known ? static_cast<double>(length - base) : expected > 0.001 ? before + expected : 0.0;
        if (total > 0.001) shown = std::max(shown, static_cast<float>(std::min(1.0, (before + received) / total)));
        result.publish(KT_RESULT_PROGRESS, shown);
      };
      long status = 0;
      ok = httpGet(get, &status);
      // A range past the resource's end (a complete file of unknown length):
      // the next try starts afresh.
      if (!ok && status == 416 && get.from > 0) {
        base = 0;
        if (!restart()) break;
      }
    }
    if (fclose(f) != 0) ok = false;
    if (ok && std::rename(temp.c_str(), path.c_str()) != 0) {
      kite::log("HttpDownload: cannot move '%s' over '%s'", temp.c_str(), path.c_str());
      ok = false;
    }
    if (!ok && !resume) std::remove(temp.c_str());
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
