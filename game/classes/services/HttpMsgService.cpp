/*
 * Uploads one file at a time on a detached worker thread, posting it together with an access code,
 * and reports the outcome to a script handler from the per-frame update. The Job carries only a
 * finished flag and the result. update waits for finished, reads the result, drops the job and
 * then calls the handler with true or false.
 */
#include "classes/services/HttpMsgService.h"

#include <atomic>
#include <thread>

#include "app/Director.h"
#include "classes/LuaTools.h"
#include "classes/services/ServiceSupport.h"
#include "foundation/Log.h"
#include "foundation/Scheduler.h"

const char* uploadAccessCodeSetting();

namespace {

HttpMsgService* s_sharedHttpMsgService = nullptr;

std::string& accessCodeSetting() {
  // Set once from uploadAccessCodeSetting on first use; setAccessCode overwrites it for later
  // uploads.
  static std::string code = uploadAccessCodeSetting();
  return code;
}

}  // namespace

struct HttpMsgService::Job {
  std::atomic<bool> finished{false};
  bool succeeded = false;  // written before finished (release), read after it (acquire)
};

HttpMsgService* HttpMsgService::getInstance() {
  if (!s_sharedHttpMsgService) {
    s_sharedHttpMsgService = new HttpMsgService();
    s_sharedHttpMsgService->init();
  }
  return s_sharedHttpMsgService;
}

void HttpMsgService::destroyInstance() {
  if (!s_sharedHttpMsgService) return;
  unscheduleServiceUpdate(s_sharedHttpMsgService);
  s_sharedHttpMsgService->release();
  s_sharedHttpMsgService = nullptr;
}

HttpMsgService::~HttpMsgService() = default;

bool HttpMsgService::init() {
  kite::Director::getInstance()->getScheduler()->scheduleUpdate(this, 0, false);
  return true;
}

const std::string& HttpMsgService::accessCode() { return accessCodeSetting(); }

void HttpMsgService::setAccessCode(const std::string& code) { accessCodeSetting() = code; }

void HttpMsgService::requestUploadFile(const char* url, const char* filePath) {
  if (_job) {
    kite::log("HttpMsgService: an upload is still running; the request is refused");
    return;
  }
  _url = url ? url : "";
  _filePath = filePath ? filePath : "";
  auto job = std::make_shared<Job>();
  _job = job;
  const std::string path = confinedPath(_filePath);
  if (path.empty()) {
    kite::log("HttpMsgService: '%s' is outside the writable folder; nothing is uploaded", _filePath.c_str());
    // A refused path still finishes the job with succeeded false, so the next update reports
    // failure to the handler.
    job->finished.store(true, std::memory_order_release);
    return;
  }
  // The code is copied into the thread when the request is made, so a later setAccessCode leaves a
  // running upload unchanged.
  std::thread([job, url = _url, path, code = accessCode()] {
    bool ok = false;
    // Up to KT_TRANSFER_TRIES posts, stopping at the first success; the code goes as field "code"
    // and the file as field "file".
    for (int i = 0; i < KT_TRANSFER_TRIES && !ok; ++i) ok = httpPostFile(url, "code", code, "file", path);
    job->succeeded = ok;
    job->finished.store(true, std::memory_order_release);
  }).detach();
}

void HttpMsgService::update(float) {
  if (!_job || !_job->finished.load(std::memory_order_acquire)) return;
  const bool ok = _job->succeeded;
  // The job is cleared before the handler runs, so the handler can start a new upload at once.
  _job.reset();
  LuaTools::execute(_scriptHandler, ok);
}
