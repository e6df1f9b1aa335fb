// Diagnostic output: one formatted line to standard output, also handed to
// the console when it has installed its hook.
#pragma once

#include <cstdarg>

namespace kite {

// The maximum text a single line keeps (longer messages are cut).
constexpr int KT_MAX_LOG_LENGTH = 16 * 1024;

void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void _log(const char* format, va_list args);

// Receives every formatted line (with its line end). The console sets it;
// it is called on whatever thread logged.
using LogHook = void (*)(const char* line);
void setLogHook(LogHook hook);
LogHook getLogHook();

}  // namespace kite

#define KTLOG(...) ::kite::log(__VA_ARGS__)
#define KTLOGERROR(...) ::kite::log(__VA_ARGS__)
#define KTLOGWARN(...) ::kite::log(__VA_ARGS__)
#define KTLOGINFO(...) ::kite::log(__VA_ARGS__)
