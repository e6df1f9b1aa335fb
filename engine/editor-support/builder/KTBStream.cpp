/*
 * Reads a builder document's bytes as single bits, whole bytes, tagged floats, length-prefixed
 * strings and variable-length number codes. Bits are taken least significant first within each
 * byte. A number code is a run of n zero bits, a one bit, then n value bits, after which reading
 * resumes at the next byte boundary. The first failure is recorded with its byte offset: short
 * data, an over-long code, an out-of-range number or a bad count from a caller. Every later read
 * then gives zero or empty without moving the position.
 */
#include "editor-support/builder/KTBStream.h"

#include <array>
#include <climits>
#include <cstring>

namespace kitebuilder {

namespace {

// Each byte with its bits in reverse order.
constexpr std::array<uint8_t, 256> makeReversedBytes() {
  std::array<uint8_t, 256> table{};
  for (int i = 0; i < 256; ++i) {
    int r = 0;
    for (int b = 0; b < 8; ++b)
      if (i & (1 << b)) r |= 1 << (7 - b);
    table[size_t(i)] = uint8_t(r);
  }
  return table;
}
// Built at compile time. readCode uses it to turn k bits gathered in read order into
// most-significant-first order.
constexpr std::array<uint8_t, 256> kReversedBytes = makeReversedBytes();

// Eight bytes as one word with the first bit read as its most significant bit.
inline uint64_t bitsInReadOrder(const unsigned char* b) {
  uint64_t x = uint64_t(b[0]) | uint64_t(b[1]) << 8 | uint64_t(b[2]) << 16 | uint64_t(b[3]) << 24 |
               uint64_t(b[4]) << 32 | uint64_t(b[5]) << 40 | uint64_t(b[6]) << 48 | uint64_t(b[7]) << 56;
  // The three swap steps reverse the bits inside each byte, and the byte swap then reverses the
  // byte order, so bit 0 of b[0], the first bit read, ends up as bit 63.
  x = ((x >> 1) & 0x5555555555555555ull) | ((x & 0x5555555555555555ull) << 1);
  x = ((x >> 2) & 0x3333333333333333ull) | ((x & 0x3333333333333333ull) << 2);
  x = ((x >> 4) & 0x0F0F0F0F0F0F0F0Full) | ((x & 0x0F0F0F0F0F0F0F0Full) << 4);
  return __builtin_bswap64(x);
}

}  // namespace

void KTBStream::reset(const unsigned char* bytes, size_t size) {
  _bytes = bytes;
  _size = bytes ? size : 0;
  _bytePos = 0;
  _bitPos = 0;
  _failed = false;
  _failReason.clear();
  _failOffset = 0;
  // Positions are ints: a larger buffer is refused as a whole.
  if (_size > size_t(INT_MAX)) fail("document too large");
}

void KTBStream::clear() {
  _bytes = nullptr;
  _size = 0;
  // Negative positions make ensure and readCode fail every read until reset.
  _bytePos = -1;
  _bitPos = -1;
  _failed = false;
  _failReason.clear();
  _failOffset = 0;
}

void KTBStream::fail(const char* reason) {
  // Only the first failure is kept, so the reason and offset point at the original fault.
  if (_failed) return;
  _failed = true;
  _failReason = reason ? reason : "";
  _failOffset = _bytePos < 0 ? 0 : size_t(_bytePos);
}

bool KTBStream::ensure(size_t count) {
  if (_failed) return false;
  if (_bytePos < 0 || count > bytesLeft()) {
    fail("read past the end of the data");
    return false;
  }
  return true;
}

bool KTBStream::checkCount(int64_t count, const char* what) {
  if (_failed) return false;
  if (count < 0 || uint64_t(count) > bytesLeft()) {
    fail(what);
    return false;
  }
  return true;
}

bool KTBStream::getBit() {
  if (!ensure(1)) return false;
  bool bit = (_bytes[_bytePos] >> _bitPos) & 1;
  if (++_bitPos == 8) {
    _bitPos = 0;
    ++_bytePos;
  }
  return bit;
}

uint32_t KTBStream::readCode() {
  if (_failed || _bytePos < 0) {
    ensure(1);
    return 0;
  }
  size_t pos = size_t(_bytePos);
  int bit = _bitPos;
  // Codes that fit in the next eight bytes (up to 28 zeros) in one step.
  if (pos + 8 <= _size) {
    // Shifting by the bit position drops bits already consumed. Example: at bit 3 with next bits
    // 0,0,1,0,1, n is 2, the value is 0b101 = 5, used is 8 and the position moves one byte.
    uint64_t word = bitsInReadOrder(_bytes + pos) << bit;
    if (word) {
      int n = __builtin_clzll(word);
      // 28 zeros need 57 bits, which still fit in 64 with up to 7 consumed bits; longer runs or a
      // zero word fall through to the byte-wise path.
      if (n <= 28) {
        int used = bit + 2 * n + 1;
        uint32_t value = uint32_t(word >> (63 - 2 * n));
        _bytePos = int(pos + size_t((used + 7) / 8));
        _bitPos = 0;
        return value;
      }
    }
  }
  int zeros = 0;
  // The run of zero bits, a byte at a time.
  for (;;) {
    if (pos >= _size) {
      fail("read past the end of the data");
      return 0;
    }
    unsigned rest = unsigned(_bytes[pos]) >> bit;
    if (rest) {
      // The trailing zeros of the shifted byte are the zero bits read before the terminating one
      // bit.
      int z = __builtin_ctz(rest);
      zeros += z;
      bit += z + 1;
      if (bit == 8) {
        bit = 0;
        ++pos;
      }
      break;
    }
    zeros += 8 - bit;
    bit = 0;
    ++pos;
    // Also checked inside the loop, so a long run of zero bytes is not scanned to its end.
    if (zeros > kMaxCodeZeros) break;
  }
  if (zeros > kMaxCodeZeros) {
    fail("malformed number code");
    return 0;
  }
  // The value bits, most significant first, as many as a byte holds at a time.
  uint32_t value = 1;
  int n = zeros;
  while (n > 0) {
    if (pos >= _size) {
      fail("read past the end of the data");
      return 0;
    }
    // k is the number of value bits still needed, capped by the bits left in this byte. Reversing
    // the chunk and shifting right by 8 - k puts the first-read bit highest. Example: bits read
    // 1,0,0 form chunk 0b001, which reverses to 0b10000000 and shifts to 0b100.
    int k = n < 8 - bit ? n : 8 - bit;
    unsigned chunk = (unsigned(_bytes[pos]) >> bit) & ((1u << k) - 1);
    value = (value << k) | (unsigned(kReversedBytes[chunk]) >> (8 - k));
    n -= k;
    bit += k;
    if (bit == 8) {
      bit = 0;
      ++pos;
    }
  }
  // A partly used byte is skipped, so the next read starts byte-aligned.
  if (bit) ++pos;
  _bytePos = int(pos);
  _bitPos = 0;
  return value;
}

int KTBStream::readInt(bool isSigned) {
  uint32_t v = readCode();
  // readCode gives 0 only on failure, because valid codes are at least 1.
  if (v == 0) return 0;
  // Zigzag order: codes 1, 2, 3, 4, 5 give 0, -1, 1, -2, 2.
  if (isSigned) return (v & 1) ? int((v - 1) / 2) : -int(v / 2);
  if (v - 1 > uint32_t(INT_MAX)) {
    fail("number out of range");
    return 0;
  }
  return int(v - 1);
}

unsigned char KTBStream::readByte() {
  if (!ensure(1)) return 0;
  return _bytes[_bytePos++];
}

const unsigned char* KTBStream::readBytes(size_t count) {
  if (!ensure(count)) return nullptr;
  const unsigned char* at = _bytes + _bytePos;
  _bytePos += int(count);
  return at;
}

float KTBStream::readFloat() {
  // Tags 0 to 3 are constants, tag 4 is followed by a signed number code, and any other tag is
  // followed by four bytes.
  switch (readByte()) {
    case 0:
      return 0.0f;
    case 1:
      return 1.0f;
    case 2:
      return -1.0f;
    case 3:
      return 0.5f;
    case 4:
      return float(readInt(true));
    default: {
      // The tag byte 0 of a failed read lands in case 0 above.
      const unsigned char* b = readBytes(4);
      if (!b) return 0.0f;
      // The four bytes are little-endian; memcpy reinterprets them as the float's bits.
      uint32_t bits = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
      float value;
      std::memcpy(&value, &bits, sizeof value);
      return value;
    }
  }
}

std::string KTBStream::readUTF8() {
  const unsigned char* head = readBytes(2);
  if (!head) return std::string();
  // The length is two bytes, big-endian, so a string is at most 65535 bytes; the text is cut at
  // its first zero byte.
  size_t length = size_t(head[0]) << 8 | head[1];
  const unsigned char* text = readBytes(length);
  if (!text) return std::string();
  const void* zero = std::memchr(text, 0, length);
  size_t used = zero ? size_t(static_cast<const unsigned char*>(zero) - text) : length;
  return std::string(reinterpret_cast<const char*>(text), used);
}

}  // namespace kitebuilder
