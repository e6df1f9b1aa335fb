// Keeps a storage folder of downloaded assets in step with a remote project
// manifest: version check, manifest download, one batch of asset downloads,
// unpacking, resuming and retries. Every step is an EventAssetsManagerEx sent
// under this manager's own event name. Main thread only. The assets of an
// update are downloaded and unpacked into a staging folder and move into the
// storage folder, with the new manifest, only once all of them are in.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "extensions/AssetsManagerSupport.h"
#include "extensions/EventAssetsManagerEx.h"
#include "extensions/Manifest.h"
#include "foundation/Ref.h"
#include "network/Downloader.h"

namespace kite {
class EventDispatcher;
class FileUtils;
}  // namespace kite

namespace kite::extension {

class AssetsManagerEx : public Ref {
 public:
  enum class State : int {
    UNCHECKED = 0,
    VERSION_PENDING = 1,
    VERSION_DOWNLOADING = 2,
    VERSION_LOADED = 3,
    MANIFEST_PENDING = 4,
    MANIFEST_DOWNLOADING = 5,
    MANIFEST_LOADED = 6,
    NEED_UPDATE = 7,
    UPDATING = 8,
    UP_TO_DATE = 9,
    FAILED_TO_UPDATE = 10
  };

  static const std::string VERSION_ID;
  static const std::string MANIFEST_ID;
  static const std::string BATCH_UPDATE_ID;

  // The storage folder must lie strictly inside the writable folder; otherwise
  // the manager stays uninitialised and only reports NO_LOCAL_MANIFEST.
  static AssetsManagerEx* create(const std::string& manifestUrl, const std::string& storagePath);
  AssetsManagerEx(const std::string& manifestUrl, const std::string& storagePath);
  ~AssetsManagerEx() override;

  void checkUpdate();
  void update();
  void downloadFailedAssets();

  // Decides on a downloaded asset whose manifest entry has no usable "md5"
  // (32 hex digits): called with the downloaded file and the entry, true
  // keeps the asset. Without a callback such an asset is refused.
  typedef std::function<bool(const std::string& path, const Manifest::Asset& asset)> VerifyCallback;
  void setVerifyCallback(const VerifyCallback& callback) { _verifyCallback = callback; }

  State getState() const { return _updateState; }
  const std::string& getStoragePath() const { return _storagePath; }
  const Manifest* getLocalManifest() const { return _localManifest; }
  const Manifest* getRemoteManifest() const { return _remoteManifest; }

 protected:
  // The downloader's reports, all on the main thread.
  virtual void onError(const network::Downloader::Error& error);
  virtual void onProgress(double total, double downloaded, const std::string& url,
                          const std::string& customId);
  virtual void onSuccess(const std::string& srcUrl, const std::string& storagePath,
                         const std::string& customId);

 private:
  void initManifests(const std::string& manifestUrl);
  // False, with NO_LOCAL_MANIFEST sent, when there is no loaded local manifest.
  bool hasLocalManifest();
  void loadLocalManifest(const std::string& manifestUrl);
  void downloadVersion();
  void parseVersion();
  void downloadManifest();
  void parseManifest();
  void startUpdate();
  void updateAssets(const network::DownloadUnits& assets);
  void updateSucceed();
  // Unpacks the downloaded archives; false when one failed (its asset is then
  // NOT_STARTED again and among the failed units).
  bool decompressDownloadedZip();
  bool decompress(const std::string& zip);
  // The batch cannot complete: record the states and report the failure.
  void failUpdate();
  void assetSucceeded(const std::string& customId, const std::string& storagePath);
  void assetFailed(const std::string& customId, const std::string& message, int curle = 0,
                   int curlm = 0);
  // A bad-path asset of the diff or resume list: an error, and the batch stays incomplete.
  void refuseAsset(const std::string& key);
  // False, with the reason, when the downloaded file is not the asset.
  bool verifyAsset(const std::string& customId, const std::string& path,
                   const Manifest::Asset& asset, std::string* reason);
  // Moves the staged assets and then the new manifest into the storage
  // folder and removes the assets the new manifest drops, as one recorded
  // install; false when the staged files cannot go in.
  bool installStaged();
  // The download unit of a remote asset, placed in the staging folder.
  network::DownloadUnit unitFor(const std::string& key, const Manifest::Asset& asset) const;
  // True when a downloaded version file or manifest is within the size limit.
  bool withinManifestLimit(const std::string& path, const std::string& customId);
  void dispatchUpdateEvent(EventAssetsManagerEx::EventCode code, const std::string& assetId = "",
                           const std::string& message = "", int curleCode = 0, int curlmCode = 0);
  void releaseTempManifest();

  static std::string basename(const std::string& path);
  static std::string adjustPath(const std::string& path);

  std::string _eventName;
  EventDispatcher* _eventDispatcher;
  FileUtils* _fileUtils;
  State _updateState = State::UNCHECKED;
  std::shared_ptr<network::Downloader> _downloader;
  std::string _storagePath;
  std::string _cacheVersionPath;
  std::string _cacheManifestPath;
  std::string _tempManifestPath;
  std::string _manifestUrl;
  UpdateStaging _staging;
  VerifyCallback _verifyCallback;
  Manifest* _localManifest = nullptr;
  Manifest* _tempManifest = nullptr;
  Manifest* _remoteManifest = nullptr;
  bool _waitToUpdate = false;
  network::DownloadUnits _downloadUnits;
  network::DownloadUnits _failedUnits;
  // Downloaded archives to unpack: asset key and path.
  std::vector<std::pair<std::string, std::string>> _compressedFiles;
  float _percent = 0;
  float _percentByFile = 0;
  bool _totalEnabled = false;
  int _sizeCollected = 0;
  double _totalSize = 0;
  std::unordered_map<std::string, double> _downloadedSize;
  double _downloadedSum = 0;
  int _totalToDownload = 0;
  int _totalWaitToDownload = 0;
  bool _inited = false;
};

}  // namespace kite::extension
