// The shared random engine and small helpers over it.
#pragma once

#include <random>

namespace kite {

class RandomHelper {
 public:
  template <typename T>
  static T random_real(T min, T max) {
    std::uniform_real_distribution<T> dist(min, max);
    return dist(getEngine());
  }
  template <typename T>
  static T random_int(T min, T max) {
    std::uniform_int_distribution<T> dist(min, max);
    return dist(getEngine());
  }

  // One MT19937 per process, seeded once from /dev/urandom.
  static std::mt19937& getEngine();
};

}  // namespace kite
