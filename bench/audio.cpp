// Decoding by the audio cache's read task against libsndfile called directly
// (WAV, Ogg, FLAC; target >= 0.9x), and sixteen streaming players on the null
// output over 30 s of audio: refill time per 0.1 s chunk and underruns
// (a source found stopped while its stream still runs; target 0).
#include <benchmark/benchmark.h>

#include <AL/al.h>
#include <AL/alc.h>
#include <sndfile.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "audio/AudioCache.h"
#include "audio/AudioPlayer.h"
#include "platform/host/AudioOutput.h"

using namespace kite::experimental;

namespace {

// mkdtemp makes a unique directory once per process; if it fails, files go straight into /tmp.
std::string benchDir() {
  static std::string dir = [] {
    char tmpl[] = "/tmp/kite-bench-audio-XXXXXX";
    const char* made = mkdtemp(tmpl);
    return std::string(made ? made : "/tmp");
  }();
  return dir;
}

// A stereo tone with a little noise, so the compressed forms do real work.
std::string writeFile(const char* name, int format, double seconds) {
  std::string path = benchDir() + "/" + name;
  SF_INFO info{};
  info.samplerate = 44100;
  info.channels = 2;
  info.format = format;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  // On an open failure the path is still returned; the later decode or open then fails.
  if (!file) return path;
  // For example, 5 s gives 220,500 frames.
  const int64_t frames = static_cast<int64_t>(seconds * 44100);
  std::vector<int16_t> block(4096 * 2);
  unsigned seed = 1;
  // Writes in blocks of 4,096 frames; the last block holds only what remains.
  for (int64_t start = 0; start < frames; start += 4096) {
    int64_t n = std::min<int64_t>(4096, frames - start);
    for (int64_t f = 0; f < n; ++f) {
      // Bits 16 and up of the seed, scaled to [-1, 1) and then by 0.05, add noise of under 0.05 to
      // a 0.5 sine; the peak of 0.55 * 30000 = 16,500 fits in int16.
      seed = seed * 1103515245u + 12345u;
      double t = static_cast<double>(start + f) / 44100.0;
      double v = 0.5 * std::sin(2 * M_PI * 440 * t) + 0.05 * ((seed >> 16) / 32768.0 - 1.0);
      // Both interleaved channels get the same sample.
      block[f * 2] = block[f * 2 + 1] = static_cast<int16_t>(v * 30000);
    }
    sf_writef_short(file, block.data(), n);
  }
  sf_close(file);
  return path;
}

// Indexed 0 to 2 by the benchmarks' DenseRange argument, in the same order as kFormats.
const char* kNames[] = {"tone.wav", "tone.ogg", "tone.flac"};
const int kFormats[] = {SF_FORMAT_WAV | SF_FORMAT_PCM_16, SF_FORMAT_OGG | SF_FORMAT_VORBIS,
                        SF_FORMAT_FLAC | SF_FORMAT_PCM_16};

// 5 s of stereo: 882,000 bytes of PCM, decoded whole by the cache.
const std::string& decodeFile(int i) {
  // Each format's file is written on first use and reused afterwards.
  static std::string paths[3];
  if (paths[i].empty()) paths[i] = writeFile(kNames[i], kFormats[i], 5.0);
  return paths[i];
}

// The OpenAL device and context of the engine's own set-up, on the null output.
struct Output {
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  // The engine's output is prepared before the default device is opened; no context is made
  // without a device, and a null context is then made current.
  Output() {
    kite::host::prepareAudioOutput();
    device = alcOpenDevice(nullptr);
    if (device) context = alcCreateContext(device, nullptr);
    alcMakeContextCurrent(context);
  }
  ~Output() {
    alcMakeContextCurrent(nullptr);
    if (context) alcDestroyContext(context);
    if (device) alcCloseDevice(device);
  }
};
// One Output for the process, opened on first call and closed at exit.
Output& output() {
  static Output o;
  return o;
}

}  // namespace

static void BM_CacheDecode(benchmark::State& state) {
  // Makes sure the OpenAL context exists and is current before the cache decodes.
  output();
  const std::string& path = decodeFile(static_cast<int>(state.range(0)));
  int64_t bytes = 0;
  for (auto _ : state) {
    // A fresh cache per iteration, so every iteration decodes the whole file again.
    AudioCache cache(nullptr);
    cache.setFullPath(path);
    cache.readDataTask();
    if (!cache.isReady()) state.SkipWithError("decode failed");
    bytes += cache.getDataSize();
  }
  state.SetBytesProcessed(bytes);
  state.SetLabel(kNames[state.range(0)]);
}
BENCHMARK(BM_CacheDecode)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

static void BM_SndfileDirect(benchmark::State& state) {
  const std::string& path = decodeFile(static_cast<int>(state.range(0)));
  int64_t bytes = 0;
  for (auto _ : state) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) {
      state.SkipWithError("open failed");
      break;
    }
    std::unique_ptr<int16_t[]> pcm(new int16_t[info.frames * info.channels]);
    sf_count_t got = sf_readf_short(file, pcm.get(), info.frames);
    benchmark::DoNotOptimize(pcm.get());
    sf_close(file);
    // Bytes of the frames actually read, two per sample: 220,500 frames * 2 channels * 2 =
    // 882,000.
    bytes += got * info.channels * 2;
  }
  state.SetBytesProcessed(bytes);
  state.SetLabel(kNames[state.range(0)]);
}
BENCHMARK(BM_SndfileDirect)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// Real time: the null output consumes 30 s of audio per player.
static void BM_SixteenStreams(benchmark::State& state) {
  constexpr int kPlayers = 16;
  output();
  std::string path = writeFile("long.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 30.0);
  // One decoded cache is shared by all sixteen players.
  AudioCache cache(nullptr);
  cache.setFullPath(path);
  cache.readDataTask();
  ALuint sources[kPlayers];
  // The sources are made once and reused, and each player is bound to one of them.
  alGenSources(kPlayers, sources);
  uint64_t refills0 = 0, nanos0 = 0, refills1 = 0, nanos1 = 0;
  int underruns = 0;
  for (auto _ : state) {
    // Refill totals are read before and after the run; their differences give this run's refills
    // and nanoseconds.
    AudioPlayer::getRefillTotals(&refills0, &nanos0);
    std::vector<std::unique_ptr<AudioPlayer>> players;
    for (ALuint source : sources) {
      players.push_back(std::make_unique<AudioPlayer>());
      players.back()->setSource(source);
      if (!players.back()->play2d(&cache)) state.SkipWithError("start failed");
    }
    std::vector<bool> counted(kPlayers, false);
    // The 40 s deadline leaves 10 s over the 30 s of audio before polling gives up.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(40);
    bool running = true;
    while (running && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      running = false;
      for (int i = 0; i < kPlayers; ++i) {
        ALint sourceState = 0;
        alGetSourcei(sources[i], AL_SOURCE_STATE, &sourceState);
        bool streaming = !players[i]->isDestroyRequested();
        // A player counts as an underrun at most once, through counted.
        if (sourceState == AL_STOPPED && streaming && !counted[i]) {
          ++underruns;
          counted[i] = true;
        }
        // Polling continues while any source plays or any stream still runs.
        running |= sourceState == AL_PLAYING || streaming;
      }
    }
    AudioPlayer::getRefillTotals(&refills1, &nanos1);
  }
  alDeleteSources(kPlayers, sources);
  uint64_t refills = refills1 - refills0;
  state.counters["refills"] = static_cast<double>(refills);
  // Mean microseconds per refill: nanoseconds over refills, divided by 1,000; 0 when no refill
  // ran.
  state.counters["refill_us_per_chunk"] =
      refills ? static_cast<double>(nanos1 - nanos0) / static_cast<double>(refills) / 1000.0 : 0.0;
  state.counters["underruns"] = underruns;
}
BENCHMARK(BM_SixteenStreams)->Iterations(1)->Unit(benchmark::kSecond);
