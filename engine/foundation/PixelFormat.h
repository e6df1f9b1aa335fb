// Texture pixel formats and their properties. Textures alias these as
// Texture2D::PixelFormat and Texture2D::PixelFormatInfo; images carry one as
// their render format.
#pragma once

#include <cstdint>
#include <unordered_map>

namespace kite {

enum class PixelFormat : int32_t {
  NONE = -1,
  AUTO = 0,
  BGRA8888 = 1,
  RGBA8888 = 2,
  RGB888 = 3,
  RGB565 = 4,
  A8 = 5,
  I8 = 6,
  AI88 = 7,
  RGBA4444 = 8,
  RGB5A1 = 9,
  PVRTC4 = 10,
  PVRTC4A = 11,
  PVRTC2 = 12,
  PVRTC2A = 13,
  ETC = 14,
  S3TC_DXT1 = 15,
  S3TC_DXT3 = 16,
  S3TC_DXT5 = 17,
  ATC_RGB = 18,
  ATC_EXPLICIT_ALPHA = 19,
  ATC_INTERPOLATED_ALPHA = 20,
  DEFAULT = AUTO,
};

struct PixelFormatInfo {
  uint32_t internalFormat;  // GL values
  uint32_t format;
  uint32_t type;
  int bpp;
  bool compressed;
  bool alpha;
};

struct PixelFormatHash {
  size_t operator()(PixelFormat f) const { return static_cast<size_t>(static_cast<int32_t>(f)); }
};

using PixelFormatInfoMap = std::unordered_map<PixelFormat, PixelFormatInfo, PixelFormatHash>;

// The formats textures can be made of (built once, never changed). It has no
// entry for ETC, S3TC or ATC: those are decoded in software.
const PixelFormatInfoMap& pixelFormatInfoMap();

}  // namespace kite
