#include "classes/net/BaseMessage.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "foundation/LegacyString.h"
#include "foundation/Log.h"
#include "foundation/Utils.h"

namespace {

int clampLength(const char* data, int length) {
  if (!data) return 0;
  return std::clamp(length, 0, BaseMessage::KT_MESSAGE_BUFFER_SIZE);
}

}  // namespace

BaseMessage* BaseMessage::createSendMessage() {
  auto* message = new (std::nothrow) BaseMessage();
  if (message && !message->init(true, nullptr, 0)) {
    delete message;
    return nullptr;
  }
  return message;
}

BaseMessage* BaseMessage::createReceiveMessage(const char* data, int length) {
  auto* message = new (std::nothrow) BaseMessage();
  if (message && !message->init(false, data, length)) {
    delete message;
    return nullptr;
  }
  return message;
}

BaseMessage* BaseMessage::createReceiveMessageByMsg(BaseMessage* message) {
  if (!message) {
    kite::log("BaseMessage: createReceiveMessageByMsg without a message");
    return nullptr;
  }
  const char* frame = message->getSendMsgData();
  return createReceiveMessage(frame, message->_curIndex);
}

BaseMessage::~BaseMessage() { delete[] _buffer; }

bool BaseMessage::init(bool isSend, const char* data, int length) {
  auto* buffer = new (std::nothrow) unsigned char[KT_MESSAGE_BUFFER_SIZE];
  if (!buffer) return false;
  delete[] _buffer;
  _buffer = buffer;
  _markIndex = 0;
  if (isSend) {
    // Reads of an outgoing message may cover the whole buffer: never stale bytes.
    std::memset(_buffer, 0, KT_MESSAGE_BUFFER_SIZE);
    _dataLength = KT_MESSAGE_BUFFER_SIZE;
    _curIndex = KT_MESSAGE_PREFIX_SIZE;
  } else {
    _dataLength = clampLength(data, length);
    if (_dataLength > 0) std::memcpy(_buffer, data, static_cast<size_t>(_dataLength));
    _curIndex = 0;
  }
  return true;
}

bool BaseMessage::initFromScript(bool isSend, const std::string& data, int length) {
  return init(isSend, data.data(), clampToData(data, length));
}

int BaseMessage::clampToData(const std::string& data, int length) {
  const size_t limit = std::min<size_t>(data.size(), KT_MESSAGE_BUFFER_SIZE);
  return std::clamp(length, 0, static_cast<int>(limit));
}

const char* BaseMessage::getSendMsgData() {
  _markIndex = _curIndex;
  const auto length = static_cast<uint32_t>(_curIndex - KT_MESSAGE_PREFIX_SIZE);
  _curIndex = 0;
  put(length, 4);
  _curIndex = _markIndex;
  return reinterpret_cast<const char*>(_buffer);
}

void BaseMessage::writeShortByIndex(short value, int index) {
  if (index < 0 || index >= KT_MESSAGE_BUFFER_SIZE) {
    kite::log("BaseMessage: writeShortByIndex at %d refused (outside the buffer)", index);
    return;
  }
  _buffer[index] = static_cast<unsigned char>(value & 0xFF);
}

bool BaseMessage::canWrite(int size, const char* what) const {
  if (size >= 0 && _curIndex >= 0 && size <= KT_MESSAGE_BUFFER_SIZE - _curIndex) return true;
  kite::log("BaseMessage: %s of %d bytes at %d refused (buffer holds %d)", what, size, _curIndex,
            KT_MESSAGE_BUFFER_SIZE);
  return false;
}

bool BaseMessage::canRead(int size, const char* what) const {
  if (size >= 0 && _curIndex >= 0 && size <= _dataLength - _curIndex) return true;
  kite::log("BaseMessage: %s of %d bytes at %d refused (data length %d)", what, size, _curIndex, _dataLength);
  return false;
}

void BaseMessage::put(uint64_t value, int size) {
  for (int k = 0; k < size; ++k) _buffer[_curIndex + k] = static_cast<unsigned char>(value >> (8 * k));
  _curIndex += size;
}

uint64_t BaseMessage::get(int offset, int size) const {
  uint64_t value = 0;
  for (int k = 0; k < size; ++k) value |= static_cast<uint64_t>(_buffer[offset + k]) << (8 * k);
  return value;
}

void BaseMessage::writeBoolean(bool value) {
  if (canWrite(1, "writeBoolean")) put(value ? 1 : 0, 1);
}

void BaseMessage::writeByte(char value) {
  if (canWrite(1, "writeByte")) put(static_cast<unsigned char>(value), 1);
}

void BaseMessage::writeShort(short value) {
  if (canWrite(2, "writeShort")) put(static_cast<uint16_t>(value), 2);
}

void BaseMessage::writeInt(int value) {
  if (canWrite(4, "writeInt")) put(static_cast<uint32_t>(value), 4);
}

void BaseMessage::writeLong(long long value) {
  if (canWrite(8, "writeLong")) put(static_cast<uint64_t>(value), 8);
}

void BaseMessage::writeFloat(float value) {
  // floor(value * 1000) in single precision; out of range saturates, NaN is 0.
  const float scaled = std::floor(value * 1000.0f);
  if (canWrite(4, "writeFloat")) put(static_cast<uint32_t>(kite::utils::truncateToInt32(scaled)), 4);
}

void BaseMessage::writeMutableInt(int value) {
  if (value < 16384) {
    if (canWrite(2, "writeMutableInt")) put(static_cast<uint16_t>(value), 2);
  } else if (canWrite(4, "writeMutableInt")) {
    put(static_cast<uint32_t>(value) | 0x80000000u, 4);
  }
}

void BaseMessage::writeString(const char* text) {
  const size_t length = text ? std::strlen(text) : 0;
  if (length > 32767) {
    kite::log("BaseMessage: writeString of %zu bytes refused (at most 32767)", length);
    return;
  }
  const int size = static_cast<int>(length);
  if (!canWrite(2 + size, "writeString")) return;
  put(static_cast<uint16_t>(size), 2);
  if (size > 0) std::memcpy(_buffer + _curIndex, text, length);
  _curIndex += size;
}

bool BaseMessage::next(int size, const char* what, uint64_t* value) {
  if (!canRead(size, what)) return false;
  *value = get(_curIndex, size);
  _curIndex += size;
  return true;
}

// A refused read leaves the value 0.
bool BaseMessage::readBoolean() {
  uint64_t v = 0;
  next(1, "readBoolean", &v);
  return v != 0;
}

int BaseMessage::readByte() {
  uint64_t v = 0;
  next(1, "readByte", &v);
  return static_cast<int8_t>(v);
}

int BaseMessage::readShort() {
  uint64_t v = 0;
  next(2, "readShort", &v);
  return static_cast<int16_t>(v);
}

int BaseMessage::readInt() {
  uint64_t v = 0;
  next(4, "readInt", &v);
  return static_cast<int32_t>(v);
}

long long BaseMessage::readLong() {
  uint64_t v = 0;
  next(8, "readLong", &v);
  return static_cast<int64_t>(v);
}

float BaseMessage::readFloat() {
  uint64_t v = 0;
  next(4, "readFloat", &v);
  return static_cast<float>(static_cast<int32_t>(v)) / 1000.0f;
}

int BaseMessage::readMutableInt() {
  if (!canRead(2, "readMutableInt")) return 0;
  _markIndex = _curIndex;
  const auto word = static_cast<uint16_t>(get(_curIndex, 2));
  if ((word & 0x8000u) == 0) {
    _curIndex += 2;
    return word;
  }
  if (!canRead(4, "readMutableInt")) return 0;
  const auto value = static_cast<int32_t>(get(_curIndex, 4) & 0x7FFFFFFFu);
  _curIndex += 4;
  return value;
}

const char* BaseMessage::readString() {
  if (!canRead(2, "readString")) return "";
  const auto count = static_cast<int16_t>(get(_curIndex, 2));
  if (count < 0) {
    kite::log("BaseMessage: readString with a negative count (%d) refused", count);
    return "";
  }
  if (!canRead(2 + count, "readString")) return "";
  auto* text = kite::__String::createWithData(_buffer + _curIndex + 2, static_cast<size_t>(count));
  _curIndex += 2 + count;
  return text ? text->getCString() : "";
}
