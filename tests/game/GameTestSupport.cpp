#include "GameTestSupport.h"

#include "foundation/FileUtils.h"
#include "support/TempDir.h"

namespace gametest {

const std::string& writableFolder() {
  static kite::test::TempDir* folder = new kite::test::TempDir();
  // Set on every call: a director purge ends the file utilities with their setting.
  kite::FileUtils::getInstance()->setWritablePath(folder->path());
  return folder->path();
}

}  // namespace gametest
