// A fresh folder under the system's temporary folder, removed with its
// contents when the object dies.
#pragma once

#include <string>

namespace kite::test {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // The folder, ending with "/".
  const std::string& path() const { return _path; }
  // path() + name, after creating the file's parent folders.
  std::string write(const std::string& name, const std::string& contents) const;

 private:
  std::string _path;
};

}  // namespace kite::test
