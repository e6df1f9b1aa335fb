// The start-up configuration of untrusted bytes: written to a file in a temp
// folder and read as config.json would be.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "foundation/FileUtils.h"
#include "foundation/Log.h"
#include "runtime/ConfigParser.h"

namespace {

std::string s_scratchDir;

void removeScratch() {
  remove((s_scratchDir + "/config.json").c_str());
  rmdir(s_scratchDir.c_str());
}

const std::string& scratchFile() {
  static std::string path = [] {
    char folder[] = "/tmp/kite_config_fuzz_XXXXXX";
    const char* made = mkdtemp(folder);
    if (!made) abort();
    std::string dir = made;
    s_scratchDir = dir;
    atexit(removeScratch);
    kite::FileUtils::getInstance()->setWritablePath(dir + "/");
    return dir + "/config.json";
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
