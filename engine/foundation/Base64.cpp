/*
 * Decodes standard Base64 text. _base64Decode packs each run of four alphabet characters into 24
 * bits and emits three bytes, stops at the first '=', and turns two or three leftover characters
 * into one or two bytes. base64Decode sizes a malloc'd buffer, runs the decoder into it and frees
 * the buffer on error.
 */
#include "foundation/Base64.h"

#include <cstdio>
#include <cstdlib>

#include "foundation/Log.h"

namespace kite {

namespace {

// Value of a Base64 character, or -1 outside the alphabet.
int sextet(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

int _base64Decode(const unsigned char* in, unsigned int length, unsigned char* out,
                  unsigned int* outLength) {
  unsigned int written = 0;
  unsigned int bits = 0;
  int pending = 0;
  bool padded = false;

  for (unsigned int i = 0; i < length; ++i) {
    const unsigned char c = in[i];
    // Whatever follows the first '=' is ignored.
    if (c == '=') {
      padded = true;
      break;
    }
    const int v = sextet(c);
    if (v < 0) continue;
    bits = (bits << 6) | static_cast<unsigned int>(v);
    if (++pending == 4) {
      out[written++] = static_cast<unsigned char>(bits >> 16);
      out[written++] = static_cast<unsigned char>(bits >> 8);
      out[written++] = static_cast<unsigned char>(bits);
      bits = 0;
      pending = 0;
    }
  }

  if (padded) {
    // Example with pending 3: sextets 19, 22 and 4 make bits 79236; bits >> 10 gives 77 and the
    // low byte of bits >> 2 gives 97, dropping the two padding bits. One leftover sextet holds
    // only 6 bits, too few for a byte.
    switch (pending) {
      case 1:
        std::fprintf(stderr, "base64Decode: encoding incomplete: at least 2 bits missing");
        *outLength = written;
        return 1;
      case 2:
        out[written++] = static_cast<unsigned char>(bits >> 4);
        break;
      case 3:
        out[written++] = static_cast<unsigned char>(bits >> 10);
        out[written++] = static_cast<unsigned char>(bits >> 2);
        break;
      default:
        break;
    }
  }
  *outLength = written;
  return 0;
}

int base64Decode(const unsigned char* in, unsigned int length, unsigned char** out) {
  *out = nullptr;
  if (!in) return 0;
  // Example: 8 characters get 7 bytes, one more than the 6 they can decode to. An empty, non-null
  // input still gets a 1-byte buffer and returns 0 with *out set, so check *out, not the result,
  // to know whether to free.
  const size_t capacity = static_cast<size_t>(length * 3.0 / 4.0) + 1;
  auto* buffer = static_cast<unsigned char*>(std::malloc(capacity));
  if (!buffer) {
    log("base64Decode: out of memory for %zu bytes", capacity);
    return 0;
  }
  unsigned int outLength = 0;
  if (_base64Decode(in, length, buffer, &outLength) != 0) {
    log("Base64Utils: error decoding");
    std::free(buffer);
    return 0;
  }
  *out = buffer;
  return static_cast<int>(outLength);
}

}  // namespace kite
