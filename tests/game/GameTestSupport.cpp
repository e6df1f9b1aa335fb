#include "game/GameTestSupport.h"

#include "foundation/FileUtils.h"
#include "support/TempDir.h"

namespace gametest {

const std::string& writableFolder() {
  // Removed at exit.
  static const kite::test::TempDir folder;
  // Set on every call: a director purge ends the file utilities with their setting.
  kite::FileUtils::getInstance()->setWritablePath(folder.path());
  return folder.path();
}

std::string hex(const std::string& bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    if (!out.empty()) out += ' ';
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

}  // namespace gametest
