// One audio file read as interleaved 16-bit PCM at its own rate and channel
// count (libsndfile: WAV, Ogg, FLAC, MP3), or as its raw sample bytes. Every
// reader of sound files goes through it.
#pragma once

#include <cstdint>
#include <string>

namespace kite {
namespace host {

class AudioFile {
 public:
  AudioFile() = default;
  ~AudioFile();
  AudioFile(const AudioFile&) = delete;
  AudioFile& operator=(const AudioFile&) = delete;

  // False when the file cannot be opened; error() then gives the reader's code.
  bool open(const std::string& path);
  void close();
  bool isOpen() const { return _file != nullptr; }
  long error() const { return _error; }

  int getChannels() const { return _channels; }
  int getSampleRate() const { return _sampleRate; }
  int64_t getFrames() const { return _frames; }
  // The reader's format code: container | sample encoding | byte order.
  int getFormat() const { return _format; }
  // Whether the raw sample bytes are in the other byte order than this host's.
  bool rawNeedsSwap() const;

  // Reads up to `frames` frames into `out`; the frames read (0 at the end).
  int64_t readFrames(int16_t* out, int64_t frames);
  bool seek(int64_t frame);
  // Reads up to `bytes` raw sample bytes from the current place; the bytes read.
  int64_t readRaw(void* out, int64_t bytes);

 private:
  void* _file = nullptr;
  long _error = 0;
  int _channels = 0;
  int _sampleRate = 0;
  int64_t _frames = 0;
  int _format = 0;
};

}  // namespace host
}  // namespace kite
