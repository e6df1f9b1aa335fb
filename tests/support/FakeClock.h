// A time of day the test moves by hand; installed for the scope.
#pragma once

#include <sys/time.h>

#include <cstdint>

#include "foundation/Utils.h"

namespace kite::test {

class FakeClock {
 public:
  FakeClock() {
    s_micros = int64_t{1000} * 1000000;
    s_fail = false;
    utils::setTimeOfDaySource(&read);
  }
  ~FakeClock() { utils::setTimeOfDaySource(nullptr); }

  void advance(double seconds) { s_micros += static_cast<int64_t>(seconds * 1e6); }
  void setFailing(bool fail) { s_fail = fail; }

 private:
  static int read(struct timeval* tv) {
    if (s_fail) return -1;
    tv->tv_sec = static_cast<time_t>(s_micros / 1000000);
    tv->tv_usec = static_cast<suseconds_t>(s_micros % 1000000);
    return 0;
  }
  static inline int64_t s_micros = 0;
  static inline bool s_fail = false;
};

}  // namespace kite::test
