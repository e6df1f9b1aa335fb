// Software decoders for S3TC (DXT1/3/5) and ATITC blocks into RGBA8888.
// Both refuse (false, output untouched) when `encodedLength` holds fewer bytes
// than the whole blocks of a width x height image need.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kite {

enum class S3TCDecodeFlag { DXT1 = 1, DXT3 = 3, DXT5 = 5 };
enum class ATITCDecodeFlag { ATC_RGB = 1, ATC_EXPLICIT_ALPHA = 3, ATC_INTERPOLATED_ALPHA = 5 };

// Output holds width x height 32-bit pixels (bytes R, G, B, A). Only whole
// 4x4 blocks are written; an image lower than 4 rows is left untouched.
bool s3tc_decode(const uint8_t* encoded, size_t encodedLength, uint8_t* output, int width,
                 int height, S3TCDecodeFlag flag);
bool atitc_decode(const uint8_t* encoded, size_t encodedLength, uint8_t* output, int width,
                  int height, ATITCDecodeFlag flag);

// Bytes of whole blocks a width x height image takes (blockBytes per 4x4 block).
size_t wholeBlockBytes(int width, int height, int blockBytes);

}  // namespace kite
