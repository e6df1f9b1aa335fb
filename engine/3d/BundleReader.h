// A cursor over the bytes of a binary model file held in memory. read and
// readString keep their lenient contract; the checked forms (readExact,
// readCheckedString, readCount) are what the section readers use, since every
// count in a model file is outside input.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Ref.h"

namespace kite {

class BundleReader : public Ref {
 public:
  BundleReader() = default;
  ~BundleReader() override = default;

  // Points the reader at bytes it does not own; position 0.
  void init(char* buffer, long length);

  // Copies up to size × count bytes. Returns count when all came, else the
  // whole elements copied plus one for a trailing partial element.
  long read(void* ptr, long size, long count);
  // Origin 0 start, 1 current, 2 end; false without a buffer.
  bool seek(long offset, int origin);
  // A uint32 byte count and that many bytes; empty when short (the position
  // then stays just past the count).
  std::string readString();
  bool readMatrix(float* m);

  long tell() const { return static_cast<long>(_position); }
  long length() const { return static_cast<long>(_length); }
  // Bytes from the position to the end; 0 past it (or before the start,
  // which no read ever touches).
  int64_t remaining() const {
    return _buffer && _position >= 0 && _position < _length ? _length - _position : 0;
  }

  // All size × count bytes or nothing: false, and nothing read, when fewer remain.
  bool readExact(void* ptr, size_t size, size_t count);
  template <typename T>
  bool read(T* value) {
    return readExact(value, sizeof(T), 1);
  }
  // A string whose count runs past the end fails.
  bool readCheckedString(std::string* out);
  // A uint32 count whose elements of `elementSize` bytes fit in what remains.
  bool readCount(uint32_t* count, size_t elementSize);
  // `count` elements into a vector sized first (fails before allocating when
  // the bytes are not there).
  template <typename T>
  bool readArray(std::vector<T>* out, uint32_t count) {
    if (uint64_t(count) * sizeof(T) > uint64_t(remaining())) return false;
    out->resize(count);
    return count == 0 || readExact(out->data(), sizeof(T), count);
  }

 private:
  int64_t _position = 0;
  int64_t _length = 0;
  char* _buffer = nullptr;
};

}  // namespace kite
