// Free-standing helpers: numbers, time, powers of two, engine version.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

struct timeval;

namespace kite {

// Smallest power of two >= x for 1 <= x <= 2^30; 0 for anything else.
int ktNextPOT(int x);

const char* kiteVersion();

namespace utils {

// atof that keeps at most seven digits after the decimal point.
double atof(const char* text);
double gettime();
// The checked conversions of outside numbers to integers: each truncates
// toward zero, saturates at the ends of its range and gives 0 for NaN (the
// range end nearest 0 when 0 is outside it).
template <class I>
I truncateTo(double value) {
  static_assert(std::numeric_limits<I>::is_integer, "an integer type");
  if (value != value) return 0;
  constexpr I lo = std::numeric_limits<I>::min();
  constexpr I hi = std::numeric_limits<I>::max();
  if (value <= static_cast<double>(lo)) return lo;
  // hi may round up to the next power of two as a double.
  if (value >= static_cast<double>(hi)) return hi;
  return static_cast<I>(value);
}
int32_t truncateToInt32(double value);
// atoi's reading of text (leading blanks, a sign, decimal digits up to the
// first other character; 0 without any), saturated at the ends of int32.
int32_t textToInt32(const char* text);
uint32_t truncateToUInt32(double value);
// Within [lo, hi] (lo <= hi), e.g. a colour byte: truncateToRange(c * 255, 0, 255).
int32_t truncateToRange(double value, int32_t lo, int32_t hi);
// A font size read from a file is used only within 1 to 1,024 points: true with
// the size in `out`; otherwise one log line naming `source`, false, `out` kept.
constexpr double kMinFileFontSize = 1.0;
constexpr double kMaxFileFontSize = 1024.0;
bool fontSizeFromFile(double size, const std::string& source, float* out);
int64_t getTimeInMilliseconds();

// The time of day the director's frame clock reads (0 on success, -1 on
// failure, as gettimeofday). A fixed-step host clock installs its own source;
// null restores the system clock.
using TimeOfDaySource = int (*)(struct timeval* tv);
int getTimeOfDay(struct timeval* tv);
void setTimeOfDaySource(TimeOfDaySource source);

// A number from a script or a file limited to [lo, hi]; NaN gives nanValue
// (std::clamp lets NaN through).
float clampNumber(float value, float lo, float hi, float nanValue);

}  // namespace utils
}  // namespace kite
