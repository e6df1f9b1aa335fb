// What both updaters share: the check they make before they touch their
// storage folder, and the staging folder an update is put together in.
#pragma once

#include <string>

#include "extensions/Unpacker.h"

namespace kite {
class FileUtils;
}

namespace kite::extension {

// True when `folder` (absolute, "/"-separated) names a folder strictly below the
// writable folder: not the writable folder itself, no ".." step, no backslash.
bool isStorageInsideWritable(const std::string& folder, const FileUtils* fileUtils);

// "<storage>kite-update-staging/": the files of an update wait here until
// every one of them is in, then move into the storage folder together. A
// failed update leaves the storage folder as it was.
class UpdateStaging {
 public:
  static constexpr const char* KT_FOLDER_NAME = "kite-update-staging/";

  UpdateStaging(const std::string& storagePath, FileUtils* fileUtils);

  const std::string& path() const { return _path; }
  // An empty staging folder (what was staged before goes).
  bool reset();
  // Makes the staging folder when it is missing, keeping what it holds.
  bool open();
  // Unpacks zip into target, a folder ending in "/" inside the staging
  // folder: the entries go to a scratch folder beside it and join target
  // only once the whole archive unpacked, so a refused or damaged archive
  // leaves nothing behind.
  bool unpack(const std::string& zip, const std::string& target,
              const UnpackLimits& limits = UnpackLimits());
  // Moves every staged file to its place in the storage folder (replacing
  // the file there) and removes the staging folder. Checks first that no
  // file stands at a folder's place or a folder at a file's; then it moves
  // nothing and returns false.
  bool commit();
  // Removes the staging folder and anything staged.
  void discard();

 private:
  std::string _storage;
  std::string _path;
  std::string _scratch;
  FileUtils* _files;
};

}  // namespace kite::extension
