/*
 * Wraps one libsndfile handle kept as an untyped pointer. open closes any previous file first,
 * then copies the stream's channel count, rate, frame count and format. The readers and seek use
 * that handle until close or destruction.
 */
#include "platform/host/AudioFile.h"

#include <sndfile.h>

namespace kite {
namespace host {

AudioFile::~AudioFile() { close(); }

bool AudioFile::open(const std::string& path) {
  close();
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file) {
    // sf_error(nullptr) reports the last failed open; a 0 is turned into -1 so a failure never
    // reads as no error.
    _error = sf_error(nullptr);
    if (_error == 0) _error = -1;
    return false;
  }
  _file = file;
  _error = 0;
  _channels = info.channels;
  _sampleRate = info.samplerate;
  _frames = info.frames;
  _format = info.format;
  return true;
}

void AudioFile::close() {
  if (_file) sf_close(static_cast<SNDFILE*>(_file));
  _file = nullptr;
}

int64_t AudioFile::readFrames(int16_t* out, int64_t frames) {
  if (!_file || frames <= 0) return 0;
  int64_t total = 0;
  // A decoder may hand out less than asked before the end.
  while (total < frames) {
    // The offset counts interleaved samples: for stereo after 100 frames, writing starts at out +
    // 200.
    sf_count_t got = sf_readf_short(static_cast<SNDFILE*>(_file), out + total * _channels,
                                    frames - total);
    if (got <= 0) break;
    total += got;
  }
  return total;
}

bool AudioFile::seek(int64_t frame) {
  if (!_file) return false;
  // sf_seek returns the new position, so only an exact match counts as success.
  return sf_seek(static_cast<SNDFILE*>(_file), frame, SEEK_SET) == frame;
}

bool AudioFile::rawNeedsSwap() const {
  return _file && sf_command(static_cast<SNDFILE*>(_file), SFC_RAW_DATA_NEEDS_ENDSWAP, nullptr, 0) == SF_TRUE;
}

int64_t AudioFile::readRaw(void* out, int64_t bytes) {
  if (!_file || bytes <= 0) return 0;
  sf_count_t got = sf_read_raw(static_cast<SNDFILE*>(_file), out, bytes);
  // Negative counts become 0.
  return got > 0 ? got : 0;
}

}  // namespace host
}  // namespace kite
