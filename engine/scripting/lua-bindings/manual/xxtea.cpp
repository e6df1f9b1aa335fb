/*
 * Deciphers an XXTEA buffer. The bytes are packed into little-endian 32-bit words and the key into
 * four words. The rounds are undone in place, and the last word is then read as the count of plain
 * bytes.
 */
#include "scripting/lua-bindings/manual/xxtea.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr uint32_t DELTA = 0x9E3779B9u;

// The last word is zero-filled when length is not a multiple of 4: bytes 01 02 03 04 05 give words
// 0x04030201 and 0x00000005.
std::vector<uint32_t> toWords(const unsigned char* bytes, uint32_t length, uint32_t words) {
  std::vector<uint32_t> v(words, 0);
  for (uint32_t i = 0; i < length; ++i) v[i >> 2] |= uint32_t(bytes[i]) << ((i & 3) * 8);
  return v;
}

void keyWords(const unsigned char* key, uint32_t keyLength, uint32_t k[4]) {
  unsigned char padded[16] = {};
  if (key) std::memcpy(padded, key, keyLength < 16 ? keyLength : 16);
  for (int i = 0; i < 4; ++i)
    k[i] = uint32_t(padded[4 * i]) | uint32_t(padded[4 * i + 1]) << 8 |
           uint32_t(padded[4 * i + 2]) << 16 | uint32_t(padded[4 * i + 3]) << 24;
}

inline uint32_t mx(uint32_t sum, uint32_t y, uint32_t z, uint32_t p, uint32_t e, const uint32_t k[4]) {
  return (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((sum ^ y) + (k[(p & 3) ^ e] ^ z));
}

void decipher(std::vector<uint32_t>& v, const uint32_t k[4]) {
  const uint32_t n = uint32_t(v.size());
  if (n < 2) return;
  // The cycle count shrinks as the block grows: n = 2 gives 32 cycles and n = 52 gives 7. sum
  // starts where enciphering ended, wrapping modulo 2^32, and steps down to exactly 0.
  uint32_t rounds = 6 + 52 / n, sum = rounds * DELTA, y = v[0], z;
  while (sum != 0) {
    const uint32_t e = (sum >> 2) & 3;
    uint32_t p;
    for (p = n - 1; p > 0; --p) {
      z = v[p - 1];
      y = v[p] -= mx(sum, y, z, p, e, k);
    }
    z = v[n - 1];
    y = v[0] -= mx(sum, y, z, p, e, k);
    sum -= DELTA;
  }
}

}  // namespace

unsigned char* xxtea_decrypt(const unsigned char* data, uint32_t dataLength,
                             const unsigned char* key, uint32_t keyLength, uint32_t* plainLength) {
  if (plainLength) *plainLength = 0;
  if (!data || dataLength == 0 || !plainLength) return nullptr;
  const uint32_t n = (dataLength + 3) / 4;
  std::vector<uint32_t> v = toWords(data, dataLength, n);
  uint32_t k[4];
  keyWords(key, keyLength, k);
  decipher(v, k);
  // The plain bytes fill words 0 to n-2 and the last word carries their count. For n = 3, only
  // lengths 5 to 8 pass the check below.
  const uint32_t length = v[n - 1];
  // Only 0 to 3 bytes of padding are valid; a single word never is.
  if (n < 2 || uint64_t(length) + 7 < 4ull * n || uint64_t(length) > 4ull * n - 4) return nullptr;
  // One extra byte holds the terminating zero.
  auto* out = static_cast<unsigned char*>(std::malloc(length + 1));
  if (!out) return nullptr;
  for (uint32_t i = 0; i < length; ++i) out[i] = static_cast<unsigned char>(v[i >> 2] >> ((i & 3) * 8));
  out[length] = 0;
  *plainLength = length;
  return out;
}
