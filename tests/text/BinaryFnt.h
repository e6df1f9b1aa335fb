// A writer of binary ".fnt" control files for the font tests.
#pragma once

#include <cstdint>
#include <string>

namespace kite::test {

// Little-endian block writer for binary control files.
struct BinaryFnt {
  // Starts with the 4-byte file tag; blocks are appended after it.
  std::string bytes = std::string("BMF\x03", 4);
  // One type byte, the data's size as a little-endian 32-bit value, then the data.
  void block(unsigned char type, const std::string& data) {
    bytes += static_cast<char>(type);
    u32(bytes, static_cast<uint32_t>(data.size()));
    bytes += data;
  }
  static void u16(std::string& s, uint16_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>(v >> 8);
  }
  static void u32(std::string& s, uint32_t v) {
    u16(s, static_cast<uint16_t>(v & 0xFFFF));
    u16(s, static_cast<uint16_t>(v >> 16));
  }
  // 20 bytes: a 4-byte id, seven 16-bit fields, then page and channel as zero bytes. Signed
  // offsets go out as two's complement, so -1 becomes FF FF.
  static std::string charRecord(uint32_t id, uint16_t x, uint16_t y, uint16_t w, uint16_t h, int16_t xo, int16_t yo,
                                int16_t adv) {
    std::string r;
    u32(r, id);
    for (uint16_t v : {x, y, w, h, static_cast<uint16_t>(xo), static_cast<uint16_t>(yo), static_cast<uint16_t>(adv)})
      u16(r, v);
    r += std::string(2, '\0');  // page, channel
    return r;
  }
  // 10 bytes: two 32-bit ids, then the signed 16-bit amount.
  static std::string kerningRecord(uint32_t first, uint32_t second, int16_t amount) {
    std::string r;
    u32(r, first);
    u32(r, second);
    u16(r, static_cast<uint16_t>(amount));
    return r;
  }
};

}  // namespace kite::test
