// Archive unpacker: the input is checked as an entry name and unpacked as an
// archive into a fresh folder; a name passing the check never leaves its folder.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "extensions/Unpacker.h"
#include "foundation/FileUtils.h"

namespace {

// The target's scratch folder for the whole process.
std::string unpackFolder() {
  static kite::fuzz::FuzzFolder scratch("kite-unpacker-fuzz");
  return scratch.dir() + "/";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using kite::extension::Unpacker;
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (Unpacker::isSafeEntryName(text)) {
    if (text[0] == '/' || text.find('\\') != std::string::npos ||
        kite::FileUtils::hasParentDirectoryStep(text) || text.size() >= 512)
      abort();
  }
  kite::FileUtils* files = kite::FileUtils::getInstance();
  const std::string zip = unpackFolder() + "input.zip";
  files->writeStringToFile(text, zip);
  const std::string out = unpackFolder() + "out/";
  files->createDirectory(out);
  kite::extension::UnpackLimits limits;
  limits.maxEntries = 64;
  limits.maxTotalBytes = 1u << 20;
  Unpacker::unpack(zip, out, limits);
  files->removeDirectory(out);
  return 0;
}
