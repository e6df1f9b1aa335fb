// zlib helpers: inflating buffers of unknown output size, and the gzip and
// KTZ containers that wrap texture data.
#pragma once

#include <cstdint>
#include <sys/types.h>

namespace kite {

class ZipUtils {
 public:
  // No inflated buffer grows beyond this (a guard against streams that
  // declare or expand to absurd sizes).
  static constexpr ssize_t MAX_INFLATED_LENGTH = 256 * 1024 * 1024;

  // Inflates a zlib or gzip stream into a malloc'd buffer (grown by doubling
  // from `outLengthHint`). Returns a zlib status; on success *out holds the
  // bytes and *outLength their count. Below MAX_INFLATED_LENGTH, maxLength
  // stops inflating there: the first maxLength bytes are the result.
  static int inflateMemoryWithHint(const unsigned char* in, ssize_t inLength,
                                   unsigned char** out, ssize_t* outLength,
                                   ssize_t outLengthHint,
                                   ssize_t maxLength = MAX_INFLATED_LENGTH);
  // As above; returns the inflated length, or 0 with *out null on failure.
  static ssize_t inflateMemoryWithHint(const unsigned char* in, ssize_t inLength,
                                       unsigned char** out, ssize_t outLengthHint);
  // inflateMemoryWithHint with a 256 KiB hint.
  static ssize_t inflateMemory(const unsigned char* in, ssize_t inLength, unsigned char** out);

  static bool isGZipBuffer(const unsigned char* buffer, ssize_t length);
  static bool isKTZBuffer(const unsigned char* buffer, ssize_t length);

  // Unpacks a KTZ container into a malloc'd buffer; returns its length or -1.
  static int inflateKTZBuffer(const unsigned char* buffer, ssize_t length, unsigned char** out);
};

}  // namespace kite
