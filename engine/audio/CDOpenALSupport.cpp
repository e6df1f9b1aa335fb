/*
 * Reads a whole sound file into one malloc'd PCM block for an OpenAL buffer and reports its size,
 * format and rate. CDGetOpenALAudioData picks the reader from the extension. Files ending in
 * "wav", or with no extension, have their 8- or 16-bit samples copied as they are. Other files are
 * decoded to 16-bit frames. Both readers open the file through host::AudioFile, pass it through
 * the same channel and rate check, and refuse any result larger than the adjustable size cap.
 */
#include "audio/CDOpenALSupport.h"

#include <AL/al.h>
#include <sndfile.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "foundation/FileUtils.h"
#include "platform/host/AudioFile.h"

namespace kite {

namespace {
// Default cap of 64 MiB. It is atomic so it can be set from any thread while a loader thread reads
// it.
std::atomic<uint64_t> s_maxDataSize{64ull << 20};

// The same bounds as the decoded cache: a rate the mixer can take.
constexpr int kMaxRate = 384000;

// Accepts only mono or stereo at a rate from 1 to kMaxRate, with a frame count that is not
// negative.
bool acceptable(const host::AudioFile& file) {
  return file.getChannels() >= 1 && file.getChannels() <= 2 && file.getSampleRate() > 0 &&
         file.getSampleRate() <= kMaxRate && file.getFrames() >= 0;
}
}  // namespace

void CDSetMaxAudioDataSize(uint64_t bytes) { s_maxDataSize = bytes; }
uint64_t CDGetMaxAudioDataSize() { return s_maxDataSize; }

std::string CDUtilities::fullPathFromRelativePath(const std::string& path) {
  // Empty and absolute paths are returned untouched, with no file check.
  if (path.empty() || path[0] == '/') return path;
  const std::string& root = FileUtils::getInstance()->getDefaultResourceRootPath();
  if (root.empty()) return path;
  std::string full = root;
  if (full.back() != '/') full += '/';
  full += path;
  // With root "res" and path "a.wav", this returns "res/a.wav" if that file exists, otherwise
  // "a.wav".
  return FileUtils::getInstance()->isFileExist(full) ? full : path;
}

void* CDGetOpenALAudioData(const std::string& path, uint32_t* size, int* format, int* sampleRate) {
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.find_last_of('.');
  // A dot only counts when it comes after the last slash and is not the final character. So
  // "dir.v1/sound" and "x." have no extension and go to the WAV reader, "x.WAV" also does, and
  // "x.ogg" is decoded.
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash) &&
                            dot + 1 < path.size();
  if (hasExtension && strcasecmp(path.c_str() + dot + 1, "wav") != 0)
    return CDloadCafAudioData(path, size, format, sampleRate);
  return CDloadWaveAudioData(path, size, format, sampleRate);
}

void* CDloadWaveAudioData(const std::string& path, uint32_t* size, int* format, int* sampleRate) {
  host::AudioFile file;
  if (!file.open(path) || !acceptable(file)) return nullptr;
  const int subtype = file.getFormat() & SF_FORMAT_SUBMASK;
  // Only unsigned 8-bit and 16-bit PCM are copied. 16-bit data needing a byte swap is refused
  // because its raw bytes would reach the buffer unchanged.
  const int bits = subtype == SF_FORMAT_PCM_U8 ? 8 : subtype == SF_FORMAT_PCM_16 ? 16 : 0;
  if (bits == 0 || (bits == 16 && file.rawNeedsSwap())) return nullptr;
  // The reader's frame count is bounded by what the file holds after its header,
  // and the file's own size bounds it again.
  const uint64_t frameBytes = static_cast<uint64_t>(file.getChannels()) * (bits / 8);
  // For example, stereo 16-bit gives frameBytes 4, so 1000 frames need 4000 bytes. A 3000-byte
  // file lowers this to 3000.
  uint64_t bytes = static_cast<uint64_t>(file.getFrames()) * frameBytes;
  const int64_t fileSize = FileUtils::getInstance()->getFileSize(path);
  if (fileSize >= 0) bytes = std::min<uint64_t>(bytes, static_cast<uint64_t>(fileSize));
  // *size is 32-bit, so anything over UINT32_MAX is refused along with anything over the cap.
  if (bytes > CDGetMaxAudioDataSize() || bytes > UINT32_MAX) return nullptr;
  // At least one byte is allocated so an empty file still returns a block. The block is zeroed.
  void* data = calloc(1, bytes ? bytes : 1);
  if (!data) return nullptr;
  const int64_t got = file.readRaw(data, static_cast<int64_t>(bytes));
  *size = static_cast<uint32_t>(got);
  const bool stereo = file.getChannels() > 1;
  *format = bits == 16 ? (stereo ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16)
                       : (stereo ? AL_FORMAT_STEREO8 : AL_FORMAT_MONO8);
  *sampleRate = file.getSampleRate();
  return data;
}

void* CDloadCafAudioData(const std::string& path, uint32_t* size, int* format, int* sampleRate) {
  host::AudioFile file;
  if (!file.open(path) || !acceptable(file)) return nullptr;
  // The output is 16-bit samples, so each frame takes 2 bytes per channel.
  const uint64_t frameBytes = 2ull * file.getChannels();
  const uint64_t bytes = static_cast<uint64_t>(file.getFrames()) * frameBytes;
  if (bytes > CDGetMaxAudioDataSize() || bytes > UINT32_MAX) return nullptr;
  void* data = calloc(1, bytes ? bytes : 1);
  if (!data) return nullptr;
  const int64_t frames = file.getFrames();
  // With zero frames nothing is read and a one-byte block with size 0 is returned. A failed read
  // frees the block.
  if (frames > 0 && file.readFrames(static_cast<int16_t*>(data), frames) <= 0) {
    free(data);
    return nullptr;
  }
  *size = static_cast<uint32_t>(bytes);
  *format = file.getChannels() > 1 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
  *sampleRate = file.getSampleRate();
  return data;
}

}  // namespace kite
