// One socket message: a fixed 32768-byte buffer and a cursor, with a
// little-endian writer and reader per field kind. An outgoing message holds
// the whole frame (4-byte length prefix, then the payload); an incoming one
// holds only the payload.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/Ref.h"

class BaseMessage : public kite::Ref {
 public:
  static constexpr int KT_MESSAGE_BUFFER_SIZE = 32768;
  static constexpr int KT_MESSAGE_PREFIX_SIZE = 4;

  // Each returns a message with one reference, owned by the caller.
  static BaseMessage* createSendMessage();
  // length is clamped to [0, buffer size]; null data copies nothing.
  static BaseMessage* createReceiveMessage(const char* data, int length);
  // An incoming copy of an outgoing message's whole frame, prefix included.
  static BaseMessage* createReceiveMessageByMsg(BaseMessage* message);

  ~BaseMessage() override;

  // A fresh buffer (the allocation is kept and cleared); isSend: the outgoing
  // state, else a copy of length bytes of data (clamped to the buffer; data may
  // lie in this message's own buffer).
  virtual bool init(bool isSend, const char* data, int length);
  // init with data's bytes, length clamped to data's size: the scripts' form.
  bool initFromScript(bool isSend, const std::string& data, int length);
  // length clamped to [0, min(data's size, buffer size)].
  static int clampToData(const std::string& data, int length);

  // Fills in the length prefix (curIndex - 4) and returns the frame.
  const char* getSendMsgData();
  int getSendMsgDataSize() const { return _curIndex; }
  int getSendMsgCurIndex() const { return _curIndex; }
  // Stores the low 8 bits of value at index (one byte); the cursor stays.
  bool writeShortByIndex(short value, int index);

  // A write that would pass the buffer is refused: logged, nothing written,
  // false returned, and the message marked as missing a field.
  bool writeBoolean(bool value);
  bool writeByte(char value);
  bool writeShort(short value);
  bool writeInt(int value);
  bool writeLong(long long value);
  // floor(value * 1000) as a 32-bit integer, scaled in double precision; a
  // product within a few ulps of an integer counts as that integer, so a
  // three-decimal value keeps its last digit.
  bool writeFloat(double value);
  // Values below 0, and from 16384 on those with bit 15 clear, are written
  // as they always were but do not read back (logged).
  bool writeMutableInt(int value);
  bool writeString(const char* text);
  // A write was refused since the last init: the frame lacks a field.
  bool hasRefusedWrite() const { return _refusedWrite != nullptr; }
  // The writer refused last ("writeString"), null when none was.
  const char* refusedWrite() const { return _refusedWrite; }

  // A read that would pass the data length is refused: logged, the cursor
  // stays, and the result is 0 / false / empty.
  bool readBoolean();
  int readByte();
  int readShort();
  int readInt();
  long long readLong();
  double readFloat();
  int readMutableInt();
  // Valid until the current autorelease pool is cleared; the text stops at
  // its first zero byte.
  const char* readString();

  int getDataLength() const { return _dataLength; }
  const unsigned char* getBuffer() const { return _buffer; }

 protected:
  BaseMessage() = default;

 private:
  class ReadTexts;

  // The checks are inline; only a refusal (logged) leaves the fast path.
  bool canWrite(int size, const char* what) {
    return (size >= 0 && _curIndex >= 0 && size <= KT_MESSAGE_BUFFER_SIZE - _curIndex) || refuseWrite(size, what);
  }
  bool canRead(int size, const char* what) const {
    return (size >= 0 && _curIndex >= 0 && size <= _dataLength - _curIndex) || refuseRead(size, what);
  }
  bool refuseWrite(int size, const char* what);
  bool refuseRead(int size, const char* what) const;
  // N bytes of value at the cursor, least significant first; the cursor advances.
  template <int N>
  void put(uint64_t value) {
    unsigned char* p = _buffer + _curIndex;
    for (int k = 0; k < N; ++k) p[k] = static_cast<unsigned char>(value >> (8 * k));
    _curIndex += N;
  }
  template <int N>
  uint64_t get(int offset) const {
    const unsigned char* p = _buffer + offset;
    uint64_t value = 0;
    for (int k = 0; k < N; ++k) value |= static_cast<uint64_t>(p[k]) << (8 * k);
    return value;
  }
  // The next N bytes as a little-endian number, the cursor advanced; 0 when
  // the read is refused.
  template <int N>
  uint64_t next(const char* what) {
    if (!canRead(N, what)) return 0;
    const uint64_t value = get<N>(_curIndex);
    _curIndex += N;
    return value;
  }

  int _dataLength = 0;
  int _markIndex = 0;
  int _curIndex = 0;
  unsigned char* _buffer = nullptr;
  // Bytes at or past both this and the cursor are zero: all a new outgoing
  // state has to clear. A new allocation counts as touched throughout.
  int _dirtyEnd = KT_MESSAGE_BUFFER_SIZE;
  // Where readString's texts live: autoreleased once per pool cycle, reused
  // once the pool has let go of it.
  ReadTexts* _texts = nullptr;
  const char* _refusedWrite = nullptr;
};
