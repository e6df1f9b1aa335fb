// JSON model reader: every layout, read through each operation.
#include "model_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kite::fuzz::loadEverything(kite::fuzz::modelFile(data, size, "m.k3t"));
  return 0;
}
