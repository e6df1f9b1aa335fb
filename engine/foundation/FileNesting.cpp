/*
 * Tracks the files being loaded in one process-wide set. The constructor adds a path unless it is
 * already present or the set has reached KT_MAX_FILE_NESTING. The destructor removes the path only
 * if it was added, so the guard object's scope marks the load.
 */
#include "foundation/FileNesting.h"

#include <unordered_set>

#include "foundation/Log.h"

namespace kite {

namespace {

// Function-local static, so the set exists before first use whatever the order of static
// initialisation.
std::unordered_set<std::string>& filesBeingLoaded() {
  static std::unordered_set<std::string> paths;
  return paths;
}

}  // namespace

FileNesting::FileNesting(const std::string& fullPath) : _fullPath(fullPath) {
  auto& paths = filesBeingLoaded();
  if (paths.count(fullPath)) {
    log("%s: nests itself, not loaded again", fullPath.c_str());
  } else if (static_cast<int>(paths.size()) >= KT_MAX_FILE_NESTING) {
    log("%s: nested more than %d deep, not loaded", fullPath.c_str(), KT_MAX_FILE_NESTING);
  } else {
    paths.insert(fullPath);
    _entered = true;
  }
}

FileNesting::~FileNesting() {
  // A refused guard leaves the set alone, so it never removes the entry of the outer load of the
  // same file.
  if (_entered) filesBeingLoaded().erase(_fullPath);
}

int FileNesting::depth() { return static_cast<int>(filesBeingLoaded().size()); }

}  // namespace kite
