// Shared by the model reader targets: the input becomes a file of the given
// name in a private temporary folder, read back through a fresh bundle.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "3d/Bundle3D.h"
#include "FuzzSupport.h"

namespace kite::fuzz {

inline std::string modelFile(const uint8_t* data, size_t size, const char* name) {
  static FuzzFolder scratch("kite-model-fuzz");
  const std::string path = scratch.dir() + "/" + name;
  if (FILE* f = fopen(path.c_str(), "wb")) {
    fwrite(data, 1, size, f);
    fclose(f);
  }
  return path;
}

// Every operation of a loaded bundle, walking what it returns.
inline void loadEverything(const std::string& path) {
  Bundle3D* bundle = Bundle3D::createBundle();
  if (bundle->load(path)) {
    MeshDatas meshes;
    MaterialDatas materials;
    NodeDatas nodes;
    SkinData skin;
    Animation3DData animation;
    float sum = 0;
    if (bundle->loadMeshDatas(meshes))
      for (const MeshData* mesh : meshes.meshDatas)
        for (const auto& box : mesh->partAABBs) sum += box._min.x;
    bundle->loadMaterials(materials);
    bundle->loadNodes(nodes);
    bundle->loadSkinData("", &skin);
    bundle->loadAnimationData("", &animation);
    bundle->loadAnimationData("walk", &animation);
    if (sum == 123456.0f) abort();  // keeps the walk
  }
  Bundle3D::destroyBundle(bundle);
  for (const Vec3& p : Bundle3D::getTrianglesList(path))
    if (p.x == 123456.0f) abort();
}

}  // namespace kite::fuzz
