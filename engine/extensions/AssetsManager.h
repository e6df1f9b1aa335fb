// Brings downloaded resources up to date one version at a time: reads the
// server's version file, downloads the zip package from the installed version
// to the new one, unpacks it into the storage folder and puts that folder
// first in the search paths. Results reach the delegate on the main thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "nodes/Node.h"

namespace kite {
class Scheduler;
}

namespace kite::extension {

class AssetsManagerDelegateProtocol;

class AssetsManager : public Node {
 public:
  enum class ErrorCode { CREATE_FILE = 0, NETWORK = 1, NO_NEW_VERSION = 2, UNCOMPRESS = 3 };

  typedef std::function<void(int)> ErrorCallback;
  typedef std::function<void(int)> ProgressCallback;
  typedef std::function<void()> SuccessCallback;

  // Version texts go into URLs: at most this many bytes, of A-Z a-z 0-9 . _ -
  static constexpr size_t KT_MAX_VERSION_LENGTH = 256;

  AssetsManager(const char* packageUrl = "", const char* versionFileUrl = "",
                const char* storagePath = "");
  ~AssetsManager() override;

  // A manager whose own delegate forwards to the three callbacks.
  static AssetsManager* create(const char* packageUrl, const char* versionFileUrl,
                               const char* storagePath, ErrorCallback errorCallback,
                               ProgressCallback progressCallback,
                               SuccessCallback successCallback);

  // The package size when a new version exists (-1 when unknown), else 0.
  // Blocks for the transfers; a manager asks the server once unless it got -1.
  virtual int64_t checkUpdate();
  // Checks, then downloads and unpacks on a worker; returns at once.
  virtual void update();
  using Node::update;

  const std::string& getPackageUrl() const { return _packageUrl; }
  void setPackageUrl(const char* packageUrl) { _packageUrl = packageUrl ? packageUrl : ""; }
  const std::string& getVersionFileUrl() const { return _versionFileUrl; }
  void setVersionFileUrl(const char* url) { _versionFileUrl = url ? url : ""; }
  const std::string& getStoragePath() const { return _storagePath; }
  void setStoragePath(const char* storagePath);
  unsigned int getConnectionTimeout() const { return _connectionTimeout; }
  void setConnectionTimeout(unsigned int seconds) { _connectionTimeout = seconds; }
  // The whole time the check's version fetch and size probe may each take
  // (they block the calling thread): seconds, at least 1.
  static constexpr unsigned int KT_DEFAULT_CHECK_TIMEOUT = 5;
  unsigned int getCheckTimeout() const { return _checkTimeout; }
  void setCheckTimeout(unsigned int seconds) { _checkTimeout = seconds > 0 ? seconds : 1; }
  // Not owned; an earlier delegate is not deleted.
  void setDelegate(AssetsManagerDelegateProtocol* delegate) { _delegate = delegate; }
  AssetsManagerDelegateProtocol* getDelegate() const { return _delegate; }

  // The installed version ("" when none).
  std::string getVersion();
  void deleteVersion();
  // Puts the storage folder in front of the search paths (again on every call).
  void setSearchPath();
  // True when the folder exists afterwards; the process's umask applies.
  bool createDirectory(const char* path);

 private:
  struct Job;
  void post(const std::function<void()>& fn, bool fromMainThread = false);
  void postError(ErrorCode code, bool fromMainThread = false);
  std::string patchUrl() const;
  bool fetchVersion(void* curl);
  void runJob(Job job);
  bool downloadPackage(Job& job);
  bool unpackPackage(const Job& job);

  std::string _storagePath;
  std::string _version;
  std::string _packageUrl;
  std::string _versionFileUrl;
  std::string _downloadedVersion;
  int64_t _checkResult = -1;
  void* _curl = nullptr;
  unsigned int _connectionTimeout = 0;
  unsigned int _checkTimeout = KT_DEFAULT_CHECK_TIMEOUT;
  AssetsManagerDelegateProtocol* _delegate = nullptr;
  std::atomic<bool> _isDownloading{false};
  AssetsManagerDelegateProtocol* _ownedDelegate = nullptr;
  std::atomic<int> _lastPercent{0};
  Scheduler* _scheduler;
};

class AssetsManagerDelegateProtocol {
 public:
  virtual ~AssetsManagerDelegateProtocol() = default;
  virtual void onError(AssetsManager::ErrorCode) {}
  virtual void onProgress(int) {}
  virtual void onSuccess() {}
};

}  // namespace kite::extension
