// Particle scripts: compiling a generated script of N lines from its file
// (read, lexed, parsed and compiled into its cache entry) against taking it
// from the compile cache, and a walk over a folder of 200 material files.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/AutoreleasePool.h"
#include "foundation/FileUtils.h"
#include "particles-3d/PUMaterialSystem.h"
#include "particles-3d/PUScriptCompiler.h"

namespace {

// A folder of its own for the generated files, removed at exit.
struct ScriptBenchFolder {
  std::string path;
  ScriptBenchFolder() {
    // mkdtemp replaces the six X characters with a unique suffix and creates the folder.
    char name[] = "/tmp/kite-pu-bench-XXXXXX";
    const char* made = mkdtemp(name);
    // If mkdtemp fails, files go directly into /tmp/, and the destructor then leaves that folder
    // in place rather than removing /tmp/ itself.
    path = made ? std::string(made) + "/" : std::string("/tmp/");
  }
  ~ScriptBenchFolder() {
    std::error_code ignored;
    if (path != "/tmp/") std::filesystem::remove_all(path, ignored);
  }
};

ScriptBenchFolder& scriptBenchFolder() {
  // One folder per process, made on first use and removed when static objects are destroyed at
  // exit.
  static ScriptBenchFolder folder;
  return folder;
}

void scriptBenchWrite(const std::string& path, const std::string& text) {
  // Parent folders are created first, so paths such as scripts/ or materials/setN/ need no earlier
  // setup.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  // The stream is a temporary, so the file is flushed and closed at the end of this statement.
  std::ofstream(path, std::ios::binary) << text;
}

// About `lines` lines: techniques of emitters and affectors with properties and dynamic attributes.
std::string scriptBenchText(int lines) {
  std::string text = "system bench\n{\n";
  // The two opening lines already count toward the total.
  int written = 2;
  for (int t = 0; written < lines; ++t) {
    text += "    technique t" + std::to_string(t) + "\n    {\n        visual_particle_quota 500\n"
            "        material bench/m\n        emitter Box\n        {\n            emission_rate dyn_random\n"
            "            {\n                min 10\n                max 20\n            }\n"
            "            direction 0 1 0\n            colour 1 0.5 0.25 1\n        }\n"
            "        affector LinearForce\n        {\n            force_vector 0 -9.8 0 // gravity\n"
            "        }\n    }\n";
    // Each technique block is 19 lines, and the loop stops at the first total that reaches lines.
    // So 1000 gives 53 techniques and 1009 lines plus the closing brace, and 8000 gives 421
    // techniques and 8001 lines.
    written += 19;
  }
  return text + "}\n";
}

std::string scriptBenchFile(int lines) {
  const std::string path = scriptBenchFolder().path + "scripts/s" + std::to_string(lines) + ".pu";
  // The file is generated only when missing, so the cold and cached runs for the same size share
  // it.
  if (!std::filesystem::exists(path)) scriptBenchWrite(path, scriptBenchText(lines));
  return path;
}

void BM_ParticleScriptCold(benchmark::State& state) {
  const int lines = static_cast<int>(state.range(0));
  const std::string path = scriptBenchFile(lines);
  // The ".cold" suffix keeps these compiles under a key of their own, apart from the path that
  // BM_ParticleScriptCached compiles by.
  const std::string key = path + ".cold";
  kite::PUScriptCompiler* compiler = kite::PUScriptCompiler::Instance();
  for (auto _ : state) {
    // Reading, lexing, parsing and compiling are all inside the loop, so each step is timed on
    // every iteration.
    const std::string text = kite::FileUtils::getInstance()->getStringFromFile(path);
    kite::PUScriptTokenList tokens;
    kite::PUScriptLexer().openLexer(text, path, &tokens);
    kite::PUConcreteNodeList concrete;
    kite::PUScriptParser().parse(concrete, tokens);
    // The token and node lists hold raw pointers, which these loops delete: tokens after parsing,
    // nodes after compiling.
    for (kite::PUScriptToken* token : tokens) delete token;
    benchmark::DoNotOptimize(compiler->compile(concrete, key));
    for (kite::PUConcreteNode* node : concrete) delete node;
  }
  // The iteration-invariant rate multiplies lines by the iteration count, and inverting it gives
  // seconds per line. The line count used is the requested range(0), not the number of lines
  // generated.
  state.counters["ns_per_line"] =
      benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsIterationInvariantRate |
                                                          benchmark::Counter::kInvert);
}
BENCHMARK(BM_ParticleScriptCold)->Arg(1000)->Arg(8000)->Unit(benchmark::kMicrosecond);

void BM_ParticleScriptCached(benchmark::State& state) {
  const std::string path = scriptBenchFile(static_cast<int>(state.range(0)));
  kite::PUScriptCompiler* compiler = kite::PUScriptCompiler::Instance();
  bool first = false;
  // The untimed first compile fills the cache, so every timed call takes the cached result.
  compiler->compile(path, first);
  for (auto _ : state) benchmark::DoNotOptimize(compiler->compile(path, first));
}
BENCHMARK(BM_ParticleScriptCached)->Arg(1000)->Arg(8000);

void BM_MaterialFolderWalk(benchmark::State& state) {
  const std::string folder = scriptBenchFolder().path + "materials";
  // 200 files are spread over ten subfolders, set0 to set9, with twenty in each. Each file defines
  // one material with a single textured pass.
  for (int i = 0; i < 200; ++i) {
    const std::string name = "bench_material_" + std::to_string(i);
    scriptBenchWrite(folder + "/set" + std::to_string(i % 10) + "/" + name + ".material",
                     "material " + name + "\n{\n    technique\n    {\n        pass\n        {\n"
                     "            scene_blend alpha_blend\n            texture_unit\n            {\n"
                     "                texture " + name + ".png\n            }\n        }\n    }\n}\n");
  }
  kite::PUMaterialCache* cache = kite::PUMaterialCache::Instance();
  for (auto _ : state) cache->loadMaterialsFromSearchPaths(folder);
  // The check runs after timing; material 199 is the last one written, in set9.
  if (!cache->getMaterial("bench_material_199")) state.SkipWithError("materials not loaded");
  // Frees anything the material loads autoreleased.
  kite::PoolManager::getInstance()->getCurrentPool()->clear();
}
BENCHMARK(BM_MaterialFolderWalk)->Unit(benchmark::kMicrosecond);

}  // namespace
