// Runs a test's frames until a condition holds, for tests that wait on
// worker threads.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace kite::test {

// Calls frame() until done() holds, 1 ms apart; false after 20000 frames.
inline bool pumpFramesUntil(const std::function<void()>& frame, const std::function<bool()>& done) {
  for (int i = 0; i < 20000; ++i) {
    frame();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

}  // namespace kite::test
