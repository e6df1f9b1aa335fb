/*
 * Moves a signed 64-bit cursor over a byte buffer owned by the caller, copying values, counts and
 * strings out of it. The lenient read and readString stop at the end and report short reads
 * through their return values. readExact, readCount and readCheckedString either take everything
 * asked for or return false and leave the cursor where it was. Every checked form measures against
 * remaining(), which is 0 with no buffer or with the cursor outside [0, length).
 */
#include "3d/BundleReader.h"

#include <cstring>

namespace kite {

void BundleReader::init(char* buffer, long length) {
  _buffer = buffer;
  _length = length < 0 ? 0 : length;
  _position = 0;
}

long BundleReader::read(void* ptr, long size, long count) {
  if (!_buffer || _position < 0 || _position >= _length || size <= 0 || count <= 0) return 0;
  const int64_t left = _length - _position;
  const int64_t wanted = int64_t(size) * int64_t(count);
  if (wanted <= left) {
    memcpy(ptr, _buffer + _position, size_t(wanted));
    _position += wanted;
    return count;
  }
  memcpy(ptr, _buffer + _position, size_t(left));
  _position = _length;
  // Counts a trailing partial element as one: with size 4, count 3 and 6 bytes left, all 6 bytes
  // are copied and 1 + 1 = 2 is returned.
  return long(left / size + (left % size ? 1 : 0));
}

bool BundleReader::seek(long offset, int origin) {
  if (!_buffer) return false;
  switch (origin) {
    // Any offset is accepted, even one that puts the cursor before the start or past the end;
    // every read then gets nothing, because read and remaining() both treat such a position as
    // empty.
    case 0: _position = offset; break;
    case 1: _position += offset; break;
    case 2: _position = _length + offset; break;
    default: return false;
  }
  return true;
}

std::string BundleReader::readString() {
  uint32_t count = 0;
  if (read(&count, 4, 1) != 1) return std::string();
  if (count == 0 || int64_t(count) > remaining()) return std::string();
  std::string text(count, '\0');
  if (read(&text[0], 1, count) != long(count)) return std::string();
  return text;
}

bool BundleReader::readMatrix(float* m) { return read(m, 4, 16) == 16; }

bool BundleReader::readExact(void* ptr, size_t size, size_t count) {
  const uint64_t wanted = uint64_t(size) * uint64_t(count);
  if (wanted > uint64_t(remaining())) return false;
  if (wanted) memcpy(ptr, _buffer + _position, size_t(wanted));
  _position += int64_t(wanted);
  return true;
}

bool BundleReader::readCheckedString(std::string* out) {
  uint32_t count = 0;
  if (!readCount(&count, 1)) return false;
  // readCount has already proved that count bytes (element size 1) remain, so the assign stays
  // inside the buffer.
  out->assign(_buffer + _position, count);
  _position += count;
  return true;
}

bool BundleReader::readCount(uint32_t* count, size_t elementSize) {
  uint32_t value = 0;
  if (!read(&value)) return false;
  if (uint64_t(value) * elementSize > uint64_t(remaining())) return false;
  *count = value;
  return true;
}

}  // namespace kite
