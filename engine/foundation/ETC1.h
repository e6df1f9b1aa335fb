// ETC1 block decoding and the PKM container header.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kite {

constexpr size_t ETC_PKM_HEADER_SIZE = 16;
constexpr size_t ETC1_ENCODED_BLOCK_SIZE = 8;

// One 8-byte block to 4x4 RGB pixels (48 bytes, rows top to bottom).
void etc1_decode_block(const uint8_t* in, uint8_t* out);

// Bytes of blocks a width x height image takes (sides rounded up to 4).
size_t etc1_get_encoded_data_size(uint32_t width, uint32_t height);

// Decodes an image of ETC1 blocks. pixelSize 3 writes RGB, 2 writes RGB565
// (little-endian). Returns 0, or -1 for another pixel size or when
// `inLength` holds fewer bytes than the image's blocks.
int etc1_decode_image(const uint8_t* in, size_t inLength, uint8_t* out, uint32_t width,
                      uint32_t height, uint32_t pixelSize, uint32_t stride);

// Nonzero for a valid 16-byte PKM header.
int etc1_pkm_is_valid(const uint8_t* header);
uint32_t etc1_pkm_get_width(const uint8_t* header);
uint32_t etc1_pkm_get_height(const uint8_t* header);

}  // namespace kite
