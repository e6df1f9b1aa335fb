// Binary model reader: header, section table and every section layout.
#include "model_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kite::fuzz::loadEverything(kite::fuzz::modelFile(data, size, "m.k3b"));
  return 0;
}
