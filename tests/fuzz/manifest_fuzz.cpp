// Update manifest reader: the input is read as a project manifest and as a
// version file; the diff, resume list, search paths and state write-back run
// over whatever loaded, and the document is saved and read again.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "extensions/Manifest.h"

namespace {

// The target's scratch folder for the whole process.
std::string manifestFolder() {
  static kite::fuzz::FuzzFolder scratch("kite-manifest-fuzz");
  return scratch.dir();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using kite::extension::Manifest;
  const std::string path = manifestFolder() + "/project.manifest";
  if (FILE* f = fopen(path.c_str(), "wb")) {
    fwrite(data, 1, size, f);
    fclose(f);
  }
  auto* manifest = new Manifest(path);
  auto* version = new Manifest();
  version->parseVersion(path);
  size_t sum = manifest->genDiff(version).size() + version->versionEquals(manifest);
  kite::network::DownloadUnits units;
  manifest->genResumeAssetsList(&units);
  sum += units.size() + manifest->getSearchPaths().size();
  for (const auto& entry : manifest->getAssets())
    manifest->setAssetDownloadState(entry.first, Manifest::DownloadState::SUCCEEDED);
  manifest->saveToFile(manifestFolder() + "/saved.manifest");
  version->parse(manifestFolder() + "/saved.manifest");
  if (version->isLoaded() && version->getAssets().size() != manifest->getAssets().size()) abort();
  if (sum == SIZE_MAX) abort();  // keeps the calls
  manifest->release();
  version->release();
  return 0;
}
