// The downloader against a bare libcurl multi loop over the test HTTP server
// (200 files of 16 KB; target: the downloader within 1.5x of the bare loop),
// and the time of a 1 MB WebSocket echo.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "app/Director.h"
#include "foundation/Scheduler.h"
#include "network/CurlSupport.h"
#include "network/Downloader.h"
#include "network/WebSocket.h"
#include "servers/HttpTestServer.h"
#include "servers/WebSocketTestServer.h"

namespace {

using kite::test::HttpTestServer;

// 200 files of 16 KB each are served at /f0 to /f199.
constexpr int kFiles = 200;
constexpr size_t kFileSize = 16 * 1024;

// The server is started and filled on first use, and the same instance is shared by every
// benchmark.
HttpTestServer& server() {
  static HttpTestServer* s = [] {
    auto* srv = new HttpTestServer();
    srv->start();
    HttpTestServer::Resource r;
    r.body = std::string(kFileSize, 'd');
    r.headers = {{"Content-Type", "application/octet-stream"}};
    for (int i = 0; i < kFiles; ++i) srv->serve("/f" + std::to_string(i), r);
    return srv;
  }();
  return *s;
}

// mkdtemp creates a uniquely named directory once; the trailing slash lets file names be appended
// directly.
std::string folder() {
  static std::string dir = [] {
    char tmpl[] = "/tmp/kite-bench-XXXXXX";
    return std::string(mkdtemp(tmpl)) + "/";
  }();
  return dir;
}

// Advances the director's scheduler by one 1/60 s step, as a frame would; the wait loops call it
// while they poll.
void frame() { kite::Director::getInstance()->getScheduler()->update(1.0f / 60); }

void BM_DownloaderBatch(benchmark::State& state) {
  auto downloader = std::make_shared<kite::network::Downloader>();
  bool done = false;
  int failures = 0;
  // Only a call with an empty path sets done, and the wait loop below treats that call as the end
  // of the batch.
  downloader->setSuccessCallback([&](const std::string&, const std::string& path, const std::string&) {
    if (path.empty()) done = true;
  });
  // Failures are added up over all iterations and checked once after the loop.
  downloader->setErrorCallback([&](const kite::network::Downloader::Error&) { ++failures; });
  kite::network::DownloadUnits units;
  for (int i = 0; i < kFiles; ++i) {
    kite::network::DownloadUnit u;
    u.srcUrl = server().url("/f" + std::to_string(i));
    // The downloader writes d<i> and the bare loop writes b<i>, so the two benchmarks never share
    // files.
    u.storagePath = folder() + "d" + std::to_string(i);
    u.customId = std::to_string(i);
    units.emplace(u.customId, u);
  }
  for (auto _ : state) {
    done = false;
    downloader->batchDownloadAsync(units, "bench");
    // Polls with a frame and then a 200 µs sleep, so a finish is noticed up to about 200 µs late.
    while (!done) {
      frame();
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  }
  if (failures) state.SkipWithError("downloads failed");
}

// libcurl always passes size 1, so fwrite's item count equals the bytes written, which is the
// return libcurl expects.
size_t toFile(char* data, size_t size, size_t count, void* fp) {
  return std::fwrite(data, size, count, static_cast<FILE*>(fp));
}

// The same files written to disk by one multi handle, 20 transfers at a time
// like the downloader's groups.
void BM_BareCurlMulti(benchmark::State& state) {
  for (auto _ : state) {
    CURLM* multi = curl_multi_init();
    // At most 20 connections at once, matching the downloader's groups.
    curl_multi_setopt(multi, CURLMOPT_MAX_TOTAL_CONNECTIONS, 20L);
    std::vector<std::pair<CURL*, FILE*>> handles;
    for (int i = 0; i < kFiles; ++i) {
      CURL* h = kite::network::createCurlHandle(server().url("/f" + std::to_string(i)));
      FILE* fp = std::fopen((folder() + "b" + std::to_string(i)).c_str(), "wb");
      curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, toFile);
      curl_easy_setopt(h, CURLOPT_WRITEDATA, fp);
      curl_multi_add_handle(multi, h);
      handles.emplace_back(h, fp);
    }
    // Starts at 1 so the loop runs at least once; curl_multi_perform then sets it to the number of
    // transfers still running.
    int running = 1;
    while (running) {
      curl_multi_perform(multi, &running);
      // Waits up to 1000 ms for activity, but only while transfers remain.
      if (running) curl_multi_wait(multi, nullptr, 0, 1000, nullptr);
    }
    // Handles and files are created and released inside each iteration, so setup and teardown are
    // timed as well; fclose flushes what was written.
    for (auto& [h, fp] : handles) {
      curl_multi_remove_handle(multi, h);
      curl_easy_cleanup(h);
      std::fclose(fp);
    }
    curl_multi_cleanup(multi);
  }
}

// The flags are set from the WebSocket callbacks and polled by the benchmark's wait loops.
struct EchoDelegate : kite::network::WebSocket::Delegate {
  void onOpen(kite::network::WebSocket*) override { open = true; }
  void onMessage(kite::network::WebSocket*, const kite::network::WebSocket::Data& d) override {
    // Records only the length of the latest message; any nonzero length ends the wait for the
    // echo.
    received = static_cast<size_t>(d.len);
  }
  void onClose(kite::network::WebSocket*) override {}
  void onError(kite::network::WebSocket*, const kite::network::WebSocket::ErrorCode&) override { failed = true; }
  bool open = false;
  bool failed = false;
  size_t received = 0;
};

void BM_WebSocketEcho1MB(benchmark::State& state) {
  kite::test::WebSocketTestServer echo;
  echo.start();
  EchoDelegate delegate;
  kite::network::WebSocket ws;
  ws.init(delegate, echo.url("/"));
  while (!delegate.open && !delegate.failed) frame();
  const std::string message(1 << 20, 'w');
  for (auto _ : state) {
    // Cleared before each send so the wait below only sees this iteration's echo.
    delegate.received = 0;
    ws.send(message);
    while (delegate.received == 0 && !delegate.failed) {
      frame();
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  }
  if (delegate.failed) state.SkipWithError("echo failed");
  ws.close();
}

}  // namespace

// A fixed number of iterations at wall-clock time, since the measured thread mostly sleeps while
// the transfers run.
BENCHMARK(BM_DownloaderBatch)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();
BENCHMARK(BM_BareCurlMulti)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();
BENCHMARK(BM_WebSocketEcho1MB)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
