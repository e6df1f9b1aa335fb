/*
 * Reads TGA images from memory or from a file into a heap record whose status tells callers how
 * loading went. tgaLoadBuffer parses the header, refuses indexed, unknown and oversized images,
 * and checks that the data can hold the declared pixels before it allocates anything. It then
 * copies raw pixels or expands run-length packets, swaps blue and red into red-green-blue order,
 * and flips rows when the descriptor bit is set. The caller owns the record and releases it with
 * tgaDestroy.
 */
#include "foundation/TGAlib.h"

#include <cstdlib>
#include <cstring>

#include "foundation/FileUtils.h"
#include "foundation/Log.h"

namespace kite {

namespace {
constexpr unsigned long kHeaderSize = 18;

// 64-bit maths keeps width times height times bytes from overflowing, e.g. 8192 * 8192 * 4.
int64_t imageBytes(const sImageTGA* info) {
  return int64_t(info->width) * int64_t(info->height) * (info->pixelDepth / 8);
}
// False, with a log line, when the data after the header cannot hold the
// declared pixels: raw data needs all their bytes, run-length data at most
// 128 pixels per packet (one packet more may be cut short).
bool dataCanHold(const sImageTGA* info, unsigned long bufSize) {
  const int64_t available = int64_t(bufSize) - int64_t(kHeaderSize);
  const int64_t bytesPerPixel = info->pixelDepth / 8;
  const int64_t pixels = int64_t(info->width) * info->height;
  // A run-length packet takes at least 1 + bytesPerPixel bytes and yields at most 128 pixels.
  // Example: 40 bytes at 3 bytes per pixel allow 40 / 4 + 1 = 11 packets, or 1408 pixels.
  const int64_t most = info->type == 10 ? (available / (1 + bytesPerPixel) + 1) * 128 : available;
  const int64_t needed = info->type == 10 ? pixels : pixels * bytesPerPixel;
  if (needed <= most) return true;
  log("tgaLoadBuffer: %lld bytes of data cannot hold a %d x %d image of %d bits", static_cast<long long>(available),
      info->width, info->height, info->pixelDepth);
  return false;
}

// Swaps bytes 0 and 2 of each pixel, turning the file's blue-green-red order into red-green-blue;
// bytes after the third, such as alpha, stay put.
void swapRedBlue(unsigned char* p, int bytesPerPixel, int64_t pixels) {
  for (int64_t i = 0; i < pixels; ++i, p += bytesPerPixel) {
    const unsigned char t = p[0];
    p[0] = p[2];
    p[2] = t;
  }
}
}  // namespace

// Fields are read as soon as the buffer covers them, so a short buffer can still leave the type,
// or the type and size, filled in.
bool tgaLoadHeader(const unsigned char* buffer, unsigned long bufSize, sImageTGA* info) {
  if (bufSize < 3) {
    info->status = TGA_ERROR_MEMORY;
    return false;
  }
  info->type = buffer[2];
  if (bufSize < 17) {
    info->status = TGA_ERROR_MEMORY;
    return false;
  }
  // Little-endian 16-bit sides; values of 0x8000 and above become negative and are refused later
  // by exceedsImageLimits.
  info->width = static_cast<short>(buffer[12] | (buffer[13] << 8));
  info->height = static_cast<short>(buffer[14] | (buffer[15] << 8));
  info->pixelDepth = buffer[16];
  if (bufSize < kHeaderSize) {
    info->status = TGA_ERROR_MEMORY;
    return false;
  }
  // Bit 0x20 of the descriptor byte makes tgaLoadBuffer flip the rows.
  info->flipped = (buffer[17] & 0x20) ? 1 : 0;
  return true;
}

bool tgaLoadImageData(const unsigned char* buffer, unsigned long bufSize, sImageTGA* info) {
  const int bytesPerPixel = info->pixelDepth / 8;
  const int64_t total = imageBytes(info);
  if (int64_t(bufSize) - int64_t(kHeaderSize) < total) {
    log("tgaLoadImageData: %lu bytes given, %lld needed", bufSize,
        static_cast<long long>(total + kHeaderSize));
    return false;
  }
  std::memcpy(info->imageData, buffer + kHeaderSize, size_t(total));
  // One-byte grey pixels need no swap.
  if (bytesPerPixel >= 3) swapRedBlue(info->imageData, bytesPerPixel, total / bytesPerPixel);
  return true;
}

bool tgaLoadRLEImageData(const unsigned char* buffer, unsigned long bufSize, sImageTGA* info) {
  const int bytesPerPixel = info->pixelDepth / 8;
  const int64_t pixels = int64_t(info->width) * info->height;
  unsigned long pos = kHeaderSize;
  unsigned char value[32] = {};  // up to 255 bits per pixel
  int pending = 0;
  bool run = false;
  bool haveValue = false;
  unsigned char* out = info->imageData;
  for (int64_t i = 0; i < pixels; ++i) {
    if (pending == 0) {
      // Data that ends early stops decoding; pixels not reached keep the zeros calloc gave them,
      // and the function still returns true.
      if (pos >= bufSize) break;
      const unsigned char packet = buffer[pos++];
      run = (packet & 0x80) != 0;
      // High bit set means a run: one stored pixel repeated. Otherwise it is a raw packet of
      // stored pixels; either way the count is 1..128.
      pending = (packet & 0x7F) + 1;
      haveValue = false;
    }
    // A run reads its value once; a raw packet reads a new pixel for every output pixel.
    if (!run || !haveValue) {
      if (bufSize - pos < static_cast<unsigned long>(bytesPerPixel)) break;
      std::memcpy(value, buffer + pos, bytesPerPixel);
      pos += bytesPerPixel;
      if (bytesPerPixel >= 3) swapRedBlue(value, bytesPerPixel, 1);
      haveValue = true;
    }
    std::memcpy(out, value, bytesPerPixel);
    out += bytesPerPixel;
    --pending;
  }
  return true;
}

void tgaFlipImage(sImageTGA* info) {
  const size_t rowBytes = size_t(info->width) * (info->pixelDepth / 8);
  // At least one byte, so a zero-width image is not treated as a failed allocation.
  auto* row = static_cast<unsigned char*>(std::malloc(rowBytes ? rowBytes : 1));
  if (!row) {
    info->status = TGA_ERROR_MEMORY;
    return;
  }
  // Swaps row y with row height-1-y through a temporary row; with height 5, rows 0 and 1 swap with
  // 4 and 3, and row 2 stays.
  for (int y = 0; y < info->height / 2; ++y) {
    unsigned char* a = info->imageData + size_t(y) * rowBytes;
    unsigned char* b = info->imageData + size_t(info->height - 1 - y) * rowBytes;
    std::memcpy(row, a, rowBytes);
    std::memcpy(a, b, rowBytes);
    std::memcpy(b, row, rowBytes);
  }
  std::free(row);
  info->flipped = 0;
}

sImageTGA* tgaLoadBuffer(const unsigned char* buffer, long size) {
  if (!buffer) return nullptr;
  auto* info = new (std::nothrow) sImageTGA();
  if (!info) return nullptr;
  // A negative size becomes 0, which makes the header fail with TGA_ERROR_MEMORY.
  const unsigned long length = size > 0 ? static_cast<unsigned long>(size) : 0;

  // Each failed check sets a status and breaks out, and the partly filled record is still
  // returned.
  do {
    if (!tgaLoadHeader(buffer, length, info)) break;
    if (info->type == 1) {
      info->status = TGA_ERROR_INDEXED_COLOR;
      break;
    }
    if (info->type != 2 && info->type != 3 && info->type != 10) {
      info->status = TGA_ERROR_COMPRESSED_FILE;
      break;
    }
    if (exceedsImageLimits(info->width, info->height)) {
      log("tgaLoadBuffer: refusing a %d x %d image", info->width, info->height);
      info->status = TGA_ERROR_MEMORY;
      break;
    }
    // Checked before allocating, so a tiny buffer cannot request a large allocation.
    if (!dataCanHold(info, length)) {
      info->status = TGA_ERROR_READING_FILE;
      break;
    }
    const int64_t total = imageBytes(info);
    info->imageData = static_cast<unsigned char*>(std::calloc(total > 0 ? size_t(total) : 1, 1));
    if (!info->imageData) {
      info->status = TGA_ERROR_MEMORY;
      break;
    }
    if (info->type == 10) {
      // Its result is not checked; short run-length data leaves zero pixels and still ends with
      // TGA_OK.
      tgaLoadRLEImageData(buffer, length, info);
    } else if (!tgaLoadImageData(buffer, length, info)) {
      info->status = TGA_ERROR_READING_FILE;
      break;
    }
    info->status = TGA_OK;
    if (info->flipped) tgaFlipImage(info);
  } while (false);

  return info;
}

sImageTGA* tgaLoad(const char* filename) {
  FileUtils* files = FileUtils::getInstance();
  if (!filename || !files) return nullptr;
  Data data = files->getDataFromFile(filename);
  if (data.isNull()) return nullptr;
  return tgaLoadBuffer(data.getBytes(), static_cast<long>(data.getSize()));
}

void tgaDestroy(sImageTGA* info) {
  if (!info) return;
  // imageData comes from calloc and the record from new, hence free and delete.
  std::free(info->imageData);
  delete info;
}

}  // namespace kite
