// Guards nested layout loads: a layout that nests itself, directly or through
// others, or a chain deeper than KT_MAX_LAYOUT_NESTING, is refused. Main thread.
#pragma once

#include <string>

namespace kitestudio {

constexpr int KT_MAX_LAYOUT_NESTING = 32;

class LayoutNesting {
 public:
  // Enters the load of `fullPath`; logs and stays out when that file is being
  // loaded already or the chain is full.
  explicit LayoutNesting(const std::string& fullPath);
  ~LayoutNesting();
  LayoutNesting(const LayoutNesting&) = delete;
  LayoutNesting& operator=(const LayoutNesting&) = delete;

  bool entered() const { return _entered; }
  // Files being loaded now.
  static int depth();

 private:
  std::string _fullPath;
  bool _entered = false;
};

}  // namespace kitestudio
