/*
 * Implements a fixed-size binary message buffer for the socket protocol. An outgoing message is
 * written after a length prefix, and the prefix is filled in when its bytes are taken. An incoming
 * message is read from the start of a copied frame. Floats travel as thousandths in 32 bits,
 * strings carry a 2-byte count, and one integer form takes 2 or 4 bytes. Every write and read is
 * bounds-checked, and refusals log. Texts that are read are copied into a shared store whose
 * lifetime follows the autorelease pool.
 */
#include "classes/net/BaseMessage.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "foundation/Log.h"
#include "foundation/Utils.h"

namespace {

// Null data counts as empty. Otherwise the length is held to the range from 0 to the buffer size:
// a negative length gives 0 and an oversized one is cut to the buffer.
int clampLength(const char* data, int length) {
  if (!data) return 0;
  return std::clamp(length, 0, BaseMessage::KT_MESSAGE_BUFFER_SIZE);
}

}  // namespace

// Zero-terminated copies that stay put until reset, in reused blocks.
class BaseMessage::ReadTexts : public kite::Ref {
 public:
  // Skips to the next block that still fits count plus the terminator, and allocates a new block
  // of at least 4096 bytes when none does; a 5000-byte string gets its own 5001-byte block. Blocks
  // are kept across reset and reused. The result is null when memory runs out.
  char* copy(const unsigned char* bytes, size_t count) {
    const size_t need = count + 1;
    while (_current < _blocks.size() && _used + need > _blocks[_current].size) {
      ++_current;
      _used = 0;
    }
    if (_current == _blocks.size()) {
      const size_t size = std::max(need, kBlockSize);
      std::unique_ptr<char[]> data(new (std::nothrow) char[size]);
      if (!data) return nullptr;
      _blocks.push_back({std::move(data), size});
      _used = 0;
    }
    char* text = _blocks[_current].data.get() + _used;
    std::memcpy(text, bytes, count);
    text[count] = '\0';
    _used += need;
    return text;
  }
  // Only rewinds, so later copies overwrite earlier texts.
  void reset() {
    _current = 0;
    _used = 0;
  }

 private:
  static constexpr size_t kBlockSize = 4096;
  struct Block {
    std::unique_ptr<char[]> data;
    size_t size;
  };
  std::vector<Block> _blocks;
  size_t _current = 0;
  size_t _used = 0;
};

BaseMessage* BaseMessage::createSendMessage() {
  auto* message = new (std::nothrow) BaseMessage();
  // A message whose buffer could not be allocated is deleted and null is returned; nothing here
  // autoreleases the result.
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
  // getSendMsgData fills in the prefix first. The frame length is the write position, prefix
  // included, so the copy reads back the same bytes as an incoming message.
  const char* frame = message->getSendMsgData();
  return createReceiveMessage(frame, message->_curIndex);
}

BaseMessage::~BaseMessage() {
  delete[] _buffer;
  // A pool may still hold it: its texts stay valid until that pool is cleared.
  if (_texts) _texts->release();
}

bool BaseMessage::init(bool isSend, const char* data, int length) {
  // The buffer is allocated once and reused by later inits. A fresh buffer counts as dirty over
  // its whole size, so the first send init zeroes it.
  if (!_buffer) {
    _buffer = new (std::nothrow) unsigned char[KT_MESSAGE_BUFFER_SIZE];
    if (!_buffer) return false;
    _dirtyEnd = KT_MESSAGE_BUFFER_SIZE;
  }
  // _dirtyEnd marks how far bytes may be nonzero. The write position is folded in here before the
  // buffer is zeroed or reused.
  _dirtyEnd = std::max(_dirtyEnd, std::clamp(_curIndex, 0, KT_MESSAGE_BUFFER_SIZE));
  _markIndex = 0;
  _refusedWrite = nullptr;
  if (isSend) {
    // Reads of an outgoing message may cover the whole buffer: never stale bytes.
    std::memset(_buffer, 0, static_cast<size_t>(_dirtyEnd));
    _dirtyEnd = 0;
    // For sending, the whole buffer is readable data and writing starts after the prefix.
    _dataLength = KT_MESSAGE_BUFFER_SIZE;
    _curIndex = KT_MESSAGE_PREFIX_SIZE;
  } else {
    _dataLength = clampLength(data, length);
    // memmove tolerates data that overlaps the buffer.
    if (_dataLength > 0) std::memmove(_buffer, data, static_cast<size_t>(_dataLength));
    // Only the copied bytes are dirty, so the next send init zeroes no further than this.
    _dirtyEnd = std::max(_dirtyEnd, _dataLength);
    _curIndex = 0;
  }
  return true;
}

bool BaseMessage::initFromScript(bool isSend, const std::string& data, int length) {
  // Also clamps the length to the string's own size, so init never copies past its bytes: a
  // 10-byte string with length 50 copies 10.
  return init(isSend, data.data(), clampToData(data, length));
}

int BaseMessage::clampToData(const std::string& data, int length) {
  const size_t limit = std::min<size_t>(data.size(), KT_MESSAGE_BUFFER_SIZE);
  return std::clamp(length, 0, static_cast<int>(limit));
}

// Writes the payload length (write position minus prefix) into the first 4 bytes, then returns to
// the write position. Writing can go on, and a later call rewrites the prefix. For example, with
// 10 bytes written after the prefix, the prefix reads 10.
const char* BaseMessage::getSendMsgData() {
  _markIndex = _curIndex;
  const auto length = static_cast<uint32_t>(_curIndex - KT_MESSAGE_PREFIX_SIZE);
  _curIndex = 0;
  put<4>(length);
  _curIndex = _markIndex;
  _dirtyEnd = std::max(_dirtyEnd, KT_MESSAGE_PREFIX_SIZE);
  return reinterpret_cast<const char*>(_buffer);
}

// Patches one byte at an absolute index without moving the write position; only the low byte is
// stored, so 0x1234 writes 0x34.
bool BaseMessage::writeShortByIndex(short value, int index) {
  if (index < 0 || index >= KT_MESSAGE_BUFFER_SIZE) {
    kite::log("BaseMessage: writeShortByIndex at %d refused (outside the buffer)", index);
    _refusedWrite = "writeShortByIndex";
    return false;
  }
  _buffer[index] = static_cast<unsigned char>(value & 0xFF);
  _dirtyEnd = std::max(_dirtyEnd, index + 1);
  return true;
}

bool BaseMessage::refuseWrite(int size, const char* what) {
  kite::log("BaseMessage: %s of %d bytes at %d refused (buffer holds %d)", what, size, _curIndex,
            KT_MESSAGE_BUFFER_SIZE);
  // The name of the last refused write stays in _refusedWrite until the next init.
  _refusedWrite = what;
  return false;
}

bool BaseMessage::refuseRead(int size, const char* what) const {
  kite::log("BaseMessage: %s of %d bytes at %d refused (data length %d)", what, size, _curIndex, _dataLength);
  return false;
}

bool BaseMessage::writeBoolean(bool value) {
  if (!canWrite(1, "writeBoolean")) return false;
  put<1>(value ? 1 : 0);
  return true;
}

bool BaseMessage::writeByte(char value) {
  if (!canWrite(1, "writeByte")) return false;
  put<1>(static_cast<unsigned char>(value));
  return true;
}

bool BaseMessage::writeShort(short value) {
  if (!canWrite(2, "writeShort")) return false;
  put<2>(static_cast<uint16_t>(value));
  return true;
}

bool BaseMessage::writeInt(int value) {
  if (!canWrite(4, "writeInt")) return false;
  put<4>(static_cast<uint32_t>(value));
  return true;
}

bool BaseMessage::writeLong(long long value) {
  if (!canWrite(8, "writeLong")) return false;
  put<8>(static_cast<uint64_t>(value));
  return true;
}

bool BaseMessage::writeFloat(double value) {
  // The product of a decimal such as 0.29 can fall just below its integer;
  // out of range saturates, NaN is 0.
  double scaled = value * 1000.0;
  const double nearest = std::nearbyint(scaled);
  // Snaps to the nearest integer when within a few units of rounding error, otherwise floors. A
  // product just below 290 becomes 290, 1234.5 becomes 1234, and -1234.5 becomes -1235.
  scaled = std::fabs(scaled - nearest) <= 4 * DBL_EPSILON * std::fabs(scaled) ? nearest : std::floor(scaled);
  if (!canWrite(4, "writeFloat")) return false;
  put<4>(static_cast<uint32_t>(kite::utils::truncateToInt32(scaled)));
  return true;
}

bool BaseMessage::writeMutableInt(int value) {
  // readMutableInt takes two bytes when bit 15 of the first two is clear.
  if (value < 0 || (value >= 16384 && (value & 0x8000) == 0))
    kite::log("BaseMessage: writeMutableInt(%d) at %d does not read back (0 to 16383, or bit 15 set, do)", value,
              _curIndex);
  // Values under 16384 take 2 bytes. Larger values take 4 bytes with the top bit set, which
  // readMutableInt masks off. So 40000, whose bit 15 is set, reads back, while 70000, whose bit 15
  // is clear, is logged.
  if (value < 16384) {
    if (!canWrite(2, "writeMutableInt")) return false;
    put<2>(static_cast<uint16_t>(value));
  } else {
    if (!canWrite(4, "writeMutableInt")) return false;
    put<4>(static_cast<uint32_t>(value) | 0x80000000u);
  }
  return true;
}

bool BaseMessage::writeString(const char* text) {
  const size_t length = text ? std::strlen(text) : 0;
  // The count goes out as 2 bytes, and 32767 is the largest count readString accepts as
  // non-negative.
  if (length > 32767) {
    kite::log("BaseMessage: writeString of %zu bytes refused (at most 32767)", length);
    _refusedWrite = "writeString";
    return false;
  }
  const int size = static_cast<int>(length);
  if (!canWrite(2 + size, "writeString")) return false;
  put<2>(static_cast<uint16_t>(size));
  // No terminator is written; the reader takes the length from the count.
  if (size > 0) std::memcpy(_buffer + _curIndex, text, length);
  _curIndex += size;
  return true;
}

// A refused read leaves the value 0.
bool BaseMessage::readBoolean() {
  const uint64_t v = next<1>("readBoolean");
  return v != 0;
}

int BaseMessage::readByte() {
  const uint64_t v = next<1>("readByte");
  // Sign-extends through int8_t, so byte 0xFF reads as -1; readShort, readInt and readLong do the
  // same at their widths.
  return static_cast<int8_t>(v);
}

int BaseMessage::readShort() {
  const uint64_t v = next<2>("readShort");
  return static_cast<int16_t>(v);
}

int BaseMessage::readInt() {
  const uint64_t v = next<4>("readInt");
  return static_cast<int32_t>(v);
}

long long BaseMessage::readLong() {
  const uint64_t v = next<8>("readLong");
  return static_cast<int64_t>(v);
}

double BaseMessage::readFloat() {
  const uint64_t v = next<4>("readFloat");
  // Reverses writeFloat: a stored 1234 reads as 1.234.
  return static_cast<int32_t>(v) / 1000.0;
}

int BaseMessage::readMutableInt() {
  if (!canRead(2, "readMutableInt")) return 0;
  _markIndex = _curIndex;
  const auto word = static_cast<uint16_t>(get<2>(_curIndex));
  if ((word & 0x8000u) == 0) {
    _curIndex += 2;
    return word;
  }
  // The 4-byte form needs all 4 bytes within the data; otherwise it returns 0 and the position
  // stays.
  if (!canRead(4, "readMutableInt")) return 0;
  const auto value = static_cast<int32_t>(get<4>(_curIndex) & 0x7FFFFFFFu);
  _curIndex += 4;
  return value;
}

const char* BaseMessage::readString() {
  if (!canRead(2, "readString")) return "";
  // A count with the top bit set is negative as int16 and is refused instead of being taken as a
  // huge length.
  const auto count = static_cast<int16_t>(get<2>(_curIndex));
  if (count < 0) {
    kite::log("BaseMessage: readString with a negative count (%d) refused", count);
    return "";
  }
  // A refused string leaves the position at its count.
  if (!canRead(2 + count, "readString")) return "";
  if (!_texts) _texts = new (std::nothrow) ReadTexts();
  // With a count of 1, the store is rewound, then retained and autoreleased up to 2. When the pool
  // drains it is back at 1, so the next read rewinds it again. Texts returned in between stay
  // valid until that drain.
  if (_texts && _texts->getReferenceCount() == 1) {
    // No pool holds it: what it handed out is gone, as a pooled string would be.
    _texts->reset();
    _texts->retain();
    _texts->autorelease();
  }
  // If the copy fails the result is an empty string, but the position still moves past the string
  // so later reads stay aligned.
  const char* text = _texts ? _texts->copy(_buffer + _curIndex + 2, static_cast<size_t>(count)) : nullptr;
  _curIndex += 2 + count;
  return text ? text : "";
}
