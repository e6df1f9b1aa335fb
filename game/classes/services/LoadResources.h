// Lets a script drive the resource-package updater by polling: create it,
// ask for an update, start it, then read the code and the percentage each
// frame until the code says the work has ended.
#pragma once

#include <cstdint>

namespace kite::extension {
class AssetsManager;
}

class LoadResources {
 public:
  // Status codes.
  static constexpr int KT_NO_NEW_VERSION = 1;
  static constexpr int KT_RUNNING = 2;
  static constexpr int KT_FAILED = 3;
  static constexpr int KT_DONE = 4;

  static LoadResources* getInstance();
  // Script values of the instance are emptied first.
  static void destroyInstance();
  virtual ~LoadResources();

  // A new updater (3 s connection time-out) in place of the one held before.
  void create(const char* packageUrl, const char* versionFileUrl, const char* storagePath);
  // The updater's check; 0 (and a log line) before create.
  int64_t checkUpdate();
  // Starts the updater's work; nothing (and a log line) before create.
  void update();

  int getCode() const { return _code; }
  bool isEnd() const { return _code == KT_DONE; }
  // Never negative.
  int getProgress();

  // The updater's callbacks.
  void onError(int errorKind);
  void onProgress(int percent);
  void onSuccess();

 private:
  LoadResources() = default;
  // Lets the held updater go; its later reports reach nobody.
  void dropUpdater();

  int _progress = 0;
  int _code = KT_RUNNING;
  kite::extension::AssetsManager* _assetsManager = nullptr;
};
