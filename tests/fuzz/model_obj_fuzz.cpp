// OBJ adapter: the input is read as the model and, through "mtllib m.mtl",
// as its material library.
#include "model_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kite::fuzz::modelFile(data, size, "m.mtl");
  const std::string path = kite::fuzz::modelFile(data, size, "m.obj");
  kite::MeshDatas meshes;
  kite::MaterialDatas materials;
  kite::NodeDatas nodes;
  if (kite::Bundle3D::loadObj(meshes, materials, nodes, path, nullptr)) {
    float sum = 0;
    for (const kite::MeshData* mesh : meshes.meshDatas)
      for (const auto& indices : mesh->partIndices)
        for (uint16_t i : indices) sum += mesh->vertices.at(size_t(i) * size_t(mesh->getPerVertexSize() / 4));
    if (sum == 123456.0f) abort();
  }
  return 0;
}
