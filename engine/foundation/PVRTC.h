// Software decoder for PVRTC version 1 (2 and 4 bits per pixel).
#pragma once

#include <cstddef>
#include <cstdint>

namespace kite {

// Bytes of compressed data a width x height image takes (at least 2 x 2 blocks).
size_t PVRTCompressedSize(int width, int height, bool do2bitMode);

// Decodes to width x height RGBA8888 pixels, rows top to bottom. Returns the
// number of compressed bytes read, or 0 (output untouched) when
// `compressedLength` is shorter than PVRTCompressedSize.
size_t PVRTDecompressPVRTC(const void* compressedData, size_t compressedLength, int width,
                           int height, uint8_t* output, bool do2bitMode);

}  // namespace kite
