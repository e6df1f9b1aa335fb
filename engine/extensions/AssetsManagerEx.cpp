/*
 * Keeps assets described by a manifest up to date. A bundled or cached local manifest is compared
 * with a remote version file and a remote manifest, and the assets that differ are downloaded into
 * a staging folder and committed together with the new manifest. Progress is a state machine in
 * _updateState: checkUpdate and update start it, the Downloader's asynchronous callbacks advance
 * it, and each step checks the state it expects. Outcomes reach listeners as EventAssetsManagerEx
 * events through the event dispatcher. A temp manifest records each asset's download state and is
 * saved on failure, so a later update to the same version resumes.
 */
#include "extensions/AssetsManagerEx.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <set>

#include "app/Director.h"
#include "extensions/AssetsManagerSupport.h"
#include "extensions/EventListenerAssetsManagerEx.h"
#include "foundation/EventDispatcher.h"
#include "foundation/FileUtils.h"
#include "foundation/Log.h"

namespace kite::extension {

using Code = EventAssetsManagerEx::EventCode;
using network::Downloader;
using network::DownloadUnit;
using network::DownloadUnits;

// Custom ids that let the downloader's callbacks tell the version file, the manifest and the whole
// batch apart from single assets, whose ids are their manifest keys.
const std::string AssetsManagerEx::VERSION_ID = "@version";
const std::string AssetsManagerEx::MANIFEST_ID = "@manifest";
const std::string AssetsManagerEx::BATCH_UPDATE_ID = "@batch_update";

namespace {

const char* const kVersionFilename = "version.manifest";
const char* const kManifestFilename = "project.manifest";
const char* const kTempManifestFilename = KT_TEMP_MANIFEST_FILE_NAME;
// Given to the downloader, which uses it for every transfer this manager starts.
constexpr int kConnectionTimeout = 8;

// "1", "1.0.10": digits in groups separated by single dots.
bool isDottedNumber(const std::string& v) {
  // A dot at either end is refused here, so v[i + 1] below always exists. "1..2", ".1" and "1.a"
  // all fail.
  if (v.empty() || v.front() == '.' || v.back() == '.') return false;
  for (size_t i = 0; i < v.size(); ++i) {
    if (v[i] == '.') {
      if (v[i + 1] == '.') return false;
    } else if (!std::isdigit(static_cast<unsigned char>(v[i]))) {
      return false;
    }
  }
  return true;
}

// Two digit strings by value, of any length.
int compareNumbers(std::string a, std::string b) {
  // Leading zeros go first. "007" against "10" compares "7" with "10"; the shorter is smaller,
  // giving -1. All zeros erase to "", which equals another zero.
  a.erase(0, std::min(a.find_first_not_of('0'), a.size()));
  b.erase(0, std::min(b.find_first_not_of('0'), b.size()));
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return a.compare(b);
}

// Dotted numbers group by group (a missing group counts as 0), others byte by byte.
int compareVersions(const std::string& a, const std::string& b) {
  // If either side is not a dotted number (e.g. "1.0-beta"), std::string::compare decides.
  if (!isDottedNumber(a) || !isDottedNumber(b)) return a.compare(b);
  size_t i = 0, j = 0;
  // An index past its string's end means that side has run out and contributes "0". Tracing "1.2"
  // against "1.2.0": groups 1/1, then 2/2, then 0/0; both indices then pass their ends and the
  // result is 0. "1.10" beats "1.9" at the second group, since 10 > 9.
  while (i <= a.size() || j <= b.size()) {
    size_t ei = i <= a.size() ? std::min(a.find('.', i), a.size()) : i;
    size_t ej = j <= b.size() ? std::min(b.find('.', j), b.size()) : j;
    std::string ga = i <= a.size() ? a.substr(i, ei - i) : "0";
    std::string gb = j <= b.size() ? b.substr(j, ej - j) : "0";
    if (int c = compareNumbers(ga, gb)) return c;
    i = ei + 1;
    j = ej + 1;
  }
  return 0;
}

// 32 hex characters is the length of an MD5 digest in hex; anything else means the manifest gives
// no usable digest.
bool isHexDigest(const std::string& s) {
  if (s.size() != 32) return false;
  for (char c : s)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

// Hex digits match regardless of case, so "AB" equals "ab".
bool sameDigest(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

}  // namespace

// The manager starts autoreleased; whoever keeps it must retain it.
AssetsManagerEx* AssetsManagerEx::create(const std::string& manifestUrl,
                                         const std::string& storagePath) {
  auto* manager = new AssetsManagerEx(manifestUrl, storagePath);
  manager->autorelease();
  return manager;
}

AssetsManagerEx::AssetsManagerEx(const std::string& manifestUrl, const std::string& storagePath)
    : _eventName(EventListenerAssetsManagerEx::eventNameFor(this)),
      _eventDispatcher(Director::getInstance()->getEventDispatcher()),
      _fileUtils(FileUtils::getInstance()),
      _downloader(std::make_shared<Downloader>()),
      _manifestUrl(manifestUrl),
      _staging(adjustPath(storagePath), _fileUtils) {
  _downloader->setConnectionTimeout(kConnectionTimeout);
  // A listener may drop the last hold on the manager while a report runs:
  // the manager then goes at the end of the frame, not inside the report.
  _downloader->setErrorCallback([this](const Downloader::Error& error) {
    retain();
    onError(error);
    autorelease();
  });
  _downloader->setProgressCallback(
      [this](double total, double downloaded, const std::string& url, const std::string& id) {
        retain();
        onProgress(total, downloaded, url, id);
        autorelease();
      });
  _downloader->setSuccessCallback(
      [this](const std::string& url, const std::string& path, const std::string& id) {
        retain();
        onSuccess(url, path, id);
        autorelease();
      });
  // All three files live in the storage folder: the cached version file, the cached manifest, and
  // the temp manifest holding per-asset states of an unfinished update.
  _storagePath = adjustPath(storagePath);
  _cacheVersionPath = _storagePath + kVersionFilename;
  _cacheManifestPath = _storagePath + kManifestFilename;
  _tempManifestPath = _storagePath + kTempManifestFilename;
  // The folder may be emptied recursively: never one outside the writable folder.
  if (!isStorageInsideWritable(_storagePath, _fileUtils)) {
    KTLOG("AssetsManagerEx: storage folder \"%s\" is not inside the writable folder; "
          "nothing will be updated",
          _storagePath.c_str());
    // Without initManifests, _inited stays false, and every check or update only reports
    // NO_LOCAL_MANIFEST.
    return;
  }
  _fileUtils->createDirectory(_storagePath);
  initManifests(manifestUrl);
}

AssetsManagerEx::~AssetsManagerEx() {
  // Clearing the callbacks first means a downloader report arriving later cannot reach the manager
  // being destroyed.
  _downloader->setErrorCallback(nullptr);
  _downloader->setProgressCallback(nullptr);
  _downloader->setSuccessCallback(nullptr);
  releaseTempManifest();
  if (_localManifest) _localManifest->release();
  if (_remoteManifest) _remoteManifest->release();
}

// _tempManifest can be the same object as _remoteManifest (startUpdate makes it so), and after an
// install the same as _localManifest. It is released only when it is neither, so no object is
// released twice.
void AssetsManagerEx::releaseTempManifest() {
  if (_tempManifest && _tempManifest != _localManifest && _tempManifest != _remoteManifest)
    _tempManifest->release();
  _tempManifest = nullptr;
}

// Returns the text before the last slash or backslash, e.g. "a/b/c.png" gives "a/b"; a path with
// neither comes back whole. Used to find the folder an asset file goes into.
std::string AssetsManagerEx::basename(const std::string& path) {
  size_t found = path.find_last_of("/\\");
  return found == std::string::npos ? path : path.substr(0, found);
}

std::string AssetsManagerEx::adjustPath(const std::string& path) {
  return !path.empty() && path.back() != '/' ? path + "/" : path;
}

void AssetsManagerEx::dispatchUpdateEvent(Code code, const std::string& assetId,
                                          const std::string& message, int curleCode,
                                          int curlmCode) {
  // Every event carries the current _percent and _percentByFile, whatever its code.
  EventAssetsManagerEx event(_eventName, this, code, _percent, _percentByFile, assetId, message,
                             curleCode, curlmCode);
  _eventDispatcher->dispatchEvent(&event);
}

void AssetsManagerEx::initManifests(const std::string& manifestUrl) {
  // _inited is set before loading, so it is true even when no manifest loads; hasLocalManifest
  // also checks isLoaded.
  _inited = true;
  _localManifest = new Manifest();
  loadLocalManifest(manifestUrl);
  _tempManifest = new Manifest();
  _tempManifest->parse(_tempManifestPath);
  // A temp manifest that fails to parse is deleted so the broken file is not parsed again. The
  // unloaded object stays and fails the resume test in startUpdate.
  if (!_tempManifest->isLoaded()) _fileUtils->removeFile(_tempManifestPath);
  // Starts empty; parseVersion or parseManifest fills it.
  _remoteManifest = new Manifest();
}

void AssetsManagerEx::loadLocalManifest(const std::string& manifestUrl) {
  Manifest* cached = nullptr;
  if (_fileUtils->isFileExist(_cacheManifestPath)) {
    cached = new Manifest();
    cached->parse(_cacheManifestPath);
    // An unparsable cached manifest is deleted and ignored.
    if (!cached->isLoaded()) {
      _fileUtils->removeFile(_cacheManifestPath);
      cached->release();
      cached = nullptr;
    }
  }
  _localManifest->parse(manifestUrl);
  // Without the bundled manifest nothing can be compared. _localManifest stays an unloaded object,
  // and hasLocalManifest keeps refusing.
  if (!_localManifest->isLoaded()) {
    if (cached) cached->release();
    dispatchUpdateEvent(Code::NO_LOCAL_MANIFEST);
    return;
  }
  if (cached) {
    // Only a strictly newer bundled version wipes the storage folder; an equal or older one keeps
    // the cached manifest. For example, bundled "1.2" and cached "1.2.0" compare equal, so the
    // cached one wins.
    if (compareVersions(_localManifest->getVersion(), cached->getVersion()) > 0) {
      // A newer application ships newer assets: what was downloaded is stale.
      _fileUtils->removeDirectory(_storagePath);
      _fileUtils->createDirectory(_storagePath);
      cached->release();
    } else {
      _localManifest->release();
      _localManifest = cached;
    }
  }
  // The winning manifest puts its search paths in front, so downloaded files shadow bundled ones.
  _localManifest->prependSearchPaths();
}

bool AssetsManagerEx::hasLocalManifest() {
  if (_inited && _localManifest && _localManifest->isLoaded()) return true;
  KTLOG("AssetsManagerEx: no local manifest");
  dispatchUpdateEvent(Code::NO_LOCAL_MANIFEST);
  return false;
}

void AssetsManagerEx::checkUpdate() {
  if (!hasLocalManifest()) return;
  // Only the starting states fetch anything. States with a known answer repeat it as an event, and
  // states in mid-transfer do nothing. FAILED_TO_UPDATE still reports a new version, because one
  // is known but not installed.
  switch (_updateState) {
    case State::UNCHECKED:
    case State::VERSION_PENDING:
      downloadVersion();
      break;
    case State::NEED_UPDATE:
    case State::FAILED_TO_UPDATE:
      dispatchUpdateEvent(Code::NEW_VERSION_FOUND);
      break;
    case State::UP_TO_DATE:
      dispatchUpdateEvent(Code::ALREADY_UP_TO_DATE);
      break;
    default:
      break;
  }
}

void AssetsManagerEx::update() {
  if (!hasLocalManifest()) return;
  // _waitToUpdate tells parseVersion and parseManifest to go on to the download instead of
  // stopping at NEW_VERSION_FOUND; startUpdate clears it.
  _waitToUpdate = true;
  switch (_updateState) {
    case State::UNCHECKED:
      // Moving to VERSION_PENDING lets downloadVersion pass its state check.
      _updateState = State::VERSION_PENDING;
      [[fallthrough]];
    case State::VERSION_PENDING:
      downloadVersion();
      break;
    case State::VERSION_LOADED:
      parseVersion();
      break;
    case State::MANIFEST_PENDING:
      downloadManifest();
      break;
    case State::MANIFEST_LOADED:
      parseManifest();
      break;
    case State::NEED_UPDATE:
    case State::FAILED_TO_UPDATE:
      // A remote manifest that is already loaded starts the download at once. After a check that
      // only read the version file, the manifest must be fetched first.
      if (_remoteManifest && _remoteManifest->isLoaded()) {
        startUpdate();
      } else {
        _updateState = State::MANIFEST_PENDING;
        downloadManifest();
      }
      break;
    case State::UP_TO_DATE:
    case State::UPDATING:
      // There is nothing to do, so the request to update is dropped rather than left to fire
      // later.
      _waitToUpdate = false;
      break;
    default:
      break;
  }
}

void AssetsManagerEx::downloadVersion() {
  // The state check keeps a second call from starting a second transfer while one is under way.
  if (_updateState != State::UNCHECKED && _updateState != State::VERSION_PENDING) return;
  const std::string& url = _localManifest->getVersionFileUrl();
  if (!url.empty()) {
    _updateState = State::VERSION_DOWNLOADING;
    _downloader->downloadAsync(url, _cacheVersionPath, VERSION_ID);
  } else {
    // Without a version-file URL, the full manifest decides.
    _updateState = State::MANIFEST_PENDING;
    downloadManifest();
  }
}

void AssetsManagerEx::downloadManifest() {
  if (_updateState != State::MANIFEST_PENDING) return;
  const std::string& url = _localManifest->getManifestFileUrl();
  if (!url.empty()) {
    _updateState = State::MANIFEST_DOWNLOADING;
    _downloader->downloadAsync(url, _tempManifestPath, MANIFEST_ID);
  } else {
    dispatchUpdateEvent(Code::MANIFEST_DOWNLOAD_ERROR);
    // Going back to UNCHECKED makes a later call start from the beginning.
    _updateState = State::UNCHECKED;
  }
}

void AssetsManagerEx::parseVersion() {
  if (_updateState != State::VERSION_LOADED) return;
  if (!_remoteManifest) _remoteManifest = new Manifest();
  _remoteManifest->parseVersion(_cacheVersionPath);
  // A version file that does not parse is not fatal: the flow falls back to the full manifest.
  if (!_remoteManifest->isVersionLoaded()) {
    _updateState = State::MANIFEST_PENDING;
    downloadManifest();
  } else if (_localManifest->versionEquals(_remoteManifest)) {
    // Equal versions end the check without downloading the manifest.
    _updateState = State::UP_TO_DATE;
    dispatchUpdateEvent(Code::ALREADY_UP_TO_DATE);
  } else {
    _updateState = State::NEED_UPDATE;
    dispatchUpdateEvent(Code::NEW_VERSION_FOUND);
    // The event goes out while the state is NEED_UPDATE. The manifest is fetched only when update
    // asked for it.
    if (_waitToUpdate) {
      _updateState = State::MANIFEST_PENDING;
      downloadManifest();
    }
  }
}

void AssetsManagerEx::parseManifest() {
  if (_updateState != State::MANIFEST_LOADED) return;
  if (!_remoteManifest) _remoteManifest = new Manifest();
  _remoteManifest->parse(_tempManifestPath);
  if (!_remoteManifest->isLoaded()) {
    // A manifest that does not parse is reported, and the state returns to UNCHECKED.
    dispatchUpdateEvent(Code::MANIFEST_PARSE_ERROR);
    _updateState = State::UNCHECKED;
  } else if (_localManifest->versionEquals(_remoteManifest)) {
    _updateState = State::UP_TO_DATE;
    dispatchUpdateEvent(Code::ALREADY_UP_TO_DATE);
  } else {
    _updateState = State::NEED_UPDATE;
    dispatchUpdateEvent(Code::NEW_VERSION_FOUND);
    if (_waitToUpdate) startUpdate();
  }
}

DownloadUnit AssetsManagerEx::unitFor(const std::string& key, const Manifest::Asset& asset) const {
  DownloadUnit unit;
  // The source is the remote manifest's package URL plus the asset path, and the file lands in the
  // staging folder rather than in place.
  unit.srcUrl = _remoteManifest->getPackageUrl() + asset.path;
  unit.storagePath = _staging.path() + asset.path;
  unit.customId = key;
  unit.resumeDownload = false;
  return unit;
}

// Only an event is sent. No failed unit is recorded, so downloadFailedAssets will not try this key
// again.
void AssetsManagerEx::refuseAsset(const std::string& key) {
  KTLOG("AssetsManagerEx: asset \"%s\" has a path outside the storage folder; refused",
        key.c_str());
  dispatchUpdateEvent(Code::ASSET_UPDATE_ERROR, key,
                      "Asset path is outside the storage folder: " + key);
}

void AssetsManagerEx::startUpdate() {
  if (_updateState != State::NEED_UPDATE) return;
  _updateState = State::UPDATING;
  // Counters from any earlier run are reset so that progress and the end-of-batch test start
  // clean.
  _failedUnits.clear();
  _downloadUnits.clear();
  _compressedFiles.clear();
  _downloadedSize.clear();
  _downloadedSum = 0;
  _totalToDownload = _totalWaitToDownload = 0;
  _sizeCollected = 0;
  _totalSize = 0;
  _percent = _percentByFile = 0;
  _totalEnabled = false;

  std::vector<std::string> refused;
  // Resume only when the saved temp manifest is for the same version the remote one announces;
  // otherwise its states describe a different update.
  if (_tempManifest && _tempManifest->isLoaded() && _tempManifest->versionEquals(_remoteManifest)) {
    _tempManifest->genResumeAssetsList(&_downloadUnits);
    // What the interrupted update fetched waits in the staging folder.
    _staging.open();
    // Resumed units are redirected into the staging folder. The folder is opened rather than
    // reset, so files already fetched stay.
    for (auto& [key, unit] : _downloadUnits)
      unit.storagePath = _staging.path() + _tempManifest->getAssets().at(key).path;
    for (const auto& [key, asset] : _tempManifest->getAssets())
      if (asset.downloadState != Manifest::DownloadState::SUCCEEDED &&
          !Manifest::hasContainedPath(key, asset))
        refused.push_back(key);
    // Refused keys count as waiting but are never downloaded, so the count cannot reach zero. For
    // example, 5 units plus 1 refused gives 6; after 5 successes 1 remains, and the batch fails.
    _totalToDownload = _totalWaitToDownload =
        static_cast<int>(_downloadUnits.size() + refused.size());
    _downloader->batchDownloadAsync(_downloadUnits, BATCH_UPDATE_ID);
    dispatchUpdateEvent(Code::UPDATE_PROGRESSION, "",
                        "Resuming from previous unfinished update, " +
                            std::to_string(_downloadUnits.size()) +
                            " files remains to be finished.");
  } else {
    releaseTempManifest();
    // In a fresh update the remote manifest object itself records the download states, and the
    // staging folder starts over.
    _tempManifest = _remoteManifest;
    _staging.reset();
    auto diff = _localManifest->genDiff(_remoteManifest);
    // With no differences, the update is installed at once with nothing staged.
    if (diff.empty()) {
      updateSucceed();
      _waitToUpdate = false;
      return;
    }
    for (const auto& [key, entry] : diff) {
      // Nothing is written or deleted for a path that leaves the storage folder.
      if (!Manifest::hasContainedPath(key, entry.asset)) {
        refused.push_back(key);
        continue;
      }
      // Deleted assets go when the update is installed.
      if (entry.type != Manifest::DiffType::DELETED) {
        // The asset's folder inside staging must exist before the downloader writes the file.
        _fileUtils->createDirectory(basename(_staging.path() + entry.asset.path));
        _downloadUnits.emplace(key, unitFor(key, entry.asset));
      }
    }
    // Assets the diff does not name are already in place; marking them SUCCEEDED keeps a resume
    // from fetching them.
    for (const auto& asset : _remoteManifest->getAssets())
      if (!diff.count(asset.first))
        _tempManifest->setAssetDownloadState(asset.first, Manifest::DownloadState::SUCCEEDED);
    _totalToDownload = _totalWaitToDownload =
        static_cast<int>(_downloadUnits.size() + refused.size());
    _downloader->batchDownloadAsync(_downloadUnits, BATCH_UPDATE_ID);
    dispatchUpdateEvent(Code::UPDATE_PROGRESSION, "",
                        "Start to update " + std::to_string(_downloadUnits.size()) +
                            " files from remote package.");
  }
  // Refused assets never arrive, so the batch ends failed.
  for (const std::string& key : refused) refuseAsset(key);
  _waitToUpdate = false;
}

void AssetsManagerEx::updateAssets(const DownloadUnits& assets) {
  // Before setup, all that happens is the NO_LOCAL_MANIFEST report.
  if (!_inited) {
    hasLocalManifest();
    return;
  }
  // A retry needs both manifests loaded and no batch running.
  if (_updateState == State::UPDATING || !_localManifest || !_localManifest->isLoaded() ||
      !_remoteManifest || !_remoteManifest->isLoaded())
    return;
  if (assets.empty()) {
    // Completing here would install a manifest whose assets never arrived.
    KTLOG("AssetsManagerEx: no failed assets to download again");
    return;
  }
  _updateState = State::UPDATING;
  // Replacing the unit set matters because assetSucceeded lowers _totalWaitToDownload only for ids
  // in it. After a failed batch, that count still holds one for each asset that did not arrive.
  _downloadUnits = assets;
  _downloader->batchDownloadAsync(_downloadUnits, BATCH_UPDATE_ID);
}

// _failedUnits is copied, not cleared; assetSucceeded removes each key as its retry succeeds.
void AssetsManagerEx::downloadFailedAssets() { updateAssets(_failedUnits); }

void AssetsManagerEx::failUpdate() {
  // Zips that did arrive are unpacked even though the batch failed, so a retry needs only the
  // missing assets.
  decompressDownloadedZip();
  // The states let the next update resume where this one stopped.
  if (_tempManifest) _tempManifest->saveToFile(_tempManifestPath);
  _updateState = State::FAILED_TO_UPDATE;
  dispatchUpdateEvent(Code::UPDATE_FAILED);
}

void AssetsManagerEx::updateSucceed() {
  // The new manifest is installed only over assets that are all in place.
  if (!decompressDownloadedZip()) {
    // Unpack failures have already reset their assets and added them to _failedUnits; saving the
    // temp manifest keeps that for a resume.
    if (_tempManifest) _tempManifest->saveToFile(_tempManifestPath);
    _updateState = State::FAILED_TO_UPDATE;
    dispatchUpdateEvent(Code::UPDATE_FAILED);
    return;
  }
  if (!installStaged()) {
    // Nothing staged can go in: the update starts afresh next time.
    _staging.discard();
    _fileUtils->removeFile(_tempManifestPath);
    _updateState = State::FAILED_TO_UPDATE;
    dispatchUpdateEvent(Code::UPDATE_FAILED, "", "The updated assets cannot be moved into " + _storagePath);
    return;
  }
  if (_localManifest) _localManifest->release();
  // The remote manifest becomes the local one. _tempManifest may still point at it, which
  // releaseTempManifest allows for. The next check makes a new remote manifest.
  _localManifest = _remoteManifest;
  _remoteManifest = nullptr;
  _localManifest->prependSearchPaths();
  _updateState = State::UP_TO_DATE;
  dispatchUpdateEvent(Code::UPDATE_FINISHED);
}

bool AssetsManagerEx::installStaged() {
  InstallPlan plan;
  plan.kind = InstallPlan::Kind::MANIFEST;
  // Without a remote manifest, only the saved temp manifest file is staged, and nothing is
  // dropped.
  if (_remoteManifest) {
    plan.version = _remoteManifest->getVersion();
    // Files of assets the new manifest drops, unless a new asset took the path.
    std::set<std::string> kept;
    // Paths still used by any new asset are collected first, so a file a deleted key shared with a
    // new one is kept.
    for (const auto& [key, asset] : _remoteManifest->getAssets()) kept.insert(asset.path);
    for (const auto& [key, entry] : _localManifest->genDiff(_remoteManifest))
      if (entry.type == Manifest::DiffType::DELETED && !kept.count(entry.asset.path) &&
          Manifest::hasContainedPath(key, entry.asset))
        plan.drops.push_back(entry.asset.path);
  }
  // The new manifest moves in after all its assets, every one of them marked
  // in: a retried or resumed update installs what a clean one does.
  if (!_staging.open()) return false;
  const std::string staged = _staging.path() + kManifestFilename;
  if (_remoteManifest) {
    for (const auto& [key, asset] : _remoteManifest->getAssets())
      _remoteManifest->setAssetDownloadState(key, Manifest::DownloadState::SUCCEEDED);
    _remoteManifest->saveToFile(staged);
  } else if (_fileUtils->isFileExist(_tempManifestPath)) {
    // Fallback: the saved temp manifest file is moved into staging as the new manifest.
    _fileUtils->renameFile(_tempManifestPath, staged);
  }
  if (!_fileUtils->isFileExist(staged)) {
    KTLOG("AssetsManagerEx: cannot stage the new manifest %s", staged.c_str());
    return false;
  }
  // plan.last names the file committed after everything else, so a manifest in place implies its
  // assets are too. The temp manifest is dropped with the commit.
  plan.last = kManifestFilename;
  plan.drops.push_back(kTempManifestFilename);
  return _staging.commit(plan);
}

bool AssetsManagerEx::decompress(const std::string& zip) {
  // Unpacks into the zip's own folder: "<staging>/pack/a.zip" unpacks into "<staging>/pack/". A
  // path without a separator is refused.
  size_t slash = zip.find_last_of("/\\");
  if (slash == std::string::npos) {
    KTLOG("AssetsManagerEx: no folder in archive path %s", zip.c_str());
    return false;
  }
  return _staging.unpack(zip, zip.substr(0, slash + 1));
}

bool AssetsManagerEx::decompressDownloadedZip() {
  bool ok = true;
  // The list is taken out, and the moved-from vector is cleared because its contents after a move
  // are unspecified. Each zip is removed afterwards, whether or not it unpacked.
  auto files = std::move(_compressedFiles);
  _compressedFiles.clear();
  for (const auto& [key, path] : files) {
    if (!decompress(path)) {
      ok = false;
      dispatchUpdateEvent(Code::DECOMPRESS_ERROR, "", "Unable to decompress file " + path);
      // The asset is not in place: it must be fetched and unpacked again.
      if (_tempManifest) _tempManifest->setAssetDownloadState(key, Manifest::DownloadState::NOT_STARTED);
      if (_remoteManifest) {
        auto asset = _remoteManifest->getAssets().find(key);
        if (asset != _remoteManifest->getAssets().end())
          _failedUnits.emplace(key, unitFor(key, asset->second));
      }
      // Raising the wait count makes the batch count as failed, just as a missing download does.
      ++_totalWaitToDownload;
    }
    _fileUtils->removeFile(path);
  }
  return ok;
}

bool AssetsManagerEx::withinManifestLimit(const std::string& path, const std::string& customId) {
  // Version and manifest downloads above KT_MAX_MANIFEST_SIZE are deleted before anything parses
  // them.
  int64_t size = _fileUtils->getFileSize(path);
  if (size <= Manifest::KT_MAX_MANIFEST_SIZE) return true;
  KTLOG("AssetsManagerEx: %s download is %lld bytes, above the limit of %lld", customId.c_str(),
        static_cast<long long>(size), static_cast<long long>(Manifest::KT_MAX_MANIFEST_SIZE));
  _fileUtils->removeFile(path);
  return false;
}

void AssetsManagerEx::onError(const Downloader::Error& error) {
  // Errors are told apart by custom id; anything other than the version file or the manifest goes
  // down the asset-failure path.
  if (error.customId == VERSION_ID) {
    // No version file: the project manifest decides.
    _updateState = State::MANIFEST_PENDING;
    downloadManifest();
  } else if (error.customId == MANIFEST_ID) {
    dispatchUpdateEvent(Code::MANIFEST_DOWNLOAD_ERROR, error.customId, error.message,
                        error.curle_code, error.curlm_code);
    // Back to UNCHECKED, so the next check or update starts over.
    _updateState = State::UNCHECKED;
  } else {
    assetFailed(error.customId, error.message, error.curle_code, error.curlm_code);
  }
}

void AssetsManagerEx::assetFailed(const std::string& customId, const std::string& message,
                                  int curle, int curlm) {
  // Only ids of current units become failed units; any other id, such as the batch's, only
  // produces the event.
  auto unit = _downloadUnits.find(customId);
  if (unit != _downloadUnits.end()) _failedUnits.emplace(customId, unit->second);
  dispatchUpdateEvent(Code::ASSET_UPDATE_ERROR, customId, message, curle, curlm);
}

void AssetsManagerEx::onProgress(double total, double downloaded, const std::string&,
                                 const std::string& customId) {
  if (customId == VERSION_ID || customId == MANIFEST_ID) {
    // Progress on the version file or manifest is that single file's percent.
    _percent = total > 0 ? static_cast<float>(100 * downloaded / total) : 0.f;
    dispatchUpdateEvent(Code::UPDATE_PROGRESSION, customId);
    return;
  }
  // Each asset reports cumulative bytes, so only the growth since its last report is added: 300
  // then 800 adds 300, then 500.
  auto entry = _downloadedSize.find(customId);
  if (entry != _downloadedSize.end()) {
    _downloadedSum += downloaded - entry->second;
    entry->second = downloaded;
  } else {
    // An asset's first report adds its total size. Once as many assets have reported as are
    // counted to download, the byte total is complete, and percent by size is switched on.
    if (_tempManifest)
      _tempManifest->setAssetDownloadState(customId, Manifest::DownloadState::DOWNLOADING);
    _downloadedSize.emplace(customId, downloaded);
    _downloadedSum += downloaded;
    _totalSize += total;
    ++_sizeCollected;
    if (_sizeCollected == _totalToDownload) _totalEnabled = true;
  }
  if (_totalEnabled && _updateState == State::UPDATING && _totalSize > 0) {
    float current = static_cast<float>(100 * _downloadedSum / _totalSize);
    // An event goes out only when the integer part changes. With 4000 bytes in all, 1000
    // downloaded gives 25, and 1030 is still 25, so no second event.
    if (static_cast<int>(current) != static_cast<int>(_percent)) {
      _percent = current;
      dispatchUpdateEvent(Code::UPDATE_PROGRESSION, customId);
    }
  }
}

void AssetsManagerEx::onSuccess(const std::string&, const std::string& storagePath,
                                const std::string& customId) {
  if (customId == VERSION_ID) {
    // An oversized version file is dropped, and the manifest decides, as when the version-file
    // download fails.
    if (!withinManifestLimit(storagePath, customId)) {
      _updateState = State::MANIFEST_PENDING;
      downloadManifest();
      return;
    }
    _updateState = State::VERSION_LOADED;
    parseVersion();
  } else if (customId == MANIFEST_ID) {
    if (!withinManifestLimit(storagePath, customId)) {
      dispatchUpdateEvent(Code::MANIFEST_DOWNLOAD_ERROR, customId,
                          "The manifest is larger than " +
                              std::to_string(Manifest::KT_MAX_MANIFEST_SIZE) + " bytes");
      _updateState = State::UNCHECKED;
      return;
    }
    _updateState = State::MANIFEST_LOADED;
    parseManifest();
  } else if (customId == BATCH_UPDATE_ID) {
    // The end of the batch says nothing about success by itself: any unit still failed, or any
    // count left waiting, fails the update.
    if (!_failedUnits.empty() || _totalWaitToDownload > 0)
      failUpdate();
    else
      updateSucceed();
  } else {
    assetSucceeded(customId, storagePath);
  }
}

bool AssetsManagerEx::verifyAsset(const std::string& customId, const std::string& path,
                                   const Manifest::Asset& asset, std::string* reason) {
  // A well-formed MD5 decides alone; the callback is consulted only for assets without one.
  if (isHexDigest(asset.md5)) {
    const std::string actual = md5OfFile(path);
    // If md5OfFile returns empty, the digest is shown as unknown, and the match fails.
    if (sameDigest(actual, asset.md5)) return true;
    *reason = "MD5 of " + customId + " is " + (actual.empty() ? "unknown" : actual) +
              ", the manifest says " + asset.md5;
    return false;
  }
  // A copy, so the callback may replace itself.
  const VerifyCallback verify = _verifyCallback;
  if (verify && verify(path, asset)) return true;
  *reason = "Asset " + customId + " has no MD5 digest (\"" + asset.md5 + "\")" +
            (verify ? " and its check refused it" : " and no check accepts it");
  return false;
}

void AssetsManagerEx::assetSucceeded(const std::string& customId, const std::string& storagePath) {
  if (_remoteManifest) {
    auto asset = _remoteManifest->getAssets().find(customId);
    if (asset != _remoteManifest->getAssets().end()) {
      std::string reason;
      // The downloaded file is checked against its remote manifest entry. A failing file is
      // deleted and its state reset, so neither the install nor a resume trusts it.
      if (!verifyAsset(customId, storagePath, asset->second, &reason)) {
        _fileUtils->removeFile(storagePath);
        if (_tempManifest)
          _tempManifest->setAssetDownloadState(customId, Manifest::DownloadState::NOT_STARTED);
        assetFailed(customId, reason);
        return;
      }
      if (_tempManifest)
        _tempManifest->setAssetDownloadState(customId, Manifest::DownloadState::SUCCEEDED);
      // Compressed assets are only queued here; they are unpacked when the batch ends.
      if (asset->second.compressed) _compressedFiles.emplace_back(customId, storagePath);
    }
  }
  // Only ids of the current batch count. With 10 to download and 4 still waiting, _percentByFile
  // is 60.
  if (_downloadUnits.count(customId)) {
    --_totalWaitToDownload;
    _percentByFile = _totalToDownload > 0
                         ? 100.f * static_cast<float>(_totalToDownload - _totalWaitToDownload) /
                               static_cast<float>(_totalToDownload)
                         : 0.f;
    dispatchUpdateEvent(Code::UPDATE_PROGRESSION);
  }
  dispatchUpdateEvent(Code::ASSET_UPDATED, customId);
  // A success clears any earlier failure for the key, which matters on retries.
  _failedUnits.erase(customId);
}

}  // namespace kite::extension
