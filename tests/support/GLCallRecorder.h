// Counts the GL calls the engine makes while a recorder is alive. The
// counted entry points are interposed in the test executable and forward to
// the GL library; link this file and any GL call of the engine is seen.
#pragma once

#include <string>

namespace kite::test {

class GLCallRecorder {
 public:
  GLCallRecorder();
  ~GLCallRecorder();

  // Calls of one entry point ("glUniform4f"); total() counts every one.
  int count(const std::string& name) const;
  int total() const;
  // Calls whose name begins with the prefix ("glUniform").
  int countPrefix(const std::string& prefix) const;
  void clear();
};

}  // namespace kite::test
