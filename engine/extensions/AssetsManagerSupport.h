// What both updaters check before they touch their storage folder.
#pragma once

#include <string>

namespace kite {
class FileUtils;
}

namespace kite::extension {

// True when `folder` (absolute, "/"-separated) names a folder strictly below the
// writable folder: not the writable folder itself, no ".." step, no backslash.
bool isStorageInsideWritable(const std::string& folder, const FileUtils* fileUtils);

}  // namespace kite::extension
