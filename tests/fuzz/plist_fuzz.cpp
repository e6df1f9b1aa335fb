// Property-list reader: parse, convert to values, and check that what the
// writer produces from a parsed tree parses again to the same XML.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundation/FileUtils.h"
#include "platform/host/PropertyList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* text = reinterpret_cast<const char*>(data);
  kite::host::PlistObject root;
  if (kite::host::parsePropertyList(text, size, root)) {
    // A tree the writer accepts reads back as the same tree.
    std::string once, twice;
    if (kite::host::serializePropertyList(root, once)) {
      kite::host::PlistObject again;
      if (!kite::host::parsePropertyList(once.data(), once.size(), again)) abort();
      if (!kite::host::serializePropertyList(again, twice) || twice != once) abort();
    }
  }
  if (size <= 0x7fffffff) {
    if (kite::FileUtils* fu = kite::FileUtils::getInstance())
      fu->getValueMapFromData(text, static_cast<int>(size));
  }
  return 0;
}
