/*
 * Installs a process-wide log hook for the lifetime of a LogCapture, which appends each line to
 * one shared list under a mutex. The constructor saves the previous hook and empties the list, and
 * the destructor restores that hook. One saved hook is shared by all instances. Fixture paths come
 * from KITE_FIXTURES or tests/fixtures.
 */
#include "support/LogCapture.h"

#include <cstdlib>
#include <mutex>

#include "foundation/Log.h"

namespace kite::test {

namespace {
std::mutex s_mutex;
std::vector<std::string> s_lines;
LogHook s_previous = nullptr;
void hook(const char* line) {
  std::lock_guard<std::mutex> lock(s_mutex);
  s_lines.emplace_back(line);
}
}  // namespace

LogCapture::LogCapture() {
  s_previous = getLogHook();
  clear();
  setLogHook(&hook);
}
LogCapture::~LogCapture() { setLogHook(s_previous); }

const std::vector<std::string>& LogCapture::lines() const { return s_lines; }

bool LogCapture::contains(const std::string& text) const {
  std::lock_guard<std::mutex> lock(s_mutex);
  for (const auto& l : s_lines)
    if (l.find(text) != std::string::npos) return true;
  return false;
}

void LogCapture::clear() {
  std::lock_guard<std::mutex> lock(s_mutex);
  s_lines.clear();
}

std::string fixturePath(const std::string& name) {
  const char* dir = std::getenv("KITE_FIXTURES");
  // With KITE_FIXTURES unset, fixturePath("a.png") gives tests/fixtures/a.png.
  std::string base = dir ? dir : "tests/fixtures";
  return base + "/" + name;
}

}  // namespace kite::test
