// What several fuzz targets share: one headless GL context for the process
// (widgets and labels need one) and a temporary folder for inputs that are
// read by file name.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/GLContext.h"
#include "renderer/Configuration.h"

namespace kite::fuzz {

// Made on the first call, current for the rest of the process; none without EGL.
inline void headlessContext() {
  static std::unique_ptr<host::GLContext> context = [] {
    auto made = host::GLContext::createHeadless();
    if (made) Configuration::getInstance()->gatherGPUInfo();
    return made;
  }();
}

// A folder of its own under /tmp, removed with its files when destroyed.
class FuzzFolder {
 public:
  explicit FuzzFolder(const std::string& prefix) {
    std::string pattern = "/tmp/" + prefix + "-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (const char* made = mkdtemp(name.data())) _dir = made;
  }
  ~FuzzFolder() {
    for (const std::string& file : _files) std::remove(file.c_str());
    if (!_dir.empty()) rmdir(_dir.c_str());
  }
  FuzzFolder(const FuzzFolder&) = delete;
  FuzzFolder& operator=(const FuzzFolder&) = delete;

  // The folder's path; /tmp where none could be made.
  std::string dir() const { return _dir.empty() ? std::string("/tmp") : _dir; }
  // The path of `name` in the folder, removed with it; "" without a folder.
  std::string file(const std::string& name) {
    if (_dir.empty()) return std::string();
    _files.push_back(_dir + "/" + name);
    return _files.back();
  }
  // The input as that file; false when it could not be written.
  static bool write(const std::string& path, const uint8_t* data, size_t size) {
    if (path.empty()) return false;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool written = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && written;
  }

 private:
  std::string _dir;
  std::vector<std::string> _files;
};

}  // namespace kite::fuzz
