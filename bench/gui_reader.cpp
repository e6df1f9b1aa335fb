// The older UI file reader: widgetFromJsonFile and widgetFromBinaryFile on
// files of 100 and 1,000 mixed widgets (panels of ten holding buttons, image
// views, atlas labels, check boxes, loading bars and sliders, their images
// frames of a preloaded sheet; the atlas map a file the texture cache keeps).
// Font labels are left out: shaping a font label costs milliseconds and
// would hide the reader. Time per widget should stay within 1.3x between the
// sizes for each form; the last benchmark prints the binary-to-JSON ratio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "app/Director.h"
#include "editor-support/studio/ActionManagerEx.h"
#include "editor-support/studio/GUIReader.h"
#include "foundation/AutoreleasePool.h"
#include "nodes/SheetFixtures.h"
#include "nodes/SpriteFrameCache.h"
#include "support/BinaryJson.h"
#include "HeadlessTarget.h"
#include "support/ImageFixtures.h"
#include "support/TempDir.h"
#include "ui/Widget.h"

namespace {

using kitestudio::GUIReader;

const char* const kLeaves[] = {
    R"({"classname": "Button", "options": {"name": "b", "x": 4, "y": 4, "normalData": {"path": "cell.png", "plistFile": "", "resourceType": 1}}})",
    R"({"classname": "ImageView", "options": {"name": "i", "x": 8, "fileNameData": {"path": "cell.png", "plistFile": "", "resourceType": 1}}})",
    R"({"classname": "LabelAtlas", "options": {"name": "t", "stringValue": "12", "itemWidth": 4, "itemHeight": 4, "startCharMap": "0", "charMapFileData": {"path": "cells.png", "plistFile": "", "resourceType": 0}}})",
    R"({"classname": "CheckBox", "options": {"name": "c", "selectedState": true, "backGroundBoxData": {"path": "cell.png", "plistFile": "", "resourceType": 1}}})",
    R"({"classname": "LoadingBar", "options": {"name": "l", "percent": 40, "textureData": {"path": "cell.png", "plistFile": "", "resourceType": 1}}})",
    R"({"classname": "Slider", "options": {"name": "s", "percent": 70, "barFileNameData": {"path": "cell.png", "plistFile": "", "resourceType": 1}}})",
};

// A panel entry with `count - 1` widgets below it, up to ten per panel.
std::string entry(int count, int& serial) {
  if (count == 1 && serial++ % 7 != 0) return kLeaves[serial % 6];
  std::string children;
  const int below = count - 1;
  const int fan = below < 10 ? below : 10;
  for (int i = 0; i < fan; ++i) {
    if (i) children += ",";
    children += entry(below / fan + (i < below % fan ? 1 : 0), serial);
  }
  return R"({"classname": "Panel", "options": {"name": "p", "width": 100, "height": 100}, "children": [)" + children +
         "]}";
}

// The two files of one size in a folder of their own, the sheet preloaded.
struct UIFiles {
  explicit UIFiles(int widgets) : widgets(widgets) {
    int serial = 0;
    const std::string text = R"({"version": "1.6.0.0", "designWidth": 960, "designHeight": 640, "widgetTree": )" +
                             entry(widgets, serial) + "}";
    json = dir.write("screen.json", text);
    binary = dir.path() + "screen.ksb";
    kite::test::writeFile(binary, kite::test::binaryJson(text).file());
    using namespace kite::test::plist;
    const std::string sheet = dir.write(
        "cells.plist",
        document(dict({{"frames", dict({{"cell.png", dict({{"frame", str("{{0,0},{8,8}}")}, {"offset", str("{0,0}")},
                                                           {"rotated", boolean(false)},
                                                           {"sourceSize", str("{8,8}")}})}})},
                       {"metadata", dict({{"format", integer(2)}})}})));
    const std::string image = dir.path() + "cells.png";
    kite::test::writeFile(image, kite::test::encodePng(8, 8, 6, 8, kite::test::Bytes(256, 0xFF)));
    kite::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet, image);
  }
  int widgets;
  kite::test::TempDir dir;
  std::string json, binary;
};

// One load; the tree and its actions are freed outside the timing.
double loadOnce(benchmark::State* state, const UIFiles& files, bool binary) {
  const auto start = std::chrono::steady_clock::now();
  GUIReader* gui = GUIReader::getInstance();
  kite::ui::Widget* root = binary ? gui->widgetFromBinaryFile(files.binary) : gui->widgetFromJsonFile(files.json);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  benchmark::DoNotOptimize(root);
  if (!root && state) state->SkipWithError("file not read");
  if (state) state->PauseTiming();
  kitestudio::ActionManagerEx::getInstance()->releaseActions();
  kite::PoolManager::getInstance()->getCurrentPool()->clear();
  if (state) state->ResumeTiming();
  return seconds;
}

void BM_GUIReaderLoad(benchmark::State& state) {
  kite::test::OffscreenTarget* target =
      kite::bench::openHeadlessTarget(state, kite::bench::kViewWidth, kite::bench::kViewHeight);
  if (!target) return;
  {
    UIFiles files(static_cast<int>(state.range(0)));
    const bool binary = state.range(1) != 0;
    for (auto _ : state) loadOnce(&state, files, binary);
    state.SetItemsProcessed(state.iterations() * files.widgets);
    state.SetLabel(binary ? "binary" : "JSON");
  }
  kite::bench::closeHeadlessTarget(target);
}
BENCHMARK(BM_GUIReaderLoad)
    ->Args({100, 0})
    ->Args({1000, 0})
    ->Args({100, 1})
    ->Args({1000, 1})
    ->Unit(benchmark::kMicrosecond);

// Both forms of the 1,000-widget file in turns: binary time over JSON time.
void BM_GUIReaderBinaryToJson(benchmark::State& state) {
  kite::test::OffscreenTarget* target =
      kite::bench::openHeadlessTarget(state, kite::bench::kViewWidth, kite::bench::kViewHeight);
  if (!target) return;
  double json = 0, binary = 0;
  {
    UIFiles files(1000);
    for (auto _ : state) {
      json += loadOnce(nullptr, files, false);
      binary += loadOnce(nullptr, files, true);
    }
  }
  state.counters["binary_to_json"] = json > 0 ? binary / json : 0;
  std::printf("binary-to-JSON time ratio, 1,000 widgets: %.2f\n", json > 0 ? binary / json : 0);
  kite::bench::closeHeadlessTarget(target);
}
BENCHMARK(BM_GUIReaderBinaryToJson)->Unit(benchmark::kMillisecond);

}  // namespace
