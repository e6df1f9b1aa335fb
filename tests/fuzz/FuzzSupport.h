// What several fuzz targets share: one headless GL context for the process
// (widgets and labels need one) and a temporary folder for inputs that are
// read by file name.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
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

// A folder of its own under /tmp, removed with everything in it when
// destroyed (a static one at exit).
class FuzzFolder {
 public:
  explicit FuzzFolder(const std::string& prefix) {
    std::string pattern = "/tmp/" + prefix + "-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (const char* made = mkdtemp(name.data())) _dir = made;
  }
  ~FuzzFolder() {
    std::error_code ignored;
    if (!_dir.empty()) std::filesystem::remove_all(_dir, ignored);
  }
  FuzzFolder(const FuzzFolder&) = delete;
  FuzzFolder& operator=(const FuzzFolder&) = delete;

  // The folder's path; /tmp where none could be made.
  std::string dir() const { return _dir.empty() ? std::string("/tmp") : _dir; }
  // The path of `name` in the folder; "" without a folder.
  std::string file(const std::string& name) const {
    return _dir.empty() ? std::string() : _dir + "/" + name;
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
};

}  // namespace kite::fuzz
