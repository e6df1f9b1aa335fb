// Guards nested file loads (layouts, builder documents): a file that nests
// itself, directly or through others, or a chain deeper than
// KT_MAX_FILE_NESTING, is refused. Main thread.
#pragma once

#include <string>

namespace kite {

constexpr int KT_MAX_FILE_NESTING = 32;

class FileNesting {
 public:
  // Enters the load of `fullPath`; logs and stays out when that file is being
  // loaded already or the chain is full.
  explicit FileNesting(const std::string& fullPath);
  ~FileNesting();
  FileNesting(const FileNesting&) = delete;
  FileNesting& operator=(const FileNesting&) = delete;

  bool entered() const { return _entered; }
  // Files being loaded now.
  static int depth();

 private:
  std::string _fullPath;
  bool _entered = false;
};

}  // namespace kite
