// Collects the engine's log lines while alive, for tests that check messages.
#pragma once

#include <string>
#include <vector>

namespace kite::test {

class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  const std::vector<std::string>& lines() const;
  bool contains(const std::string& text) const;
  void clear();
};

// Path of a file under tests/fixtures.
std::string fixturePath(const std::string& name);

}  // namespace kite::test
