// Text-to-number reading and safe float-to-integer truncation.
#pragma once

#include <cstdint>

namespace kite::utils {

// The C library's atof over at most the first 256 bytes of the text, with
// every digit past the seventh after the decimal point dropped first.
// A null text gives 0.
double atof(const char* text);

// Truncates toward zero; values outside the 32-bit range saturate, NaN gives 0.
int32_t truncateToInt32(double value);

}  // namespace kite::utils
