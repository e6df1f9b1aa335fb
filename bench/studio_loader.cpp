// Studio binary JSON: inflate a zlib document and walk every node (type, name
// and value) for 1 MB and 8 MB bodies. Bytes per second are of the inflated
// body; time per MB should stay flat across the sizes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <string>

#include "editor-support/studio/KiteLoader.h"
#include "support/BinaryJson.h"

namespace {

// Armatures of 200 bones with ten members each, grouped so that no node has
// more than 255 children, grown until the body reaches `megabytes`.
std::string armatureJson(int groups) {
  std::string json = R"({"version": 0.3, "groups": [)";
  int serial = 0;
  for (int g = 0; g < groups; ++g) {
    json += g ? ",{" : "{";
    json += R"("armatures": [)";
    for (int a = 0; a < 20; ++a) {
      json += a ? "," : "";
      json += R"({"name": "armature)" + std::to_string(serial++) + R"(", "bone_data": [)";
      for (int b = 0; b < 200; ++b) {
        const int n = serial++;
        json += b ? "," : "";
        json += R"({"name": "bone)" + std::to_string(n) + R"(", "parent": "bone)" +
                std::to_string(n - 1) + R"(", "x": )" + std::to_string(n * 0.37) +
                R"(, "y": )" + std::to_string(n * -0.11) + R"(, "z": )" + std::to_string(b) +
                R"(, "cX": 1.5, "cY": 1, "kX": )" + std::to_string(n % 360 * 0.017) +
                R"(, "kY": 0, "display_data": [{"name": "bone)" + std::to_string(n) +
                R"(.png", "displayType": 0}]})";
      }
      json += "]}";
    }
    json += "]}";
  }
  return json + "]}";
}

const kite::test::Bytes& document(int megabytes) {
  static std::map<int, kite::test::Bytes> files;
  auto it = files.find(megabytes);
  if (it != files.end()) return it->second;
  // Grow the group count until the body is at least the size asked for.
  const size_t target = size_t(megabytes) << 20;
  int groups = 1;
  kite::test::BinaryJson doc = kite::test::binaryJson(armatureJson(groups));
  const size_t perGroup = doc.body.size();
  groups = int((target + perGroup - 1) / perGroup);
  doc = kite::test::binaryJson(armatureJson(groups));
  return files.emplace(megabytes, doc.file(true)).first->second;
}

void BM_InflateAndWalk(benchmark::State& state) {
  kite::test::Bytes file = document(int(state.range(0)));
  uint32_t bodySize = 0;
  std::memcpy(&bodySize, file.data() + 64, 4);
  size_t nodes = 0;
  for (auto _ : state) {
    kitestudio::KiteLoader loader;
    if (!loader.ReadKiteBinBuff(reinterpret_cast<char*>(file.data()), file.size())) {
      state.SkipWithError("document not read");
      return;
    }
    size_t text = 0;
    nodes = 0;
    loader.walk([&](kitestudio::stExpKiteNode* node, int) {
      text += size_t(node->GetType(&loader));
      text += std::strlen(node->GetName(&loader)) + std::strlen(node->GetValue(&loader));
      ++nodes;
      return true;
    });
    benchmark::DoNotOptimize(text);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * bodySize);
  state.counters["nodes"] = double(nodes);
  state.counters["body_MB"] = double(bodySize) / (1 << 20);
  state.counters["time_per_MB"] = benchmark::Counter(
      double(bodySize) / (1 << 20) * double(state.iterations()),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_InflateAndWalk)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond);

}  // namespace
