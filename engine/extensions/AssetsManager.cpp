/*
 * Checks a server's version file against the version recorded in UserDefault, sizes and downloads
 * the zip package between the two versions with libcurl, and installs it through a staging folder.
 * checkUpdate runs on the calling thread and keeps its libcurl handle for update. update copies
 * what the worker needs into a Job, hands the handle over with it, and starts a detached thread.
 * The worker reports only through functions posted to the main thread, where versions are recorded
 * and the delegate is called. A retain taken before the thread starts is released by the last
 * posted function, so the manager outlives its worker.
 */
#include "extensions/AssetsManager.h"

#include <curl/curl.h>
#include <cstdio>
#include <thread>

#include "app/Director.h"
#include "extensions/AssetsManagerSupport.h"
#include "foundation/FileUtils.h"
#include "foundation/Log.h"
#include "foundation/Scheduler.h"
#include "foundation/UserDefault.h"
#include "network/CurlSupport.h"

namespace kite::extension {

namespace {

const char* const kKeyOfVersion = KT_KEY_OF_VERSION;
const char* const kKeyOfDownloadedVersion = KT_KEY_OF_DOWNLOADED_VERSION;
const char* const kTempPackageFileName = KT_TEMP_PACKAGE_FILE_NAME;

// Empty text passes only when allowEmpty is set, which lets a first install with no recorded
// version through. Otherwise the text must be 1 to KT_MAX_VERSION_LENGTH bytes of the listed
// characters, because it is spliced into the package URL.
bool isVersionText(const std::string& text, bool allowEmpty) {
  if (text.empty()) return allowEmpty;
  if (text.size() > AssetsManager::KT_MAX_VERSION_LENGTH) return false;
  for (char c : text) {
    bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
              c == '.' || c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

// All-whitespace text gives an empty string; once a non-space character exists, find_last_not_of
// cannot return npos, so the computed length is at least 1.
std::string trimmed(const std::string& text) {
  const char* space = " \t\r\n\f\v";
  size_t first = text.find_first_not_of(space);
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of(space) - first + 1);
}

// libcurl write callback for the version fetch, with user pointing at the string being filled.
// Returning anything but size * count makes libcurl stop with a write error, so a body over
// KT_MAX_VERSION_LENGTH + 64 bytes (320 with the default) ends the fetch instead of growing the
// string.
size_t appendVersion(char* data, size_t size, size_t count, void* user) {
  auto* text = static_cast<std::string*>(user);
  // A version file is short: a longer answer fails the fetch.
  if (text->size() + size * count > AssetsManager::KT_MAX_VERSION_LENGTH + 64) return 0;
  text->append(data, size * count);
  return size * count;
}

// libcurl write callback for the package, with user being the open FILE. libcurl passes size 1, so
// the item count fwrite returns is the byte count, and a short write stops the transfer.
size_t writePackage(char* data, size_t size, size_t count, void* user) {
  return std::fwrite(data, size, count, static_cast<FILE*>(user));
}

// Time-outs and redirects shared by the three transfers.
void setTransferOptions(CURL* curl, const std::string& url, unsigned int connectTimeout) {
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  // A zero connect timeout leaves libcurl's default in place.
  if (connectTimeout) curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(connectTimeout));
  // With the next line, a transfer moving less than 1 byte per second for 5 seconds is aborted.
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 5L);
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  // An error page is not a version or a package.
  curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
}

// Delegate made by create. Each callback is optional, and an empty one turns its event into a
// no-op. The error reaches the callback as the enum's int value, e.g. UNCOMPRESS as 3.
class CallbackDelegate : public AssetsManagerDelegateProtocol {
 public:
  CallbackDelegate(AssetsManager::ErrorCallback error, AssetsManager::ProgressCallback progress,
                   AssetsManager::SuccessCallback success)
      : _error(std::move(error)), _progress(std::move(progress)), _success(std::move(success)) {}
  void onError(AssetsManager::ErrorCode code) override {
    if (_error) _error(static_cast<int>(code));
  }
  void onProgress(int percent) override {
    if (_progress) _progress(percent);
  }
  void onSuccess() override {
    if (_success) _success();
  }

 private:
  AssetsManager::ErrorCallback _error;
  AssetsManager::ProgressCallback _progress;
  AssetsManager::SuccessCallback _success;
};

}  // namespace

// What the worker needs, copied on the main thread.
struct AssetsManager::Job {
  std::string version;
  std::string storagePath;
  std::string patchUrl;
  std::string downloadedVersion;
  // The version recorded before this update: the patch name was built from it, and the install
  // plan keeps it as the previous version.
  std::string installedVersion;
  unsigned int connectionTimeout = 0;
  // The handle checkUpdate opened, handed over so the worker can reuse it; the code holding it in
  // the Job must clean it up.
  CURL* curl = nullptr;
};

// Null pointers become empty strings, and an empty package or version URL later makes update
// return without doing anything.
AssetsManager::AssetsManager(const char* packageUrl, const char* versionFileUrl,
                             const char* storagePath)
    : _packageUrl(packageUrl ? packageUrl : ""),
      _versionFileUrl(versionFileUrl ? versionFileUrl : ""),
      _scheduler(Director::getInstance()->getScheduler()) {
  setStoragePath(storagePath);
}

// The handle is still here only if no update took it. Only the delegate create made is deleted; a
// delegate set by the caller is left alone.
AssetsManager::~AssetsManager() {
  if (_curl) curl_easy_cleanup(static_cast<CURL*>(_curl));
  delete _ownedDelegate;
}

AssetsManager* AssetsManager::create(const char* packageUrl, const char* versionFileUrl,
                                     const char* storagePath, ErrorCallback errorCallback,
                                     ProgressCallback progressCallback,
                                     SuccessCallback successCallback) {
  auto* manager = new AssetsManager(packageUrl, versionFileUrl, storagePath);
  manager->_ownedDelegate = new CallbackDelegate(std::move(errorCallback),
                                                 std::move(progressCallback),
                                                 std::move(successCallback));
  manager->setDelegate(manager->_ownedDelegate);
  // The manager starts autoreleased; a caller keeping it past the current frame must retain it.
  manager->autorelease();
  return manager;
}

void AssetsManager::setStoragePath(const char* storagePath) {
  _storagePath = storagePath ? storagePath : "";
  // Always ends in '/' unless empty, so file names can be appended directly: "dl" becomes "dl/".
  if (!_storagePath.empty() && _storagePath.back() != '/') _storagePath += '/';
}

std::string AssetsManager::getVersion() {
  return UserDefault::getInstance()->getStringForKey(kKeyOfVersion);
}

void AssetsManager::deleteVersion() {
  UserDefault::getInstance()->setStringForKey(kKeyOfVersion, std::string());
}

void AssetsManager::setSearchPath() {
  FileUtils* files = FileUtils::getInstance();
  std::vector<std::string> paths = files->getSearchPaths();
  paths.insert(paths.begin(), _storagePath);
  files->setSearchPaths(paths);
}

bool AssetsManager::createDirectory(const char* path) {
  return path && FileUtils::getInstance()->createDirectory(path);
}

// From the main thread a posted function holds the manager; the worker's
// functions run under the worker's own hold, given up after the last of them.
void AssetsManager::post(const std::function<void()>& fn, bool fromMainThread) {
  if (fromMainThread) retain();
  // The lambda holds its own copy of fn, so the caller's function object need not outlive the
  // post.
  _scheduler->performFunctionInKiteThread([this, fn, fromMainThread] {
    fn();
    if (fromMainThread) release();
  });
}

void AssetsManager::postError(ErrorCode code, bool fromMainThread) {
  post(
      [this, code] {
        if (_delegate) _delegate->onError(code);
      },
      fromMainThread);
}

// With package URL P, fetched version "3" and recorded version "2", this gives P/patch3/2-3.zip.
// It reads _version, so it is meaningful only after fetchVersion succeeded.
std::string AssetsManager::patchUrl() const {
  return _packageUrl + "/patch" + _version + "/" +
         UserDefault::getInstance()->getStringForKey(kKeyOfVersion) + "-" + _version + ".zip";
}

bool AssetsManager::fetchVersion(void* handle) {
  CURL* curl = static_cast<CURL*>(handle);
  std::string text;
  setTransferOptions(curl, _versionFileUrl, _connectionTimeout);
  // CURLOPT_TIMEOUT bounds the whole fetch, because the check blocks its caller.
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(_checkTimeout));
  network::AnswerCheck check;
  check.watch(curl, nullptr, nullptr, appendVersion, &text);
  const CURLcode res = curl_easy_perform(curl);
  // An empty fault means success. A failed transfer gives libcurl's message; otherwise the fault
  // is whatever the answer check found.
  const std::string fault = res == CURLE_OK ? check.fault() : curl_easy_strerror(res);
  if (!fault.empty()) {
    KTLOG("AssetsManager: cannot fetch the version file %s: %s",
          network::urlForLog(_versionFileUrl).c_str(), fault.c_str());
    return false;
  }
  // Surrounding whitespace, such as a trailing newline, is dropped before validation.
  _version = trimmed(text);
  if (!isVersionText(_version, false)) {
    KTLOG("AssetsManager: the version file holds no usable version (at most %zu of A-Z a-z 0-9 . _ -)",
          KT_MAX_VERSION_LENGTH);
    return false;
  }
  return true;
}

int64_t AssetsManager::checkUpdate() {
  // The folder receives the package's files and may hold older ones.
  if (!isStorageInsideWritable(_storagePath, FileUtils::getInstance())) {
    KTLOG("AssetsManager: storage folder \"%s\" is not inside the writable folder",
          _storagePath.c_str());
    postError(ErrorCode::NETWORK, true);
    return 0;
  }
  // _checkResult starts at -1. A cached 0 or size answers later calls without the network, while
  // -1 (never checked, or size unknown) asks again. The storage test above still runs on every
  // call.
  if (_checkResult >= 0) return _checkResult;
  // Set to 0 before the fetch, so a failed fetch or an unchanged version is cached as "no update".
  _checkResult = 0;
  if (_versionFileUrl.empty()) return 0;
  const std::string installed = getVersion();
  // An unusable recorded version would corrupt the patch URL, so the check stops here; an empty
  // one (first install) passes.
  if (!isVersionText(installed, true)) {
    KTLOG("AssetsManager: the installed version is not a usable version; no update");
    postError(ErrorCode::NETWORK, true);
    return 0;
  }
  // The handle outlives a successful check so that update can reuse it for the download.
  if (!_curl) _curl = network::createCurlHandle(_versionFileUrl);
  if (!_curl) return 0;
  if (!fetchVersion(_curl)) {
    postError(ErrorCode::NETWORK, true);
    curl_easy_cleanup(static_cast<CURL*>(_curl));
    _curl = nullptr;
    return 0;
  }
  // There is nothing to download, but the storage folder may hold earlier installs, so it still
  // goes in front of the search paths.
  if (_version == installed) {
    postError(ErrorCode::NO_NEW_VERSION, true);
    setSearchPath();
    return 0;
  }
  const std::string url = patchUrl();
  // A separate handle sends a HEAD request (NOBODY) to learn the package size. A failed probe or a
  // missing Content-Length leaves -1.
  CURL* probe = network::createCurlHandle(url);
  int64_t result = -1;
  if (probe) {
    setTransferOptions(probe, url, _connectionTimeout);
    curl_easy_setopt(probe, CURLOPT_TIMEOUT, static_cast<long>(_checkTimeout));
    curl_easy_setopt(probe, CURLOPT_HEADER, 0L);
    curl_easy_setopt(probe, CURLOPT_NOBODY, 1L);
    curl_off_t length = -1;
    if (curl_easy_perform(probe) == CURLE_OK &&
        curl_easy_getinfo(probe, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK)
      result = static_cast<int64_t>(length);
    curl_easy_cleanup(probe);
  }
  _checkResult = result;
  return result;
}

void AssetsManager::update() {
  // exchange tests and sets in one step, so a second call while a worker runs returns at once.
  if (_isDownloading.exchange(true)) return;
  // A check result of -1 (size unknown) still goes ahead. Only 0 stops the update, and in that
  // case the flag is cleared again.
  if (_versionFileUrl.empty() || _packageUrl.empty() || checkUpdate() == 0) {
    _isDownloading = false;
    return;
  }
  _downloadedVersion = UserDefault::getInstance()->getStringForKey(kKeyOfDownloadedVersion);
  Job job;
  job.version = _version;
  job.storagePath = _storagePath;
  job.patchUrl = patchUrl();
  job.downloadedVersion = _downloadedVersion;
  job.installedVersion = getVersion();
  job.connectionTimeout = _connectionTimeout;
  job.curl = static_cast<CURL*>(_curl);
  // The Job now owns the handle; clearing the field keeps the destructor from freeing a handle the
  // worker is using.
  _curl = nullptr;
  // The worker holds the manager until its last posted function has run.
  retain();
  // The Job is copied into the thread's lambda and moved into runJob. The thread is detached, so
  // nothing joins it.
  std::thread([this, job]() mutable { runJob(std::move(job)); }).detach();
}

void AssetsManager::runJob(Job job) {
  bool ok = true;
  // A package already downloaded for this version (recorded under kKeyOfDownloadedVersion) is not
  // fetched again; only unpacking is retried.
  if (job.downloadedVersion != job.version) {
    ok = downloadPackage(job);
    if (ok) {
      post([version = job.version] {
        UserDefault::getInstance()->setStringForKey(kKeyOfDownloadedVersion, version);
        UserDefault::getInstance()->flush();
      });
    }
  } else if (job.curl) {
    // No download happens on this path, so the reused handle is freed unused.
    curl_easy_cleanup(job.curl);
  }
  // Unpacking runs on the worker. The functions posted below run on the main thread in posting
  // order, ahead of the final release.
  if (ok) {
    if (unpackPackage(job)) {
      post([this, version = job.version, storage = job.storagePath] {
        UserDefault::getInstance()->setStringForKey(kKeyOfVersion, version);
        UserDefault::getInstance()->flush();
        // The version is recorded: the install is complete.
        UpdateStaging(storage, FileUtils::getInstance()).finish();
        setSearchPath();
        // The package file goes only after the version is recorded. If the install is interrupted
        // before then, the next update unpacks the same file again.
        FileUtils::getInstance()->removeFile(storage + kTempPackageFileName);
        if (_delegate) _delegate->onSuccess();
      });
    } else {
      post([this] {
        // Forgetting the downloaded version makes the next update download the package again
        // instead of unpacking the same file.
        UserDefault::getInstance()->setStringForKey(kKeyOfDownloadedVersion, std::string());
        UserDefault::getInstance()->flush();
        if (_delegate) _delegate->onError(ErrorCode::UNCOMPRESS);
      });
    }
  }
  // Cleared on the main thread after the bookkeeping above, so a new update
  // sees the recorded versions.
  _scheduler->performFunctionInKiteThread([this] {
    _isDownloading = false;
    release();
  });
}

bool AssetsManager::downloadPackage(Job& job) {
  FileUtils* files = FileUtils::getInstance();
  const std::string path = job.storagePath + kTempPackageFileName;
  files->createDirectory(job.storagePath);
  // "wb" truncates a package left over from an earlier attempt.
  FILE* fp = std::fopen(files->getSuitableFOpen(path).c_str(), "wb");
  if (!fp) {
    KTLOG("AssetsManager: cannot create %s", path.c_str());
    // The handle handed over in the Job is freed on this early return too, since nothing else will
    // free it.
    if (job.curl) curl_easy_cleanup(job.curl);
    postError(ErrorCode::CREATE_FILE);
    return false;
  }
  CURL* curl = job.curl;
  job.curl = nullptr;
  if (curl) {
    // The reset clears the check's CURLOPT_TIMEOUT and write callback. Left in place, they would
    // cut the package transfer short or send it into the version string.
    curl_easy_reset(curl);
    network::setCommonCurlOptions(curl);
  } else {
    // A manager whose earlier update already took the check's handle opens a fresh one here.
    curl = network::createCurlHandle(job.patchUrl);
  }
  // CURLE_FAILED_INIT stands when no handle could be made, which turns into a fault below.
  CURLcode res = CURLE_FAILED_INIT;
  network::AnswerCheck check;
  std::string fault;
  if (curl) {
    setTransferOptions(curl, job.patchUrl, job.connectionTimeout);
    check.watch(curl, nullptr, nullptr, writePackage, fp);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION,
                     +[](void* user, curl_off_t expected, curl_off_t received, curl_off_t,
                         curl_off_t) -> int {
                       auto* self = static_cast<AssetsManager*>(user);
                       // Percent from the bytes so far: 500 of 2000 gives 25. An unknown size
                       // (expected 0) gives 0.
                       int percent =
                           expected > 0 ? static_cast<int>(static_cast<double>(received) /
                                                           static_cast<double>(expected) * 100)
                                        : 0;
                       // Only a change of whole percent posts a call. The posted function reads
                       // _lastPercent when it runs, so it reports the latest value, which may have
                       // moved on.
                       if (self->_lastPercent.exchange(percent) != percent) {
                         self->post([self] {
                           if (self->_delegate) self->_delegate->onProgress(self->_lastPercent);
                         });
                       }
                       // Returning 0 lets the transfer continue; a non-zero value would abort it.
                       return 0;
                     });
    res = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
  }
  fault = res == CURLE_OK ? check.fault() : curl_easy_strerror(res);
  // The file is closed before the result is judged, so a failed transfer leaves a closed partial
  // file.
  std::fclose(fp);
  if (!fault.empty()) {
    KTLOG("AssetsManager: cannot download %s: %s", network::urlForLog(job.patchUrl).c_str(), fault.c_str());
    postError(ErrorCode::NETWORK);
    return false;
  }
  return true;
}

// The package unpacks into the staging folder and moves into place once
// whole; the install's record goes once the version is recorded.
bool AssetsManager::unpackPackage(const Job& job) {
  UpdateStaging staging(job.storagePath, FileUtils::getInstance());
  InstallPlan plan;
  plan.kind = InstallPlan::Kind::PACKAGE;
  plan.version = job.version;
  plan.previousVersion = job.installedVersion;
  // && stops at the first failing step, and any failure discards what was staged.
  const bool ok = staging.reset() &&
                  staging.unpack(job.storagePath + kTempPackageFileName, staging.path()) &&
                  staging.install(plan);
  if (!ok) staging.discard();
  return ok;
}

}  // namespace kite::extension
