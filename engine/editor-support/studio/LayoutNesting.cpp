/*
 * Tracks the full paths of the layouts now loading in one static set that every guard shares. A
 * guard enters by inserting its path and leaves by erasing that path when it is destroyed.
 */
#include "editor-support/studio/LayoutNesting.h"

#include <unordered_set>

#include "foundation/Log.h"

namespace kitestudio {

namespace {

std::unordered_set<std::string>& layoutsBeingLoaded() {
  static std::unordered_set<std::string> paths;
  return paths;
}

}  // namespace

LayoutNesting::LayoutNesting(const std::string& fullPath) : _fullPath(fullPath) {
  auto& paths = layoutsBeingLoaded();
  if (paths.count(fullPath)) {
    kite::log("layout %s: nests itself, not loaded again", fullPath.c_str());
  } else if (static_cast<int>(paths.size()) >= KT_MAX_LAYOUT_NESTING) {
    kite::log("layout %s: nested more than %d deep, not loaded", fullPath.c_str(), KT_MAX_LAYOUT_NESTING);
  } else {
    paths.insert(fullPath);
    _entered = true;
  }
}

LayoutNesting::~LayoutNesting() {
  // Only a guard that inserted its path erases it, so a refused duplicate does not remove the
  // outer load's entry.
  if (_entered) layoutsBeingLoaded().erase(_fullPath);
}

int LayoutNesting::depth() { return static_cast<int>(layoutsBeingLoaded().size()); }

}  // namespace kitestudio
