/*
 * Writes the generated audio files the tests decode, plus the ramp pattern whose frame numbers the
 * streaming tests check. A namespace-scope initializer first points OpenAL Soft at the fixture's
 * null-output config, and writeAudioFile folds that flag into its result.
 */
#include "audio/AudioFixtures.h"

#include <sndfile.h>

#include <cstdlib>
#include <vector>

#include "support/LogCapture.h"

namespace kite::test {

namespace {
// Before any OpenAL call: the null output of the fixture config.
const bool s_nullOutput = [] {
  // The overwrite flag 1 replaces any value already in the environment.
  setenv("ALSOFT_CONF", fixturePath("audio/alsoft-null.conf").c_str(), 1);
  return true;
}();
}  // namespace

bool writeAudioFile(const std::string& path, int rate, int channels, int64_t frames,
                    const SampleFn& sample, int format) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  // Default and WAV become 16-bit PCM WAV, Ogg takes Vorbis, a format that already names an
  // encoding is used as given, and any other container gets 16-bit PCM.
  if (format == 0 || format == SF_FORMAT_WAV)
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  else if (format == SF_FORMAT_OGG)
    info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
  else if (format & SF_FORMAT_SUBMASK)
    info.format = format;  // container and encoding given
  else
    info.format = format | SF_FORMAT_PCM_16;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!file) return false;
  const int64_t block = 4096;
  // Interleaved buffer for 4096 frames, reused for every block.
  std::vector<int16_t> data(static_cast<size_t>(block * channels));
  for (int64_t start = 0; start < frames; start += block) {
    // The last block is short: 10000 frames write as 4096, 4096 and 1808.
    int64_t n = std::min(block, frames - start);
    for (int64_t f = 0; f < n; ++f)
      for (int c = 0; c < channels; ++c)
        data[f * channels + c] = sample ? sample(start + f, c) : 0;
    if (sf_writef_short(file, data.data(), n) != n) {
      sf_close(file);
      return false;
    }
  }
  return sf_close(file) == 0 && s_nullOutput;
}

// The unsigned casts stop sign extension: frame 70000 stores left 4464 and right 1, and 4464 | 1
// << 16 gives 70000 back.
int64_t rampFrame(const int16_t* stereoFrame) {
  return static_cast<int64_t>(static_cast<uint16_t>(stereoFrame[0])) |
         (static_cast<int64_t>(static_cast<uint16_t>(stereoFrame[1])) << 16);
}

int16_t rampSample(int64_t frame, int channel) {
  return static_cast<int16_t>(static_cast<uint16_t>(channel == 0 ? frame & 0xFFFF : frame >> 16));
}

}  // namespace kite::test
