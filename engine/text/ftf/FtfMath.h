// Wrapping arithmetic for values a font file controls (no signed overflow).
#pragma once

#include <cstdint>

namespace kite {
namespace ftf {

inline int64_t wrapMul(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b));
}
inline int64_t wrapAdd(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}
inline int64_t wrapSub(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b));
}
// A fixed-point product (64 = 1.0), shifted right arithmetically.
inline int64_t mul6(int64_t a, int64_t b) { return wrapMul(a, b) >> 6; }

}  // namespace ftf
}  // namespace kite
