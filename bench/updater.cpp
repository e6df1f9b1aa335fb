// The updaters' hot paths. A manifest of 1,000 to 10,000 assets through
// parse, diff, state recording, save and resume list, and the manifest-driven
// updater's bookkeeping of one whole update (every asset's progress and
// success, then the install): time per asset should stay flat from 1,000 to
// 10,000. Unpacking 50 MB in 5,000 entries against a bare minizip loop:
// target at least 0.8x its speed.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unzip.h>
#include <zip.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "app/Director.h"
#include "extensions/AssetsManagerEx.h"
#include "extensions/Manifest.h"
#include "extensions/Unpacker.h"
#include "foundation/AutoreleasePool.h"
#include "foundation/FileUtils.h"
#include "support/PackageFixtures.h"

namespace {

using kite::FileUtils;
using kite::extension::AssetsManagerEx;
using kite::extension::Manifest;
using kite::test::md5Hex;

// Removed with everything in it when the program ends.
const std::string& folder() {
  static std::string dir = [] {
    char tmpl[] = "/tmp/kite-bench-updater-XXXXXX";
    return std::string(mkdtemp(tmpl)) + "/";
  }();
  static struct Cleanup {
    ~Cleanup() { FileUtils::getInstance()->removeDirectory(dir); }
  } cleanup;
  return dir;
}

std::string assetKey(int i) { return "d" + std::to_string(i % 100) + "/f" + std::to_string(i) + ".png"; }

// A project manifest of n assets, all with the same digest.
std::string manifestText(int n, const std::string& version, const std::string& md5,
                         const std::string& packageUrl) {
  std::string json = "{\"version\": \"" + version + "\", \"packageUrl\": \"" + packageUrl +
                     "\", \"searchPaths\": [\"res\"], \"assets\": {";
  for (int i = 0; i < n; ++i)
    json += (i ? ",\"" : "\"") + assetKey(i) + "\": {\"md5\": \"" + md5 + "\"}";
  return json + "}}";
}

void BM_ManifestPipeline(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  FileUtils* fu = FileUtils::getInstance();
  const std::string dir = folder() + "pipeline" + std::to_string(n) + "/";
  fu->createDirectory(dir);
  fu->writeStringToFile(manifestText(n, "1", md5Hex("old"), "http://h/"), dir + "local.manifest");
  fu->writeStringToFile(manifestText(n, "2", md5Hex("new"), "http://h/"), dir + "remote.manifest");
  for (auto _ : state) {
    auto* local = new Manifest(dir + "local.manifest");
    auto* remote = new Manifest(dir + "remote.manifest");
    auto diff = local->genDiff(remote);
    for (const auto& entry : diff) remote->setAssetDownloadState(entry.first, Manifest::DownloadState::DOWNLOADING);
    int i = 0;
    for (const auto& entry : diff)
      if (i++ % 2) remote->setAssetDownloadState(entry.first, Manifest::DownloadState::SUCCEEDED);
    remote->saveToFile(dir + "saved.manifest");
    kite::network::DownloadUnits units;
    remote->genResumeAssetsList(&units);
    benchmark::DoNotOptimize(units.size());
    local->release();
    remote->release();
  }
  state.SetItemsProcessed(state.iterations() * n);
}

// Reaches the downloader's reports, as the downloader would call them.
class DrivenUpdater : public AssetsManagerEx {
 public:
  using AssetsManagerEx::AssetsManagerEx;
  using AssetsManagerEx::onProgress;
  using AssetsManagerEx::onSuccess;
};

void BM_UpdateBookkeeping(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  kite::Director::getInstance();
  FileUtils* fu = FileUtils::getInstance();
  const std::vector<std::string> paths = fu->getSearchPaths();
  fu->setWritablePath(folder());
  const std::string dir = folder() + "book" + std::to_string(n) + "/";
  fu->createDirectory(dir);
  const std::string blob = fu->writeStringToFile("x", dir + "blob") ? dir + "blob" : "";
  // The shipped manifest names no server: update() stops after asking for it,
  // still waiting to update, and the remote manifest is handed in as downloaded.
  fu->writeStringToFile(manifestText(n, "1", md5Hex("old"), ""), dir + "local.manifest");
  // An unsupported scheme: the batch the updater starts fails at once without a socket.
  const std::string remote = manifestText(n, "2", md5Hex("x"), "none://h/");
  std::vector<std::string> keys;
  for (int i = 0; i < n; ++i) keys.push_back(assetKey(i));
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string storage = dir + "s" + std::to_string(round++) + "/";
    auto* updater = new DrivenUpdater(dir + "local.manifest", storage);
    updater->update();
    fu->writeStringToFile(remote, storage + "project.manifest.temp");
    state.ResumeTiming();
    updater->onSuccess("", storage + "project.manifest.temp", AssetsManagerEx::MANIFEST_ID);
    for (const std::string& key : keys) {
      updater->onProgress(1, 0, "", key);
      updater->onProgress(1, 1, "", key);
      updater->onSuccess("", blob, key);
    }
    updater->onSuccess("", "", AssetsManagerEx::BATCH_UPDATE_ID);
    state.PauseTiming();
    if (updater->getState() != AssetsManagerEx::State::UP_TO_DATE) state.SkipWithError("update did not finish");
    updater->release();
    kite::PoolManager::getInstance()->getCurrentPool()->clear();
    fu->setSearchPaths(paths);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * n);
}

constexpr int kEntries = 5000;
constexpr size_t kEntrySize = 10 * 1000;

const std::string& archive() {
  static std::string path = [] {
    std::string p = folder() + "big.zip";
    zipFile zf = zipOpen(p.c_str(), APPEND_STATUS_CREATE);
    std::string data(kEntrySize, '\0');
    uint32_t x = 12345;
    for (int i = 0; i < kEntries; ++i) {
      // Half noise, half repeats: the entries deflate to about half.
      for (size_t j = 0; j < kEntrySize; ++j) {
        x = x * 1103515245u + 12345u;
        data[j] = j % 2 ? static_cast<char>(x >> 24) : 'k';
      }
      zip_fileinfo info = {};
      std::string name = "p" + std::to_string(i % 50) + "/e" + std::to_string(i) + ".bin";
      zipOpenNewFileInZip(zf, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                          Z_DEFAULT_COMPRESSION);
      zipWriteInFileInZip(zf, data.data(), static_cast<unsigned>(data.size()));
      zipCloseFileInZip(zf);
    }
    zipClose(zf, nullptr);
    return p;
  }();
  return path;
}

void BM_UnpackerUnpack(benchmark::State& state) {
  FileUtils* fu = FileUtils::getInstance();
  const std::string& zip = archive();
  const std::string out = folder() + "unpacked/";
  for (auto _ : state) {
    state.PauseTiming();
    fu->removeDirectory(out);
    fu->createDirectory(out);
    state.ResumeTiming();
    if (!kite::extension::Unpacker::unpack(zip, out)) state.SkipWithError("unpack failed");
  }
  state.SetBytesProcessed(state.iterations() * kEntries * static_cast<int64_t>(kEntrySize));
}

// The same work with minizip alone: folders made once, 8 KB reads.
void BM_BareMinizipLoop(benchmark::State& state) {
  FileUtils* fu = FileUtils::getInstance();
  const std::string& zip = archive();
  const std::string out = folder() + "bare/";
  std::vector<char> buffer(8192);
  for (auto _ : state) {
    state.PauseTiming();
    fu->removeDirectory(out);
    fu->createDirectory(out);
    state.ResumeTiming();
    std::set<std::string> made;
    unzFile file = unzOpen(zip.c_str());
    for (int step = unzGoToFirstFile(file); step == UNZ_OK; step = unzGoToNextFile(file)) {
      char name[512];
      unz_file_info info;
      unzGetCurrentFileInfo(file, &info, name, sizeof name, nullptr, 0, nullptr, 0);
      std::string path = out + name;
      std::string parent = path.substr(0, path.rfind('/'));
      if (made.insert(parent).second) mkdir(parent.c_str(), 0777);
      unzOpenCurrentFile(file);
      FILE* fp = std::fopen(path.c_str(), "wb");
      int n;
      while ((n = unzReadCurrentFile(file, buffer.data(), static_cast<unsigned>(buffer.size()))) > 0)
        std::fwrite(buffer.data(), 1, static_cast<size_t>(n), fp);
      std::fclose(fp);
      unzCloseCurrentFile(file);
    }
    unzClose(file);
  }
  state.SetBytesProcessed(state.iterations() * kEntries * static_cast<int64_t>(kEntrySize));
}

}  // namespace

BENCHMARK(BM_ManifestPipeline)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UpdateBookkeeping)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnpackerUnpack)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareMinizipLoop)->Unit(benchmark::kMillisecond);
