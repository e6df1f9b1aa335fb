// Model file reading: a grid mesh of 10k and 60k vertices from the binary,
// JSON and OBJ formats, per vertex (items), so the cost per vertex can be
// compared across sizes and formats.
#include <malloc.h>

#include <string>

#include <benchmark/benchmark.h>

#include "3d/Bundle3D.h"
#include "support/ModelWriter.h"
#include "support/TempDir.h"

namespace {

const kite::test::TempDir& folder() {
  // Large buffers stay in the heap between loads: without this every 60k
  // load maps fresh pages, and on a virtual machine the page faults, not the
  // readers, set the figure.
  static const bool heap = mallopt(M_MMAP_THRESHOLD, 256 << 20) && mallopt(M_TRIM_THRESHOLD, 512 << 20);
  // On the first call the static heap flag above is set before dir, so the allocator settings
  // apply from the first model written. mallopt returns nonzero on success, and the && sets the
  // 512 MiB trim threshold only if the 256 MiB mmap threshold was accepted.
  static kite::test::TempDir dir;
  (void)heap;
  return dir;
}

std::string modelPath(int vertices, const char* ext) {
  const std::string name = "grid" + std::to_string(vertices) + ext;
  const std::string path = folder().path() + name;
  // Holds the names of files already written, each prefixed with '|'. After the first 10k binary
  // load it holds "|grid10000.k3b", so later calls for the same size and format return the path
  // without building the grid again.
  static std::string written;
  if (written.find("|" + name) != std::string::npos) return path;
  written += "|" + name;
  const kite::test::Model model = kite::test::gridModel(vertices);
  // The extension picks the writer: .k3b is binary and .k3t is text. Any other extension falls
  // through to the OBJ text built below.
  if (std::string(ext) == ".k3b") {
    const kite::test::Bytes bytes = kite::test::writeK3b(model, 0, 9);
    return folder().write(name, std::string(bytes.begin(), bytes.end()));
  }
  if (std::string(ext) == ".k3t") return folder().write(name, kite::test::writeK3t(model, "0.9"));
  const auto& mesh = model.meshes[0];
  std::string text;
  for (int i = 0; i < vertices; ++i) {
    // Each mesh vertex is 8 floats. They are written as position (v), normal (vn) and texture
    // coordinate (vt), in that order.
    const float* v = &mesh.vertices[size_t(i) * 8];
    text += "v " + std::to_string(v[0]) + " " + std::to_string(v[1]) + " " + std::to_string(v[2]) + "\n";
    text += "vn " + std::to_string(v[3]) + " " + std::to_string(v[4]) + " " + std::to_string(v[5]) + "\n";
    text += "vt " + std::to_string(v[6]) + " " + std::to_string(v[7]) + "\n";
  }
  const auto& indices = mesh.parts[0].indices;
  // Indices are read three at a time, and a trailing group of fewer than three is left out.
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    text += "f";
    for (int k = 0; k < 3; ++k) {
      // OBJ indices start at 1, hence the +1. One number serves a corner's position, texture and
      // normal because all three were written once per vertex, in the same order.
      const std::string n = std::to_string(indices[i + size_t(k)] + 1);
      text += " " + n + "/" + n + "/" + n;
    }
    text += "\n";
  }
  return folder().write(name, text);
}

void BM_LoadBundle(benchmark::State& state, const char* ext) {
  const int vertices = int(state.range(0));
  const std::string path = modelPath(vertices, ext);
  for (auto _ : state) {
    // The bundle is created and destroyed on each iteration, so its setup and teardown fall inside
    // the measured time.
    kite::Bundle3D* bundle = kite::Bundle3D::createBundle();
    kite::MeshDatas meshes;
    // A load counts only if it gives exactly one mesh with 8 floats per grid vertex. Anything else
    // marks the run as failed rather than timing a partial read.
    if (!bundle->load(path) || !bundle->loadMeshDatas(meshes) || meshes.meshDatas.size() != 1 ||
        meshes.meshDatas[0]->vertices.size() != size_t(vertices) * 8)
      state.SkipWithError("load failed");
    benchmark::DoNotOptimize(meshes.meshDatas.data());
    kite::Bundle3D::destroyBundle(bundle);
  }
  // Items are vertices, so the 10k and 60k runs can be compared per vertex.
  state.SetItemsProcessed(int64_t(state.iterations()) * vertices);
}

void BM_LoadBinary(benchmark::State& state) { BM_LoadBundle(state, ".k3b"); }
void BM_LoadJson(benchmark::State& state) { BM_LoadBundle(state, ".k3t"); }

void BM_LoadObj(benchmark::State& state) {
  const int vertices = int(state.range(0));
  const std::string path = modelPath(vertices, ".obj");
  for (auto _ : state) {
    kite::MeshDatas meshes;
    kite::MaterialDatas materials;
    kite::NodeDatas nodes;
    // The OBJ path uses the static loader with no bundle, so no create or destroy cost is timed
    // here.
    if (!kite::Bundle3D::loadObj(meshes, materials, nodes, path, nullptr) || meshes.meshDatas.size() != 1 ||
        meshes.meshDatas[0]->vertices.size() != size_t(vertices) * 8)
      state.SkipWithError("load failed");
    benchmark::DoNotOptimize(meshes.meshDatas.data());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * vertices);
}

BENCHMARK(BM_LoadBinary)->Arg(10000)->Arg(60000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadJson)->Arg(10000)->Arg(60000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadObj)->Arg(10000)->Arg(60000)->Unit(benchmark::kMicrosecond);

}  // namespace
