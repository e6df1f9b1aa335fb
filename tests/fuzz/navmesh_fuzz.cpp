// Navigation-mesh files: the input is read as a mesh file (its tiles built
// into a mesh) and as a links file.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "3d/navmesh/NavMesh.h"
#include "FuzzSupport.h"
#include "foundation/AutoreleasePool.h"

namespace {

const std::string& navMeshFuzzFile() {
  static kite::fuzz::FuzzFolder scratch("kite-navmesh-fuzz");
  static const std::string path = scratch.dir() + "/input";
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (FILE* f = fopen(navMeshFuzzFile().c_str(), "wb")) {
    fwrite(data, 1, size, f);
    fclose(f);
  }
  if (kite::NavMesh* mesh = kite::NavMesh::create(navMeshFuzzFile(), "")) mesh->update(1.0f / 60.0f);
  kite::NavMesh::create(navMeshFuzzFile(), navMeshFuzzFile());
  kite::PoolManager::getInstance()->getCurrentPool()->clear();
  return 0;
}
