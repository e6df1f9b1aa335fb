/*
 * Keeps one lazily made instance that owns a retained resource updater and turns its three
 * callbacks into a status code and a percentage that scripts poll. create must come before
 * checkUpdate and update, which otherwise only log and do nothing. A later create swaps in a new
 * updater and detaches the old one's delegate before releasing it. The callbacks write _code and
 * _progress, and the getters only read them, apart from getProgress clamping a negative value to
 * zero.
 */
#include "classes/services/LoadResources.h"

#include "extensions/AssetsManager.h"
#include "foundation/Log.h"
#include "foundation/ScriptSupport.h"

using kite::extension::AssetsManager;

namespace {

LoadResources* s_sharedLoadResources = nullptr;

constexpr unsigned int KT_UPDATE_CONNECT_TIMEOUT = 3;

}  // namespace

LoadResources* LoadResources::getInstance() {
  if (!s_sharedLoadResources) s_sharedLoadResources = new LoadResources();
  return s_sharedLoadResources;
}

void LoadResources::destroyInstance() {
  if (!s_sharedLoadResources) return;
  kite::ScriptEngineManager::sendObjectGone(s_sharedLoadResources);
  delete s_sharedLoadResources;
  s_sharedLoadResources = nullptr;
}

LoadResources::~LoadResources() {
  dropUpdater();
  _progress = 0;
  _code = KT_RUNNING;
}

void LoadResources::dropUpdater() {
  if (!_assetsManager) return;
  // A worker still running holds the updater; what it reports goes nowhere.
  _assetsManager->setDelegate(nullptr);
  _assetsManager->release();
  _assetsManager = nullptr;
}

void LoadResources::create(const char* packageUrl, const char* versionFileUrl, const char* storagePath) {
  AssetsManager* manager = AssetsManager::create(
      packageUrl, versionFileUrl, storagePath, [this](int kind) { onError(kind); },
      [this](int percent) { onProgress(percent); }, [this] { onSuccess(); });
  // The new updater is retained and the old one dropped before the pointer is replaced, so
  // _assetsManager never points at a released updater.
  manager->retain();
  dropUpdater();
  _assetsManager = manager;
  _assetsManager->setConnectionTimeout(KT_UPDATE_CONNECT_TIMEOUT);
}

int64_t LoadResources::checkUpdate() {
  if (!_assetsManager) {
    kite::log("LoadResources::checkUpdate: no updater; call create first");
    return 0;
  }
  return _assetsManager->checkUpdate();
}

void LoadResources::update() {
  if (!_assetsManager) {
    kite::log("LoadResources::update: no updater; call create first");
    return;
  }
  _assetsManager->update();
}

int LoadResources::getProgress() {
  if (_progress < 0) _progress = 0;
  return _progress;
}

void LoadResources::onError(int errorKind) {
  // Error kinds not listed here leave _code as it was. NETWORK sets KT_FAILED (3), yet isEnd stays
  // false because it is true only for KT_DONE, so a polling script must also compare getCode with
  // KT_FAILED to stop.
  switch (static_cast<AssetsManager::ErrorCode>(errorKind)) {
    case AssetsManager::ErrorCode::CREATE_FILE:
    case AssetsManager::ErrorCode::NETWORK:
    // An unpacking failure ends the work too: a polling script stops on it.
    case AssetsManager::ErrorCode::UNCOMPRESS: _code = KT_FAILED; break;
    case AssetsManager::ErrorCode::NO_NEW_VERSION: _code = KT_NO_NEW_VERSION; break;
  }
}

void LoadResources::onProgress(int percent) {
  // A negative percentage is ignored and _progress keeps its last value. Any accepted report sets
  // _code back to KT_RUNNING, even after an error code was set.
  if (percent < 0) return;
  _progress = percent;
  _code = KT_RUNNING;
}

void LoadResources::onSuccess() { _code = KT_DONE; }
