/*
 * Builds the fixed table of GL internal format, format, type, bits per pixel, compressed flag and
 * alpha flag for each uncompressed and PVRTC pixel format.
 */
#include "foundation/PixelFormat.h"

namespace kite {

namespace {
// GL enumerants (GLES2 and the BGRA and PVRTC extensions).
constexpr uint32_t kRGBA = 0x1908, kRGB = 0x1907, kAlpha = 0x1906, kLuminance = 0x1909,
                   kLuminanceAlpha = 0x190A, kBGRA = 0x80E1;
constexpr uint32_t kUnsignedByte = 0x1401, kShort4444 = 0x8033, kShort5551 = 0x8034,
                   kShort565 = 0x8363;
constexpr uint32_t kPVRTC4RGB = 0x8C00, kPVRTC2RGB = 0x8C01, kPVRTC4RGBA = 0x8C02,
                   kPVRTC2RGBA = 0x8C03;
// Fills the format and type fields of the PVRTC entries, which carry only an internal format.
constexpr uint32_t kNoValue = 0xFFFFFFFFu;
}  // namespace

const PixelFormatInfoMap& pixelFormatInfoMap() {
  // A function-local static is built once, on the first call, and C++ makes that initialisation
  // thread-safe. Every call returns the same map. For the PVRTC entries bpp is 2 or 4 bits per
  // pixel; uncompressed entries repeat their internal format as the format.
  static const PixelFormatInfoMap map = {
      {PixelFormat::BGRA8888, {kBGRA, kBGRA, kUnsignedByte, 32, false, true}},
      {PixelFormat::RGBA8888, {kRGBA, kRGBA, kUnsignedByte, 32, false, true}},
      {PixelFormat::RGBA4444, {kRGBA, kRGBA, kShort4444, 16, false, true}},
      {PixelFormat::RGB5A1, {kRGBA, kRGBA, kShort5551, 16, false, true}},
      {PixelFormat::RGB565, {kRGB, kRGB, kShort565, 16, false, false}},
      {PixelFormat::RGB888, {kRGB, kRGB, kUnsignedByte, 24, false, false}},
      {PixelFormat::A8, {kAlpha, kAlpha, kUnsignedByte, 8, false, false}},
      {PixelFormat::I8, {kLuminance, kLuminance, kUnsignedByte, 8, false, false}},
      {PixelFormat::AI88, {kLuminanceAlpha, kLuminanceAlpha, kUnsignedByte, 16, false, true}},
      {PixelFormat::PVRTC2, {kPVRTC2RGB, kNoValue, kNoValue, 2, true, false}},
      {PixelFormat::PVRTC2A, {kPVRTC2RGBA, kNoValue, kNoValue, 2, true, true}},
      {PixelFormat::PVRTC4, {kPVRTC4RGB, kNoValue, kNoValue, 4, true, false}},
      {PixelFormat::PVRTC4A, {kPVRTC4RGBA, kNoValue, kNoValue, 4, true, true}},
  };
  return map;
}

}  // namespace kite
