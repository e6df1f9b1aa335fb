// An owned byte buffer (C allocator) and its size; whole-file reads return it.
#pragma once

#include <cstdint>
#include <cstdlib>

namespace kite {

class Data {
 public:
  static const Data Null;

  Data() = default;
  Data(const Data& other);
  Data(Data&& other) noexcept;
  ~Data();

  Data& operator=(const Data& other);
  Data& operator=(Data&& other) noexcept;

  unsigned char* getBytes() const { return _bytes; }
  int64_t getSize() const { return _size; }

  // Copies the bytes into a new buffer, releasing what was held.
  void copy(const unsigned char* bytes, int64_t size);
  // Adopts a malloc'd buffer without copying and without releasing the old one.
  void fastSet(unsigned char* bytes, int64_t size);
  // Releases the bytes.
  void clear();
  // Hands the buffer to the caller (who frees it) and leaves this empty.
  unsigned char* takeBuffer(int64_t* size = nullptr);

  bool isNull() const { return _bytes == nullptr || _size == 0; }

 private:
  void move(Data& other);

  unsigned char* _bytes = nullptr;
  int64_t _size = 0;
};

}  // namespace kite
