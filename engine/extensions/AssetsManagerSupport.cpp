#include "extensions/AssetsManagerSupport.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstdio>
#include <functional>
#include <vector>

#include "foundation/FileUtils.h"
#include "foundation/Log.h"

namespace kite::extension {

namespace {

const char* const kScratchFolderName = "kite-update-unpacking/";

bool isPresent(const std::string& path, struct stat* st) { return lstat(path.c_str(), st) == 0; }

// Calls visit(relative path, the entry's lstat, &descend) for every entry
// under root (ending in "/"), a folder before what it holds, without
// recursion; a folder's contents are visited when visit sets descend. Names
// are read before any is visited, so visit may move entries away.
bool walkTree(const std::string& root,
              const std::function<bool(const std::string&, const struct stat&, bool*)>& visit) {
  std::vector<std::string> pending{""};
  while (!pending.empty()) {
    const std::string folder = pending.back();
    pending.pop_back();
    DIR* dir = opendir((root + folder).c_str());
    if (!dir) return false;
    std::vector<std::string> names;
    while (dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
    for (const std::string& name : names) {
      const std::string relative = folder + name;
      struct stat st;
      bool descend = false;
      if (!isPresent(root + relative, &st) || !visit(relative, st, &descend)) return false;
      if (descend) pending.push_back(relative + "/");
    }
  }
  return true;
}

// Moves every entry under `from` to the same place under `to`; with `dryRun`
// only checks that each can go: a regular file over nothing or a file, a
// folder over nothing (moved whole) or a folder (merged).
bool moveTree(const std::string& from, const std::string& to, bool dryRun) {
  return walkTree(from, [&](const std::string& relative, const struct stat& st, bool* descend) {
    const std::string target = to + relative;
    struct stat there;
    const bool present = isPresent(target, &there);
    if (S_ISDIR(st.st_mode) && present) {
      if (!S_ISDIR(there.st_mode)) {
        KTLOG("update staging: a file stands where the folder %s goes", target.c_str());
        return false;
      }
      *descend = true;
      return true;
    }
    if (!S_ISDIR(st.st_mode) && (!S_ISREG(st.st_mode) || (present && S_ISDIR(there.st_mode)))) {
      KTLOG("update staging: %s cannot go to %s", relative.c_str(), target.c_str());
      return false;
    }
    if (dryRun || std::rename((from + relative).c_str(), target.c_str()) == 0) return true;
    KTLOG("update staging: cannot move %s into place", target.c_str());
    return false;
  });
}

}  // namespace

bool isStorageInsideWritable(const std::string& folder, const FileUtils* fileUtils) {
  if (!fileUtils) return false;
  std::string writable = fileUtils->getWritablePath();
  if (writable.empty() || writable[0] != '/') return false;
  if (writable.back() != '/') writable += '/';
  if (folder.size() <= writable.size() || folder.compare(0, writable.size(), writable) != 0)
    return false;
  const std::string rest = folder.substr(writable.size());
  if (!FileUtils::isContainedRelativePath(rest)) return false;
  // At least one step that is neither empty nor ".".
  size_t start = 0;
  while (start < rest.size()) {
    size_t end = rest.find('/', start);
    if (end == std::string::npos) end = rest.size();
    const std::string step = rest.substr(start, end - start);
    if (!step.empty() && step != ".") return true;
    start = end + 1;
  }
  return false;
}

UpdateStaging::UpdateStaging(const std::string& storagePath, FileUtils* fileUtils)
    : _storage(storagePath),
      _path(storagePath + KT_FOLDER_NAME),
      _scratch(storagePath + kScratchFolderName),
      _files(fileUtils ? fileUtils : FileUtils::getInstance()) {}

bool UpdateStaging::reset() {
  discard();
  return open();
}

bool UpdateStaging::open() {
  if (_files->isDirectoryExist(_path) || _files->createDirectory(_path)) return true;
  KTLOG("update staging: cannot create %s", _path.c_str());
  return false;
}

bool UpdateStaging::unpack(const std::string& zip, const std::string& target, const UnpackLimits& limits) {
  if (target.compare(0, _path.size(), _path) != 0) {
    KTLOG("update staging: %s is not inside %s", target.c_str(), _path.c_str());
    return false;
  }
  if (_files->isDirectoryExist(_scratch)) _files->removeDirectory(_scratch);
  bool ok = _files->createDirectory(_scratch) && Unpacker::unpack(zip, _scratch, limits, _files);
  ok = ok && (_files->isDirectoryExist(target) || _files->createDirectory(target));
  ok = ok && moveTree(_scratch, target, true) && moveTree(_scratch, target, false);
  _files->removeDirectory(_scratch);
  return ok;
}

bool UpdateStaging::commit() {
  if (!_files->isDirectoryExist(_path)) return true;  // nothing staged
  const bool ok = moveTree(_path, _storage, true) && moveTree(_path, _storage, false);
  if (ok) discard();
  return ok;
}

void UpdateStaging::discard() {
  if (_files->isDirectoryExist(_path)) _files->removeDirectory(_path);
  if (_files->isDirectoryExist(_scratch)) _files->removeDirectory(_scratch);
}

}  // namespace kite::extension
