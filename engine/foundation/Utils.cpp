#include "foundation/Utils.h"

#include <sys/time.h>

#include <cstdlib>
#include <cstring>

namespace kite {

int ktNextPOT(int x) {
  if (x <= 0 || x > (1 << 30)) return 0;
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

double gettime() {
  struct timeval tv;
  gettimeofday(&tv, nullptr);
  return static_cast<double>(tv.tv_sec) + static_cast<double>(tv.tv_usec) / 1000000.0;
}

namespace {
TimeOfDaySource s_timeOfDaySource = nullptr;
}

int getTimeOfDay(struct timeval* tv) {
  if (!tv) return -1;
  if (s_timeOfDaySource) return s_timeOfDaySource(tv);
  return gettimeofday(tv, nullptr);
}

void setTimeOfDaySource(TimeOfDaySource source) { s_timeOfDaySource = source; }

int64_t getTimeInMilliseconds() {
  struct timeval tv;
  gettimeofday(&tv, nullptr);
  return static_cast<int64_t>(tv.tv_sec) * 1000 + tv.tv_usec / 1000;
}

}  // namespace utils
}  // namespace kite
