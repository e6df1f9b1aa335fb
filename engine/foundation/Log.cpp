/*
 * Formats into a heap buffer, appends a line end, writes and flushes it to standard output, then
 * passes it to the hook, which is held atomically so it can be swapped while other threads log.
 */
#include "foundation/Log.h"

#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kite {

namespace {
std::atomic<LogHook> s_hook{nullptr};
}

void setLogHook(LogHook hook) { s_hook.store(hook); }
LogHook getLogHook() { return s_hook.load(); }

void _log(const char* format, va_list args) {
  if (!format) return;
  int bufferSize = KT_MAX_LOG_LENGTH;
  char* buf = nullptr;
  for (;;) {
    buf = static_cast<char*>(malloc(bufferSize));
    if (!buf) return;
    va_list copy;
    va_copy(copy, args);
    // Three bytes are kept back so the strcat below always fits; only a negative return retries,
    // with a doubled buffer.
    int ret = vsnprintf(buf, bufferSize - 3, format, copy);
    va_end(copy);
    if (ret >= 0) break;
    free(buf);
    buf = nullptr;
    if (bufferSize > INT_MAX / 2) return;  // doubling no longer fits: drop it
    bufferSize *= 2;
  }
  strcat(buf, "\n");
  fputs(buf, stdout);
  fflush(stdout);
  if (LogHook hook = s_hook.load()) hook(buf);
  free(buf);
}

void log(const char* format, ...) {
  va_list args;
  va_start(args, format);
  _log(format, args);
  va_end(args);
}

}  // namespace kite
