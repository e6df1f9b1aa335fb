// Property-list parse speed: a sprite-sheet-shaped dictionary of N frames read
// through FileUtils into the engine's value tree.
#include <benchmark/benchmark.h>

#include <string>

#include "foundation/FileUtils.h"
#include "foundation/Value.h"

namespace {

// Each frame's rectangle sits on a 64-column grid of 32-pixel cells. For example, i = 70 gives x =
// 70 % 64 * 32 = 192 and y = 70 / 64 * 32 = 32, so the string is {{192,32},{32,32}}.
std::string makeSheet(int frames) {
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
      "<key>frames</key>\n<dict>\n";
  for (int i = 0; i < frames; ++i) {
    xml += "<key>frame_" + std::to_string(i) + ".png</key>\n<dict>\n"
           "<key>frame</key><string>{{" + std::to_string(i % 64 * 32) + "," +
           std::to_string(i / 64 * 32) + "},{32,32}}</string>\n"
           "<key>offset</key><string>{0,0}</string>\n"
           "<key>rotated</key><false/>\n"
           "<key>sourceSize</key><string>{32,32}</string>\n</dict>\n";
  }
  // Closes the frames dictionary and adds a metadata dictionary, so the parser also reads an
  // integer and a second nested dictionary.
  xml += "</dict>\n<key>metadata</key>\n<dict><key>format</key><integer>2</integer>"
         "<key>textureFileName</key><string>sheet.png</string></dict>\n</dict>\n</plist>\n";
  return xml;
}

void BM_PlistParse(benchmark::State& state) {
  const std::string xml = makeSheet(static_cast<int>(state.range(0)));
  auto* files = kite::FileUtils::getInstance();
  for (auto _ : state) {
    // The document is parsed from memory, so only the parse into the value tree is timed, with no
    // file reading.
    kite::ValueMap map = files->getValueMapFromData(xml.data(), static_cast<int>(xml.size()));
    benchmark::DoNotOptimize(map);
  }
  // Reports the XML text consumed, so the output gives parse throughput in bytes per second.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(xml.size()));
}
BENCHMARK(BM_PlistParse)->Arg(100)->Arg(2000);

}  // namespace
