/*
 * Owns a malloc'd byte buffer and its 64-bit size. Copying duplicates the buffer, moving transfers
 * it and leaves the source empty, and takeBuffer hands it to the caller.
 */
#include "foundation/Data.h"

#include <cstring>

namespace kite {

const Data Data::Null;

// The members start null, so the clear inside copy frees nothing here.
Data::Data(const Data& other) { copy(other._bytes, other._size); }

Data::Data(Data&& other) noexcept { move(other); }

Data::~Data() { clear(); }

Data& Data::operator=(const Data& other) {
  // Without this check, copy would free the buffer before reading from it.
  if (this != &other) copy(other._bytes, other._size);
  return *this;
}

Data& Data::operator=(Data&& other) noexcept {
  if (this != &other) {
    // The buffer held so far is freed before the other's is adopted.
    clear();
    move(other);
  }
  return *this;
}

void Data::move(Data& other) {
  _bytes = other._bytes;
  _size = other._size;
  other._bytes = nullptr;
  other._size = 0;
}

void Data::copy(const unsigned char* bytes, int64_t size) {
  clear();
  // A null pointer, a size of 0 or less, or a failed malloc leaves the object empty with size 0.
  if (!bytes || size <= 0) return;
  _bytes = static_cast<unsigned char*>(malloc(static_cast<size_t>(size)));
  if (!_bytes) return;
  _size = size;
  memcpy(_bytes, bytes, static_cast<size_t>(size));
}

void Data::fastSet(unsigned char* bytes, int64_t size) {
  _bytes = bytes;
  _size = size;
}

void Data::clear() {
  free(_bytes);
  _bytes = nullptr;
  _size = 0;
}

unsigned char* Data::takeBuffer(int64_t* size) {
  unsigned char* buffer = _bytes;
  if (size) *size = _size;
  _bytes = nullptr;
  _size = 0;
  return buffer;
}

}  // namespace kite
