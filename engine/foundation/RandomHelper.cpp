#include "foundation/RandomHelper.h"

namespace kite {

std::mt19937& RandomHelper::getEngine() {
  // Function-local statics are initialised once, safely across threads.
  static std::random_device seedGen("/dev/urandom");
  static std::mt19937 engine(seedGen());
  return engine;
}

}  // namespace kite
