// Free-standing helpers: numbers, time, powers of two, engine version.
#pragma once

#include <cstdint>

namespace kite {

// Smallest power of two >= x for 1 <= x <= 2^30; 0 for anything else.
int ktNextPOT(int x);

const char* kiteVersion();

namespace utils {

// atof that keeps at most seven digits after the decimal point.
double atof(const char* text);
double gettime();
// Truncates toward zero; values outside the 32-bit range saturate, NaN gives 0.
int32_t truncateToInt32(double value);
int64_t getTimeInMilliseconds();

}  // namespace utils
}  // namespace kite
