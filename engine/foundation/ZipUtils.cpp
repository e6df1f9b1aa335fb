/*
 * Decompresses zlib, gzip and KTZ data into malloc'd buffers that the caller frees.
 * inflateMemoryWithHint inflates into a buffer that starts at a size hint and grows as inflate
 * fills it, capped by a caller limit and by MAX_INFLATED_LENGTH. Its second form turns the zlib
 * status into a log line and a length. A KTZ container carries a 16-byte header that declares the
 * uncompressed size, so it is inflated in one uncompress call into a buffer of exactly that size.
 */
#include "foundation/ZipUtils.h"

#include <zlib.h>

#include <climits>
#include <cstdlib>
#include <cstring>

#include "foundation/Log.h"

namespace kite {

namespace {

constexpr ssize_t kDefaultHint = 256 * 1024;
constexpr size_t kKTZHeaderSize = 16;

// Big-endian: bytes 0x01 0x02 give 258.
uint16_t readBE16(const unsigned char* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
uint32_t readBE32(const unsigned char* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

}  // namespace

int ZipUtils::inflateMemoryWithHint(const unsigned char* in, ssize_t inLength, unsigned char** out,
                                    ssize_t* outLength, ssize_t outLengthHint, ssize_t maxLength) {
  *out = nullptr;
  *outLength = 0;
  // avail_in is an unsigned int, so longer input could not be handed to zlib in one go.
  if (!in || inLength <= 0 || inLength > UINT_MAX) return Z_DATA_ERROR;
  if (outLengthHint <= 0) outLengthHint = kDefaultHint;
  // A zero or negative maxLength means no cap but the global one; the hint never starts above the
  // cap.
  if (maxLength <= 0 || maxLength > MAX_INFLATED_LENGTH) maxLength = MAX_INFLATED_LENGTH;
  if (outLengthHint > maxLength) outLengthHint = maxLength;

  ssize_t bufferSize = outLengthHint;
  auto* buffer = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(bufferSize)));
  if (!buffer) return Z_MEM_ERROR;

  z_stream stream;
  std::memset(&stream, 0, sizeof(stream));
  stream.next_in = const_cast<Bytef*>(in);
  stream.avail_in = static_cast<uInt>(inLength);
  stream.next_out = buffer;
  stream.avail_out = static_cast<uInt>(bufferSize);

  // 15 window bits + 32: zlib or gzip header, detected automatically.
  int err = inflateInit2(&stream, 15 + 32);
  if (err != Z_OK) {
    std::free(buffer);
    return err;
  }

  for (;;) {
    err = inflate(&stream, Z_NO_FLUSH);
    if (err == Z_STREAM_END) break;
    if (err == Z_NEED_DICT) err = Z_DATA_ERROR;
    if (err == Z_DATA_ERROR || err == Z_MEM_ERROR) {
      inflateEnd(&stream);
      std::free(buffer);
      return err;
    }
    if (stream.avail_out > 0) {
      // Room left but no end: the input ran out before the stream ended.
      inflateEnd(&stream);
      std::free(buffer);
      log("ZipUtils: truncated deflate stream");
      return Z_BUF_ERROR;
    }
    // Reaching a cap below the global maximum ends inflating without an error. The result is then
    // the first maxLength bytes, and the rest of the stream is never read.
    if (bufferSize >= maxLength && maxLength < MAX_INFLATED_LENGTH) break;  // the caller's cap
    if (bufferSize >= MAX_INFLATED_LENGTH) {
      inflateEnd(&stream);
      std::free(buffer);
      log("ZipUtils: inflated data exceeds %zd bytes", MAX_INFLATED_LENGTH);
      return Z_MEM_ERROR;
    }
    // Doubles, but never past maxLength. Example with a 256 KiB hint and maxLength 600 KiB: 256 →
    // 512 → 600 KiB, and the next full buffer stops at the cap.
    const ssize_t grow = std::min(bufferSize, maxLength - bufferSize);
    auto* bigger = static_cast<unsigned char*>(std::realloc(buffer, size_t(bufferSize + grow)));
    if (!bigger) {
      inflateEnd(&stream);
      std::free(buffer);
      return Z_MEM_ERROR;
    }
    buffer = bigger;
    stream.next_out = buffer + bufferSize;
    stream.avail_out = static_cast<uInt>(grow);
    bufferSize += grow;
  }

  *outLength = bufferSize - stream.avail_out;
  *out = buffer;
  // A failing inflateEnd turns the whole result into a failure.
  err = inflateEnd(&stream);
  if (err != Z_OK) {
    std::free(buffer);
    *out = nullptr;
    *outLength = 0;
  }
  return err;
}

// Any status but Z_OK becomes a logged message and a length of 0.
ssize_t ZipUtils::inflateMemoryWithHint(const unsigned char* in, ssize_t inLength,
                                        unsigned char** out, ssize_t outLengthHint) {
  ssize_t outLength = 0;
  const int err = inflateMemoryWithHint(in, inLength, out, &outLength, outLengthHint);
  if (err != Z_OK || *out == nullptr) {
    switch (err) {
      case Z_MEM_ERROR: log("ZipUtils: Out of memory while decompressing map data!"); break;
      case Z_VERSION_ERROR: log("ZipUtils: Incompatible zlib version!"); break;
      case Z_DATA_ERROR: log("ZipUtils: Incorrect zlib compressed data!"); break;
      default: log("ZipUtils: Unknown error while decompressing map data!"); break;
    }
    if (*out) {
      std::free(*out);
      *out = nullptr;
    }
    return 0;
  }
  return outLength;
}

ssize_t ZipUtils::inflateMemory(const unsigned char* in, ssize_t inLength, unsigned char** out) {
  return inflateMemoryWithHint(in, inLength, out, kDefaultHint);
}

bool ZipUtils::isGZipBuffer(const unsigned char* buffer, ssize_t length) {
  return buffer && length >= 2 && buffer[0] == 0x1F && buffer[1] == 0x8B;
}

bool ZipUtils::isKTZBuffer(const unsigned char* buffer, ssize_t length) {
  // Checks only the KTZ tag, the form byte ('!' plain, 'p' enciphered) and that the 16-byte header
  // fits.
  return buffer && length >= static_cast<ssize_t>(kKTZHeaderSize) && buffer[0] == 'K' &&
         buffer[1] == 'T' && buffer[2] == 'Z' && (buffer[3] == '!' || buffer[3] == 'p');
}

int ZipUtils::inflateKTZBuffer(const unsigned char* buffer, ssize_t length, unsigned char** out) {
  *out = nullptr;
  if (!isKTZBuffer(buffer, length)) {
    log("ZipUtils: not a KTZ buffer");
    return -1;
  }
  // Header fields are big-endian: compression at bytes 4–5, version at 6–7 and uncompressed length
  // at 12–15; bytes 8–11 are not read.
  const uint16_t compression = readBE16(buffer + 4);
  const uint16_t version = readBE16(buffer + 6);
  if (buffer[3] == 'p') {
    // The enciphered form needs a key this build does not carry.
    log("ZipUtils: enciphered KTZ data is not supported");
    return -1;
  }
  // Only compression 0 with version 0, 1 or 2 is accepted.
  if (version > 2 || compression != 0) {
    log("ZipUtils: unsupported KTZ version %u or compression %u", version, compression);
    return -1;
  }
  const uint32_t declared = readBE32(buffer + 12);
  if (declared == 0 || declared > static_cast<uint32_t>(MAX_INFLATED_LENGTH)) {
    log("ZipUtils: KTZ declares %u uncompressed bytes (at most %zd allowed)", declared,
        MAX_INFLATED_LENGTH);
    return -1;
  }
  auto* result = static_cast<unsigned char*>(std::malloc(declared));
  if (!result) {
    log("ZipUtils: out of memory for %u bytes", declared);
    return -1;
  }
  uLongf destLength = declared;
  // The zlib stream follows the header; length − 16 cannot go negative because isKTZBuffer
  // required at least 16 bytes.
  const int err = uncompress(result, &destLength, buffer + kKTZHeaderSize,
                             static_cast<uLong>(length - kKTZHeaderSize));
  // Output shorter than the declared size counts as a failure too.
  if (err != Z_OK || destLength != declared) {
    log("ZipUtils: failed to uncompress KTZ data (status %d, %lu of %u bytes)", err,
        static_cast<unsigned long>(destLength), declared);
    std::free(result);
    return -1;
  }
  *out = result;
  // declared is at most 256 MiB here, so it fits an int.
  return static_cast<int>(declared);
}

}  // namespace kite
