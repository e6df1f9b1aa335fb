/*
 * Numeric and clock helpers: a power-of-two rounder, number conversions that saturate or clamp
 * instead of overflowing, a font-size check that logs refused sizes, and clocks. getTimeOfDay
 * reads through an optional TimeOfDaySource held in one file-level pointer. getTimeInMilliseconds
 * goes through getTimeOfDay, so a source installed with setTimeOfDaySource changes what both
 * report until null is set again. gettime reads the system clock directly.
 */
#include "foundation/Utils.h"

#include <sys/time.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "foundation/Log.h"

namespace kite {

int ktNextPOT(int x) {
  // Above 2^30 the next power would be 2^31, which does not fit in int, so 0 is returned.
  if (x <= 0 || x > (1 << 30)) return 0;
  // Subtracting 1 first keeps an exact power unchanged. The shifts then copy the top set bit into
  // every lower bit, e.g. x = 100: y = 99 (0b1100011) spreads to 127, and 127 + 1 = 128.
  int y = x - 1;
  y |= y >> 1;
  y |= y >> 2;
  y |= y >> 4;
  y |= y >> 8;
  y |= y >> 16;
  return y + 1;
}

const char* kiteVersion() { return "kite-3.8"; }

namespace utils {

double atof(const char* text) {
  if (!text) return 0.0;
  constexpr size_t kMax = 256;
  char buf[kMax + 1];
  size_t n = strnlen(text, kMax);
  memcpy(buf, text, n);
  buf[n] = '\0';
  // The copy is cut at 256 characters. Digits past the seventh after the point are dropped by
  // ending the text eight places after the dot, e.g. "1.123456789" reads as 1.1234567.
  if (const char* dot = strchr(buf, '.')) {
    size_t p = static_cast<size_t>(dot - buf);
    if (p + 8 < kMax) buf[p + 8] = '\0';
  }
  return std::atof(buf);
}

int32_t truncateToInt32(double value) { return truncateTo<int32_t>(value); }

int32_t textToInt32(const char* text) {
  if (!text) return 0;
  // strtoll saturates at its own range; errno is not needed for that.
  const long long value = std::strtoll(text, nullptr, 10);
  return static_cast<int32_t>(std::clamp<long long>(value, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

uint32_t truncateToUInt32(double value) { return truncateTo<uint32_t>(value); }

int32_t truncateToRange(double value, int32_t lo, int32_t hi) {
  // An inverted range collapses to lo, so every value then gives lo.
  if (hi < lo) hi = lo;
  // Truncating to int64 first keeps any double beyond int32 in order before the clamp. NaN becomes
  // 0 and is then clamped, e.g. NaN with [5, 10] gives 5.
  return static_cast<int32_t>(std::clamp<int64_t>(truncateTo<int64_t>(value), lo, hi));
}

float clampNumber(float value, float lo, float hi, float nanValue) {
  if (std::isnan(value)) return nanValue;
  return value < lo ? lo : value > hi ? hi : value;
}

bool fontSizeFromFile(double size, const std::string& source, float* out) {
  if (!(size >= kMinFileFontSize && size <= kMaxFileFontSize)) {
    log("%s: font size %g refused (1 to 1024 points)", source.c_str(), size);
    return false;
  }
  if (out) *out = static_cast<float>(size);
  return true;
}

double gettime() {
  struct timeval tv;
  gettimeofday(&tv, nullptr);
  return static_cast<double>(tv.tv_sec) + static_cast<double>(tv.tv_usec) / 1000000.0;
}

namespace {
// Null means the system clock; only setTimeOfDaySource changes it.
TimeOfDaySource s_timeOfDaySource = nullptr;
}

int getTimeOfDay(struct timeval* tv) {
  if (!tv) return -1;
  if (s_timeOfDaySource) return s_timeOfDaySource(tv);
  return gettimeofday(tv, nullptr);
}

void setTimeOfDaySource(TimeOfDaySource source) { s_timeOfDaySource = source; }

int64_t getTimeInMilliseconds() {
  // The frame clock's source, so a fixed-step clock also times touches.
  struct timeval tv;
  // If an installed source fails, the system clock is read instead.
  if (getTimeOfDay(&tv) != 0) gettimeofday(&tv, nullptr);
  // E.g. 12 s and 345678 µs give 12345 ms.
  return static_cast<int64_t>(tv.tv_sec) * 1000 + tv.tv_usec / 1000;
}

}  // namespace utils
}  // namespace kite
