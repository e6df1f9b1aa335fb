// Base64 decoding (standard alphabet, "=" pads and ends the text).
#pragma once

namespace kite {

// Decodes `length` characters of `in` into a new malloc'd buffer at *out and
// returns its length. Characters outside the alphabet are skipped. On a
// malformed ending *out is null and the result 0.
int base64Decode(const unsigned char* in, unsigned int length, unsigned char** out);

// Core decoder: writes at most length * 3 / 4 bytes to `out`, stores how many
// were written in *outLength and returns the number of errors (0 or 1).
int _base64Decode(const unsigned char* in, unsigned int length, unsigned char* out,
                  unsigned int* outLength);

}  // namespace kite
