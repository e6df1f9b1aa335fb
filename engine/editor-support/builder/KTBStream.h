// The bit and byte codings of a builder document over a bounded buffer.
// Every read is checked: the first failure is kept (reason and byte offset)
// and every later read gives 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kitebuilder {

class KTBStream {
 public:
  // Longest run of zero bits an Elias-gamma code may start with.
  static constexpr int kMaxCodeZeros = 31;

  void reset(const unsigned char* bytes, size_t size);
  // Back to no data, positions -1.
  void clear();

  bool getBit();
  // The Elias-gamma code value (at least 1), then aligned to the next byte; 0 on failure.
  uint32_t readCode();
  // The code as an unsigned (v - 1) or signed number.
  int readInt(bool isSigned);
  unsigned char readByte();
  bool readBool() { return readByte() != 0; }
  float readFloat();
  // 2-byte big-endian length, then the text up to its first zero byte.
  std::string readUTF8();
  // `count` raw bytes, or null when fewer are left.
  const unsigned char* readBytes(size_t count);

  // Fails unless 0 <= count <= the bytes left (every entry takes a byte at least).
  bool checkCount(int64_t count, const char* what);

  // Records the first failure; a null reason abandons the read without a message.
  void fail(const char* reason);
  bool failed() const { return _failed; }
  const std::string& failReason() const { return _failReason; }
  size_t failOffset() const { return _failOffset; }

  size_t bytesLeft() const { return _bytePos < 0 || size_t(_bytePos) >= _size ? 0 : _size - size_t(_bytePos); }
  bool hasData() const { return _bytes && _size > 0; }
  int bytePosition() const { return _bytePos; }
  int bitPosition() const { return _bitPos; }

 private:
  bool ensure(size_t count);

  const unsigned char* _bytes = nullptr;
  size_t _size = 0;
  int _bytePos = -1;
  int _bitPos = -1;
  bool _failed = false;
  std::string _failReason;
  size_t _failOffset = 0;
};

}  // namespace kitebuilder
