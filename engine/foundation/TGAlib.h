// TGA reading: uncompressed and run-length true-colour and grey images.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/RenderEnvironment.h"

namespace kite {

enum {
  TGA_OK = 0,
  TGA_ERROR_FILE_OPEN = 1,
  TGA_ERROR_READING_FILE = 2,
  TGA_ERROR_INDEXED_COLOR = 3,
  TGA_ERROR_MEMORY = 4,
  TGA_ERROR_COMPRESSED_FILE = 5,
};

// The largest image (in pixels) any image decoder accepts.
constexpr int64_t KT_MAX_IMAGE_PIXELS = 8192LL * 8192LL;

// True when a width x height image is empty, negative or above the cap.
inline bool exceedsImagePixelCap(int64_t width, int64_t height) {
  return width <= 0 || height <= 0 || width > KT_MAX_IMAGE_PIXELS || height > KT_MAX_IMAGE_PIXELS ||
         width * height > KT_MAX_IMAGE_PIXELS;
}

// What the decoders of image files refuse: the cap, and sides beyond the
// GL's largest texture once that is known.
inline bool exceedsImageLimits(int64_t width, int64_t height) {
  const int64_t side = textureCapabilities().maxTextureSize;
  return exceedsImagePixelCap(width, height) || (side > 0 && (width > side || height > side));
}

struct sImageTGA {
  int status = TGA_OK;
  unsigned char type = 0;
  unsigned char pixelDepth = 0;
  short width = 0;
  short height = 0;
  unsigned char* imageData = nullptr;  // malloc'd
  int flipped = 0;
};

// A new record for any non-null input (check its status); null for null bytes.
sImageTGA* tgaLoadBuffer(const unsigned char* buffer, long size);
// Reads the whole file through FileUtils; null when nothing was read.
sImageTGA* tgaLoad(const char* filename);
void tgaDestroy(sImageTGA* info);

bool tgaLoadHeader(const unsigned char* buffer, unsigned long bufSize, sImageTGA* info);
bool tgaLoadImageData(const unsigned char* buffer, unsigned long bufSize, sImageTGA* info);
bool tgaLoadRLEImageData(const unsigned char* buffer, unsigned long bufSize, sImageTGA* info);
void tgaFlipImage(sImageTGA* info);

}  // namespace kite
