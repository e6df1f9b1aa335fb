// Whole sound files read into one PCM block for the sound engine's buffers:
// the bundle lookup of relative paths, a raw reader for WAV files and a
// converting reader (16-bit at the file's rate) for everything else.
#pragma once

#include <cstdint>
#include <string>

namespace kite {

class CDUtilities {
 public:
  // A relative path names a resource in the bundle (the resource folder);
  // empty, absolute and unknown paths come back unchanged.
  static std::string fullPathFromRelativePath(const std::string& path);
};

// The largest decoded file the readers accept, in bytes (default 64 MiB).
void CDSetMaxAudioDataSize(uint64_t bytes);
uint64_t CDGetMaxAudioDataSize();

// Each returns a block from malloc (the caller frees it) and its size, OpenAL
// format and rate, or null and no outputs.
void* CDGetOpenALAudioData(const std::string& path, uint32_t* size, int* format, int* sampleRate);
void* CDloadWaveAudioData(const std::string& path, uint32_t* size, int* format, int* sampleRate);
void* CDloadCafAudioData(const std::string& path, uint32_t* size, int* format, int* sampleRate);

}  // namespace kite
