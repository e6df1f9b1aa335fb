// Armature data reader: one armature file in its three forms (XML, JSON,
// binary) read synchronously from 0.5 MB to 4 MB, bytes per second of the
// file and time per MB (which should stay flat); then ten 2 MB files loaded
// on the loading thread, printing the longest main-thread frame against one
// file's synchronous load.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <tuple>

#include "app/Director.h"
#include "editor-support/studio/ArmatureDataManager.h"
#include "editor-support/studio/DataReaderHelper.h"
#include "foundation/Scheduler.h"
#include "support/BinaryJson.h"
#include "support/TempDir.h"

namespace {

using kitestudio::ArmatureDataManager;
using kitestudio::DataReaderHelper;

// `pairs` armatures of 20 bones, each with an animation of two movements of
// 20 tracks of four frames (no node over 255 children).
std::string armatureJson(int pairs, int serial) {
  // Each pair is one armature and one animation, both named "a<serial>_<p>" (serial 3, pair 0
  // gives "a3_0"), so files of different serials register different names.
  std::string armatures, animations;
  for (int p = 0; p < pairs; ++p) {
    const std::string name = "a" + std::to_string(serial) + "_" + std::to_string(p);
    armatures += std::string(p ? "," : "") + R"({"s":"1.0","version":1.0,"name":")" + name +
                 R"(","bone_data":[)";
    for (int b = 0; b < 20; ++b) {
      // Bone b has parent b - 1 and the first bone an empty parent. std::to_string of a double
      // prints six decimals, so 1.5 becomes "1.500000".
      armatures += std::string(b ? "," : "") + R"({"name":"b)" + std::to_string(b) +
                   R"(","parent":")" + (b ? "b" + std::to_string(b - 1) : "") + R"(","x":)" +
                   std::to_string(b * 1.5) + R"(,"y":)" + std::to_string(b * -0.5) +
                   R"(,"z":)" + std::to_string(b) +
                   R"(,"kX":0.1,"kY":0.2,"cX":1,"cY":1,"display_data":[{"name":"b.png","displayType":0,"skin_data":[{"x":1,"y":2,"cX":1,"cY":1,"kX":0,"kY":0}]}]})";
    }
    armatures += "]}";
    animations += std::string(p ? "," : "") + R"({"name":")" + name + R"(","mov_data":[)";
    for (int m = 0; m < 2; ++m) {
      animations += std::string(m ? "," : "") + R"({"name":"m)" + std::to_string(m) +
                    R"(","dr":12,"to":2,"drTW":12,"lp":true,"sc":1,"twE":0,"mov_bone_data":[)";
      for (int t = 0; t < 20; ++t) {
        animations += std::string(t ? "," : "") + R"({"name":"b)" + std::to_string(t) +
                      R"(","dl":0,"frame_data":[)";
        // Four frames per track, at frame indices 0, 3, 6 and 9.
        for (int f = 0; f < 4; ++f) {
          animations += std::string(f ? "," : "") + R"({"x":)" + std::to_string(f * 2.25) +
                        R"(,"y":)" + std::to_string(t * 0.75) +
                        R"(,"z":0,"kX":0.5,"kY":0.25,"cX":1,"cY":1,"fi":)" +
                        std::to_string(f * 3) + R"(,"twE":0,"dI":0,"tweenFrame":true})";
        }
        animations += "]}";
      }
      animations += "]}";
    }
    animations += "]}";
  }
  return R"({"content_scale":1,"armature_data":[)" + armatures + R"(],"animation_data":[)" +
         animations + "]}";
}

// The same armatures as XML.
std::string armatureXml(int pairs, int serial) {
  // The same pairs, names, bone chain and movements as the JSON, written as elements and
  // attributes.
  std::string out = "<skeleton><armatures>";
  for (int p = 0; p < pairs; ++p) {
    out += "<armature name=\"a" + std::to_string(serial) + "_" + std::to_string(p) + "\">";
    for (int b = 0; b < 20; ++b) {
      out += "<b name=\"b" + std::to_string(b) + "\" parent=\"" +
             (b ? "b" + std::to_string(b - 1) : "") + "\" z=\"" + std::to_string(b) +
             "\"><d name=\"b.png\"/></b>";
    }
    out += "</armature>";
  }
  out += "</armatures><animations>";
  for (int p = 0; p < pairs; ++p) {
    out += "<animation name=\"a" + std::to_string(serial) + "_" + std::to_string(p) + "\">";
    for (int m = 0; m < 2; ++m) {
      out += "<mov name=\"m" + std::to_string(m) + "\" dr=\"12\" to=\"2\" drTW=\"12\" lp=\"1\">";
      for (int t = 0; t < 20; ++t) {
        out += "<b name=\"b" + std::to_string(t) + "\">";
        for (int f = 0; f < 4; ++f) {
          out += "<f x=\"" + std::to_string(f * 2.25) + "\" y=\"" + std::to_string(t * 0.75) +
                 "\" kX=\"28.6\" kY=\"14.3\" cX=\"1\" cY=\"1\" dr=\"3\"/>";
        }
        out += "</b>";
      }
      out += "</mov>";
    }
    out += "</animation>";
  }
  return out + "</animations></skeleton>";
}

// Form 0 is XML, 1 is JSON and 2 is the binary encoding of the JSON.
std::string content(int form, int pairs, int serial) {
  if (form == 0) return armatureXml(pairs, serial);
  const std::string json = armatureJson(pairs, serial);
  if (form == 1) return json;
  const kite::test::Bytes file = kite::test::binaryJson(json).file();  // stored: sizes are of the body
  return std::string(file.begin(), file.end());
}

const char* const kExtensions[] = {".xml", ".json", ".ksb"};

// A file of about `kilobytes` in the form; its path and size.
std::pair<std::string, size_t> file(int form, int kilobytes, int serial = 0) {
  // Both statics live for the process: each (form, kilobytes, serial) file is written once, and
  // later calls return the cached path and size.
  static kite::test::TempDir dir;
  static std::map<std::tuple<int, int, int>, std::pair<std::string, size_t>> files;
  auto key = std::make_tuple(form, kilobytes, serial);
  auto it = files.find(key);
  if (it != files.end()) return it->second;
  // The size of one pair, taken from a one-pair document, sets how many pairs fill the target. For
  // 2,048 KB and a 20,000-byte pair, 2,097,152 / 20,000 gives 104 pairs, at least 1 and at most
  // 255.
  const size_t perPair = content(form, 1, serial).size();
  const int pairs = std::max(1, int((size_t(kilobytes) << 10) / perPair));
  const std::string text = content(form, std::min(pairs, 255), serial);
  const std::string path = dir.write("f" + std::to_string(form) + "_" + std::to_string(kilobytes) +
                                         "_" + std::to_string(serial) + kExtensions[form],
                                     text);
  // The recorded size is the real length written, so throughput uses the actual file and not the
  // requested kilobytes.
  return files.emplace(key, std::make_pair(path, text.size())).first->second;
}

// Times one synchronous load, then destroys the data manager so none of the file's data stays
// registered.
double syncLoadSeconds(const std::string& path) {
  const auto start = std::chrono::steady_clock::now();
  DataReaderHelper::getInstance()->addDataFromFile(path);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ArmatureDataManager::destroyInstance();
  return seconds;
}

// Read and register; range(0) the form, range(1) the size in KB.
void BM_SyncRead(benchmark::State& state) {
  // The file is made, or fetched from the cache, before timing starts.
  const auto [path, size] = file(int(state.range(0)), int(state.range(1)));
  ArmatureDataManager::getInstance();
  for (auto _ : state) {
    DataReaderHelper::getInstance()->addDataFromFile(path);
    // Rebuilding the manager is paused, so each timed read registers into an empty one.
    state.PauseTiming();
    ArmatureDataManager::destroyInstance();
    ArmatureDataManager::getInstance();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
  // Seconds per MB of file.
  state.counters["s_per_MB"] =
      benchmark::Counter(double(size) / (1 << 20), benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
  ArmatureDataManager::destroyInstance();
}
// Three forms times four sizes: twelve runs.
BENCHMARK(BM_SyncRead)
    ->ArgsProduct({{0, 1, 2}, {512, 1024, 2048, 4096}})
    ->Unit(benchmark::kMillisecond);

// Ten 2 MB JSON files on the loading thread: the longest frame on the main
// thread against one file's synchronous load.
void BM_AsyncLongestFrame(benchmark::State& state) {
  auto* scheduler = kite::Director::getInstance()->getScheduler();
  double longest = 0;
  double syncLoad = 0;
  for (auto _ : state) {
    // Serial 100 gives a file apart from the ten loaded asynchronously (serials 1 to 10).
    syncLoad = syncLoadSeconds(file(1, 2048, 100).first);
    auto* manager = ArmatureDataManager::getInstance();
    for (int i = 0; i < 10; ++i) manager->addArmatureFileInfoAsync(file(1, 2048, i + 1).first, nullptr, nullptr);
    longest = 0;
    // The main thread acts as the frame loop: each scheduler update is timed as one frame until
    // the loading thread has nothing pending, and the yield lets that thread run between frames.
    while (DataReaderHelper::getInstance()->getPendingCount() > 0) {
      const auto start = std::chrono::steady_clock::now();
      scheduler->update(0);
      longest = std::max(
          longest, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
      std::this_thread::yield();
    }
    ArmatureDataManager::destroyInstance();
  }
  // Both values come from the last iteration, and Iterations(1) makes that the only one.
  state.counters["longest_frame_ms"] = longest * 1000;
  state.counters["sync_load_ms"] = syncLoad * 1000;
}
BENCHMARK(BM_AsyncLongestFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
