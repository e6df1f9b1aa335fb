/*
 * Wraps the C library's atof with a bounded copy and a cut in precision, and clamps doubles into
 * the 32-bit integer range.
 */
#include "foundation/NumberUtils.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace kite::utils {

double atof(const char* text) {
  if (!text) return 0.0;
  constexpr size_t kMax = 256;
  char buf[kMax + 1];
  size_t n = strnlen(text, kMax);
  memcpy(buf, text, n);
  buf[n] = '\0';
  if (const char* dot = strchr(buf, '.')) {
    size_t p = static_cast<size_t>(dot - buf);
    // Cutting at p + 8 keeps the dot and seven digits: "1.123456789" is read as "1.1234567".
    if (p + 8 < kMax) buf[p + 8] = '\0';
  }
  return std::atof(buf);
}

int32_t truncateToInt32(double value) {
  if (std::isnan(value)) return 0;
  // These range checks come first because casting an out-of-range double to int32_t is undefined.
  if (value >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (value <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

}  // namespace kite::utils
