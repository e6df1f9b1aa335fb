// Free-standing helpers: numbers, time, powers of two, engine version.
#pragma once

#include <cstdint>

#include "foundation/NumberUtils.h"

struct timeval;

namespace kite {

// Smallest power of two >= x for 1 <= x <= 2^30; 0 for anything else.
int ktNextPOT(int x);

const char* kiteVersion();

namespace utils {

double gettime();
int64_t getTimeInMilliseconds();

// The time of day the director's frame clock reads (0 on success, -1 on
// failure, as gettimeofday). A fixed-step host clock installs its own source;
// null restores the system clock.
using TimeOfDaySource = int (*)(struct timeval* tv);
int getTimeOfDay(struct timeval* tv);
void setTimeOfDaySource(TimeOfDaySource source);

}  // namespace utils
}  // namespace kite
