/*
 * Creates a uniquely named folder under the temporary directory with mkdtemp. write creates parent
 * folders for nested names, and the destructor removes the whole tree.
 */
#include "support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace kite::test {

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "kite-test-XXXXXX").string();
  // mkdtemp fills in the X's in place, so it needs the string's writable buffer; on failure _path
  // stays empty.
  if (mkdtemp(&tmpl[0])) _path = tmpl + "/";
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  if (!_path.empty()) std::filesystem::remove_all(_path, ec);
}

std::string TempDir::write(const std::string& name, const std::string& contents) const {
  std::filesystem::path p = _path + name;
  std::error_code ec;
  std::filesystem::create_directories(p.parent_path(), ec);
  std::ofstream out(p, std::ios::binary);
  out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
  return p.string();
}

}  // namespace kite::test
