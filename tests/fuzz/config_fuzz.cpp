// The start-up configuration of untrusted bytes: written to a file in a temp
// folder and read as config.json would be.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "foundation/FileUtils.h"
#include "foundation/Log.h"
#include "runtime/ConfigParser.h"

namespace {

const std::string& scratchFile() {
  static kite::fuzz::FuzzFolder scratch("kite-config-fuzz");
  static const std::string path = [] {
    kite::FileUtils::getInstance()->setWritablePath(scratch.dir() + "/");
    return scratch.file("config.json");
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& path = scratchFile();
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return 0;
  fwrite(data, 1, size, f);
  fclose(f);
  ConfigParser::purge();
  ConfigParser* config = ConfigParser::getInstance();
  config->readConfig(path);
  // Every answer is defined whatever was read.
  volatile float width = config->getInitViewSize().width;
  volatile size_t sizes = config->getScreenSizes().size() + config->getEntryFile().size();
  (void)width;
  (void)sizes;
  ConfigParser::purge();
  return 0;
}
