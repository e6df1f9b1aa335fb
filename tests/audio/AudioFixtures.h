// Audio files written with libsndfile for the audio tests, and the set-up
// they share: the null output, an OpenAL context, a pumped scheduler.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

namespace kite::test {

// Sample value of channel c at frame f.
using SampleFn = std::function<int16_t(int64_t frame, int channel)>;

// Writes a 16-bit PCM file (WAV by default; format is a libsndfile major
// format such as SF_FORMAT_OGG, with its usual subtype, or a whole format with
// its encoding and byte order). False on failure.
bool writeAudioFile(const std::string& path, int rate, int channels, int64_t frames,
                    const SampleFn& sample = nullptr, int format = 0);

// The ramp the streaming tests read: left = frame & 0xFFFF, right = frame >> 16.
int64_t rampFrame(const int16_t* stereoFrame);
int16_t rampSample(int64_t frame, int channel);

// Polls until cond holds; the deadline only guards against a hang.
template <class Cond, class Step>
bool waitUntil(Cond cond, Step step, std::chrono::seconds limit = std::chrono::seconds(20)) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (!cond()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    step();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

}  // namespace kite::test
