// Unpacks a downloaded zip archive into a folder; shared by the updaters.
#pragma once

#include <cstdint>
#include <string>

namespace kite {
class FileUtils;
}

namespace kite::extension {

// Bounds on one archive: its entry count and the bytes it unpacks to.
struct UnpackLimits {
  uint64_t maxEntries = 65536;
  uint64_t maxTotalBytes = 1ull << 30;
};

class Unpacker {
 public:

  // Entry names must stay inside the target: relative, no "..", no backslash,
  // no drive prefix, shorter than 512 bytes.
  static bool isSafeEntryName(const std::string& name);

  // Writes every entry under `targetFolder` (ending with "/"), making missing
  // parent folders; only folders and regular files. False with a log line on
  // the first refused or damaged entry; what was written before stays.
  static bool unpack(const std::string& zipPath, const std::string& targetFolder,
                     const UnpackLimits& limits = UnpackLimits(), FileUtils* fileUtils = nullptr);
};

}  // namespace kite::extension
