// Decipherment of enciphered script files (XXTEA, whole buffer as one block).
#pragma once

#include <cstdint>

// Returns a malloc'd buffer of the plain bytes plus a terminating zero (the
// caller frees it) and stores their count in plainLength; null with
// plainLength 0 when the data is not a valid enciphered array for the key.
// The key is used as 16 bytes: zero-padded when shorter, cut when longer.
unsigned char* xxtea_decrypt(const unsigned char* data, uint32_t dataLength,
                             const unsigned char* key, uint32_t keyLength, uint32_t* plainLength);

