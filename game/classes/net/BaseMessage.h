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

  // A fresh buffer; isSend: the outgoing state, else a copy of length bytes
  // of data (clamped to the buffer).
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
  void writeShortByIndex(short value, int index);

  // A write that would pass the buffer is refused (logged, nothing written).
  void writeBoolean(bool value);
  void writeByte(char value);
  void writeShort(short value);
  void writeInt(int value);
  void writeLong(long long value);
  void writeFloat(float value);
  void writeMutableInt(int value);
  void writeString(const char* text);

  // A read that would pass the data length is refused: logged, the cursor
  // stays, and the result is 0 / false / empty.
  bool readBoolean();
  int readByte();
  int readShort();
  int readInt();
  long long readLong();
  float readFloat();
  int readMutableInt();
  // Valid until the current autorelease pool is cleared.
  const char* readString();

  int getDataLength() const { return _dataLength; }
  const unsigned char* getBuffer() const { return _buffer; }

 protected:
  BaseMessage() = default;

 private:
  bool canWrite(int size, const char* what) const;
  bool canRead(int size, const char* what) const;
  void put(uint64_t value, int size);
  uint64_t get(int offset, int size) const;
  // The next size bytes as a little-endian number, the cursor advanced;
  // false (value untouched) when the read is refused.
  bool next(int size, const char* what, uint64_t* value);

  int _dataLength = 0;
  int _markIndex = 0;
  int _curIndex = 0;
  unsigned char* _buffer = nullptr;
};
