// What both updaters share: the check they make before they touch their
// storage folder, and the staging folder an update is put together in.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "extensions/Unpacker.h"

namespace kite {
class FileUtils;
}

namespace kite::extension {

// True when `folder` (absolute, "/"-separated) names a folder strictly below the
// writable folder: not the writable folder itself, no ".." step, no backslash.
bool isStorageInsideWritable(const std::string& folder, const FileUtils* fileUtils);

// The file's MD5 in lower-case hex, read in chunks; "" when it cannot be read.
std::string md5OfFile(const std::string& path);

// The resource-package updater's keys in the user defaults and its package file.
extern const char* const KT_KEY_OF_VERSION;
extern const char* const KT_KEY_OF_DOWNLOADED_VERSION;
extern const char* const KT_TEMP_PACKAGE_FILE_NAME;
// The manifest updater's download states of an update under way.
extern const char* const KT_TEMP_MANIFEST_FILE_NAME;

// What an install changes beside moving the staged files in, and what its
// record says.
struct InstallPlan {
  // A package's version lives in the user defaults; a manifest's in the
  // manifest file the install moves in last.
  enum class Kind { PACKAGE, MANIFEST };
  Kind kind = Kind::MANIFEST;
  std::string version;
  // The version a package replaces, written back when an install is undone.
  std::string previousVersion;
  // Files of the storage folder (relative paths) the new version drops.
  std::vector<std::string> drops;
  // A staged file (relative path) that moves in after every other change.
  std::string last;
};

// "<storage>kite-update-staging/": the files of an update wait here until
// every one of them is in, then move into the storage folder together. A
// failed update leaves the storage folder as it was.
//
// An install first writes a record of its moves (durably, replaced whole)
// to "<writable>kite-update-installs/"; each file it replaces or drops is set
// aside in "<storage>kite-update-previous/" until the record goes. After a
// kill, recoverInstalls finishes a recorded install whose files are all there
// and match, or else puts back the old files.
class UpdateStaging {
 public:
  static constexpr const char* KT_FOLDER_NAME = "kite-update-staging/";
  static constexpr const char* KT_PREVIOUS_FOLDER_NAME = "kite-update-previous/";
  static constexpr const char* KT_RECORDS_FOLDER_NAME = "kite-update-installs/";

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
  // Records the install, then moves every staged file to its place in the
  // storage folder (replacing the file there) and drops plan.drops. Checks
  // first that no file stands at a folder's place or a folder at a file's;
  // then it moves nothing and returns false. A move that fails undoes the
  // others. The record stays until finish().
  bool install(const InstallPlan& plan);
  // Removes the record, then the old files set aside and the staging folder.
  void finish();
  // install, then finish.
  bool commit(const InstallPlan& plan = InstallPlan());
  // Removes the staging folder and anything staged.
  void discard();

  // Finishes or undoes every install a record names (start-up, before any
  // script runs). Returns the number of records acted on.
  static int recoverInstalls(FileUtils* fileUtils);
  // Called with k before the k-th change of an install and with the number
  // of changes after the last: lets a test stop the process at each point.
  static void setStepHook(std::function<void(size_t)> hook);

 private:
  std::string recordPath() const;

  std::string _storage;
  std::string _path;
  std::string _scratch;
  std::string _previous;
  FileUtils* _files;
};

}  // namespace kite::extension
