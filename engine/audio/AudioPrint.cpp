/*
 * Formats a printf-style line into 1024 bytes, truncating anything longer, strips one trailing
 * newline and writes the result to the engine log.
 */
#include "audio/AudioPrint.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "foundation/Log.h"

namespace kite {
namespace experimental {

void audioPrint(const char* format, ...) {
  char line[1024];
  va_list args;
  va_start(args, format);
  vsnprintf(line, sizeof line, format, args);
  va_end(args);
  size_t length = strlen(line);
  if (length > 0 && line[length - 1] == '\n') line[length - 1] = '\0';
  log("%s", line);
}

}  // namespace experimental
}  // namespace kite
