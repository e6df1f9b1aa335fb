/*
 * Pins down the byte format and the limits of BaseMessage. An outgoing message starts with a
 * 4-byte length prefix, and its writers append little-endian fields after it. getSendMsgData fills
 * the prefix with the payload length. createReceiveMessage and createReceiveMessageByMsg wrap
 * bytes for the readers, whose cursor getSendMsgCurIndex reports. Message releases a created
 * message when it leaves scope, and incoming wraps raw bytes as a received message. The tests
 * cover each encoding, refused reads and writes, re-initialization, and how long texts from
 * readString stay valid.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "classes/net/BaseMessage.h"
#include "foundation/AutoreleasePool.h"
#include "support/LogCapture.h"
#include "game/GameTestSupport.h"

using gametest::hex;

namespace {

using Bytes = std::string;

// The payload bytes written after the 4-byte prefix.
Bytes written(BaseMessage* m) {
  // An outgoing message's cursor includes the prefix, so cursor - 4 bytes are taken starting at
  // offset 4. After one writeShort the cursor is 6 and 2 bytes come back.
  return Bytes(reinterpret_cast<const char*>(m->getBuffer()) + 4, static_cast<size_t>(m->getSendMsgCurIndex() - 4));
}

// Releases the wrapped message when it goes out of scope and skips a null pointer.
struct Message {
  explicit Message(BaseMessage* m) : m(m) {}
  ~Message() {
    if (m) m->release();
  }
  BaseMessage* operator->() const { return m; }
  BaseMessage* m;
};

// Returned by value as a prvalue, so C++17 copy elision builds it in place and its destructor's
// release runs once.
Message incoming(const Bytes& bytes) {
  return Message(BaseMessage::createReceiveMessage(bytes.data(), static_cast<int>(bytes.size())));
}

struct WriteCase {
  const char* what;
  std::function<void(BaseMessage*)> write;
  Bytes expected;
};

// Every writer's bytes, mutable ints on both sides of 16384 included.
TEST(BaseMessage, WritersEncodeLittleEndian) {
  // Integers go out low byte first, so 0x01020304 becomes 04 03 02 01. Floats go out as a 4-byte
  // int of thousandths: 0.1 gives 100 and 1.5 gives 1500. -0.0001 gives -1 and 0.2519999 gives
  // 251, so values drop to the thousandth below. NaN writes 0 and huge values write the int
  // limits. Mutable ints below 16384 take 2 bytes. From 16384 up they take 4 bytes: the low 16
  // bits first, then the high 16 bits with bit 15 set (98304 is 00 80 then 01 80). Negatives keep
  // only their low 16 bits, so -70000 becomes 90 EE.
  const WriteCase cases[] = {
      {"boolean true", [](BaseMessage* m) { m->writeBoolean(true); }, Bytes("\x01", 1)},
      {"boolean false", [](BaseMessage* m) { m->writeBoolean(false); }, Bytes("\x00", 1)},
      {"byte -1", [](BaseMessage* m) { m->writeByte(-1); }, Bytes("\xFF", 1)},
      {"short 7", [](BaseMessage* m) { m->writeShort(7); }, Bytes("\x07\x00", 2)},
      {"short -2", [](BaseMessage* m) { m->writeShort(-2); }, Bytes("\xFE\xFF", 2)},
      {"int -2", [](BaseMessage* m) { m->writeInt(-2); }, Bytes("\xFE\xFF\xFF\xFF", 4)},
      {"int 0x01020304", [](BaseMessage* m) { m->writeInt(0x01020304); }, Bytes("\x04\x03\x02\x01", 4)},
      {"long", [](BaseMessage* m) { m->writeLong(0x0102030405060708LL); }, Bytes("\x08\x07\x06\x05\x04\x03\x02\x01", 8)},
      {"long -1", [](BaseMessage* m) { m->writeLong(-1); }, Bytes(8, '\xFF')},
      {"float 0.1", [](BaseMessage* m) { m->writeFloat(0.1); }, Bytes("\x64\x00\x00\x00", 4)},
      {"float -0.0001", [](BaseMessage* m) { m->writeFloat(-0.0001); }, Bytes("\xFF\xFF\xFF\xFF", 4)},
      {"float 0.251", [](BaseMessage* m) { m->writeFloat(0.251); }, Bytes("\xFB\x00\x00\x00", 4)},
      {"float 0.2519999", [](BaseMessage* m) { m->writeFloat(0.2519999); }, Bytes("\xFB\x00\x00\x00", 4)},
      {"float 1.5", [](BaseMessage* m) { m->writeFloat(1.5); }, Bytes("\xDC\x05\x00\x00", 4)},
      {"float NaN", [](BaseMessage* m) { m->writeFloat(std::nan("")); }, Bytes("\x00\x00\x00\x00", 4)},
      {"float huge", [](BaseMessage* m) { m->writeFloat(1e30); }, Bytes("\xFF\xFF\xFF\x7F", 4)},
      {"float -huge", [](BaseMessage* m) { m->writeFloat(-1e30); }, Bytes("\x00\x00\x00\x80", 4)},
      {"mutable 0", [](BaseMessage* m) { m->writeMutableInt(0); }, Bytes("\x00\x00", 2)},
      {"mutable 16383", [](BaseMessage* m) { m->writeMutableInt(16383); }, Bytes("\xFF\x3F", 2)},
      {"mutable 16384", [](BaseMessage* m) { m->writeMutableInt(16384); }, Bytes("\x00\x40\x00\x80", 4)},
      {"mutable 98304", [](BaseMessage* m) { m->writeMutableInt(98304); }, Bytes("\x00\x80\x01\x80", 4)},
      {"mutable -1", [](BaseMessage* m) { m->writeMutableInt(-1); }, Bytes("\xFF\xFF", 2)},
      {"mutable -70000", [](BaseMessage* m) { m->writeMutableInt(-70000); }, Bytes("\x90\xEE", 2)},
      {"string empty", [](BaseMessage* m) { m->writeString(""); }, Bytes("\x00\x00", 2)},
      {"string null", [](BaseMessage* m) { m->writeString(nullptr); }, Bytes("\x00\x00", 2)},
      {"string ab", [](BaseMessage* m) { m->writeString("ab"); }, Bytes("\x02\x00" "ab", 4)},
  };
  for (const auto& c : cases) {
    Message m(BaseMessage::createSendMessage());
    c.write(m.m);
    EXPECT_EQ(hex(c.expected), hex(written(m.m))) << c.what;
    // The data size includes the prefix: 4 plus the bytes written.
    EXPECT_EQ(4 + static_cast<int>(c.expected.size()), m->getSendMsgDataSize()) << c.what;
  }
}

struct ReadCase {
  const char* what;
  Bytes bytes;
  std::function<std::string(BaseMessage*)> read;
  std::string expected;
  int advance;
};

// Every reader's value and cursor step, the mutable int's bit-15 rule included.
TEST(BaseMessage, ReadersDecodeLittleEndian) {
  // The pool is cleared before and after, so the texts readString leaves in it belong to these
  // cases alone.
  kite::PoolManager::getInstance()->getCurrentPool()->clear();
  auto num = [](long long v) { return std::to_string(v); };
  // Received reads start at cursor 0 with no prefix, so advance is the field's width. readBoolean
  // takes any nonzero byte as true. A float reads its int as thousandths: FF FF FF FF is -1,
  // giving -0.001. A mutable int whose first short has bit 15 clear is a 2-byte value (05 00, FF
  // 7F, and 00 40 read as 16384). If bit 15 is set, the second short without its bit 15 supplies
  // bits 16 and up. So 00 80 01 00 is 0x8000 + 0x10000 = 98304, and FF FF FF FF is 2147483647.
  const ReadCase cases[] = {
      {"boolean 02", Bytes("\x02", 1), [](BaseMessage* m) { return std::string(m->readBoolean() ? "true" : "false"); }, "true", 1},
      {"boolean 00", Bytes("\x00", 1), [](BaseMessage* m) { return std::string(m->readBoolean() ? "true" : "false"); }, "false", 1},
      {"byte FF", Bytes("\xFF", 1), [=](BaseMessage* m) { return num(m->readByte()); }, "-1", 1},
      {"byte 7F", Bytes("\x7F", 1), [=](BaseMessage* m) { return num(m->readByte()); }, "127", 1},
      {"short FF FF", Bytes("\xFF\xFF", 2), [=](BaseMessage* m) { return num(m->readShort()); }, "-1", 2},
      {"short 07 00", Bytes("\x07\x00", 2), [=](BaseMessage* m) { return num(m->readShort()); }, "7", 2},
      {"int FE FF FF FF", Bytes("\xFE\xFF\xFF\xFF", 4), [=](BaseMessage* m) { return num(m->readInt()); }, "-2", 4},
      {"long", Bytes("\x08\x07\x06\x05\x04\x03\x02\x01", 8), [=](BaseMessage* m) { return num(m->readLong()); },
       "72623859790382856", 8},
      {"long -2", Bytes("\xFE\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 8), [=](BaseMessage* m) { return num(m->readLong()); }, "-2", 8},
      {"float -1", Bytes("\xFF\xFF\xFF\xFF", 4), [](BaseMessage* m) { return std::to_string(m->readFloat()); },
       std::to_string(-0.001), 4},
      {"float 100", Bytes("\x64\x00\x00\x00", 4), [](BaseMessage* m) { return std::to_string(m->readFloat()); },
       std::to_string(0.1), 4},
      {"mutable 05 00", Bytes("\x05\x00", 2), [=](BaseMessage* m) { return num(m->readMutableInt()); }, "5", 2},
      {"mutable FF 7F", Bytes("\xFF\x7F", 2), [=](BaseMessage* m) { return num(m->readMutableInt()); }, "32767", 2},
      {"mutable 00 80 01 00", Bytes("\x00\x80\x01\x00", 4), [=](BaseMessage* m) { return num(m->readMutableInt()); },
       "98304", 4},
      {"mutable 00 40 00 80", Bytes("\x00\x40\x00\x80", 4), [=](BaseMessage* m) { return num(m->readMutableInt()); },
       "16384", 2},
      {"mutable FF FF FF FF", Bytes("\xFF\xFF\xFF\xFF", 4), [=](BaseMessage* m) { return num(m->readMutableInt()); },
       "2147483647", 4},
      {"string ab", Bytes("\x02\x00" "ab", 4), [](BaseMessage* m) { return std::string(m->readString()); }, "ab", 4},
      {"string empty", Bytes("\x00\x00", 2), [](BaseMessage* m) { return std::string(m->readString()); }, "", 2},
  };
  for (const auto& c : cases) {
    // A fresh message per case keeps every cursor starting at 0.
    Message m = incoming(c.bytes);
    EXPECT_EQ(c.expected, c.read(m.m)) << c.what;
    EXPECT_EQ(c.advance, m->getSendMsgCurIndex()) << c.what;
  }
  kite::PoolManager::getInstance()->getCurrentPool()->clear();
}

// A new outgoing message is its prefix; framing fills the length and keeps the cursor.
TEST(BaseMessage, FrameCarriesLengthPrefix) {
  // A new outgoing message holds just its 4-byte prefix, inside a 32768-byte buffer.
  Message m(BaseMessage::createSendMessage());
  EXPECT_EQ(4, m->getSendMsgDataSize());
  EXPECT_EQ(32768, m->getDataLength());
  m->writeShort(7);
  // getSendMsgData writes the payload length 2 into the prefix. Calling it again gives the same 6
  // bytes and leaves the cursor at 6.
  const Bytes first(m->getSendMsgData(), 6);
  EXPECT_EQ("02 00 00 00 07 00", hex(first));
  EXPECT_EQ(6, m->getSendMsgCurIndex());
  EXPECT_EQ(hex(first), hex(Bytes(m->getSendMsgData(), 6)));
  EXPECT_EQ(6, m->getSendMsgCurIndex());

  // The copy takes the whole frame, prefix first.
  Message copy(BaseMessage::createReceiveMessageByMsg(m.m));
  EXPECT_EQ(6, copy->getDataLength());
  EXPECT_EQ(0, copy->getSendMsgCurIndex());
  EXPECT_EQ(2, copy->readInt());
  EXPECT_EQ(7, copy->readShort());
}

// writeShortByIndex stores one byte (the low 8 bits) and leaves the cursor: kept as peers rely on it.
TEST(BaseMessage, WriteShortByIndexStoresOneByte) {
  Message m(BaseMessage::createSendMessage());
  m->writeInt(0);
  m->writeInt(0);
  // The index counts from the start of the buffer, so 4 is the first byte after the prefix. Only
  // 02, the low byte of 0x0102, lands there, and the cursor stays at 12.
  m->writeShortByIndex(0x0102, 4);
  EXPECT_EQ("02 00 00 00 00 00 00 00", hex(written(m.m)));
  EXPECT_EQ(12, m->getSendMsgCurIndex());
  kite::test::LogCapture logs;
  // 32768 lies past the buffer and -1 before it. Both writes are refused with a log line naming
  // the writer.
  m->writeShortByIndex(1, 32768);
  m->writeShortByIndex(1, -1);
  EXPECT_TRUE(logs.contains("writeShortByIndex"));
}

// Reads past the data length and negative string counts are refused: cursor kept, zero result, a log line.
TEST(BaseMessage, ReadsPastDataAreRefused) {
  kite::test::LogCapture logs;
  // Each case supplies fewer bytes than the read needs. 00 80 is a mutable int whose set bit 15
  // asks for 2 more bytes that are missing. FF FF is a string count of -1. FF 7F counts 32767
  // bytes where none follow.
  const struct {
    const char* what;
    Bytes bytes;
    std::function<bool(BaseMessage*)> refusedRead;
  } cases[] = {
      {"byte of nothing", Bytes(), [](BaseMessage* m) { return m->readByte() == 0; }},
      {"boolean of nothing", Bytes(), [](BaseMessage* m) { return !m->readBoolean(); }},
      {"short of 1", Bytes("\x01", 1), [](BaseMessage* m) { return m->readShort() == 0; }},
      {"int of 3", Bytes("\x01\x02\x03", 3), [](BaseMessage* m) { return m->readInt() == 0; }},
      {"long of 7", Bytes(7, '\x01'), [](BaseMessage* m) { return m->readLong() == 0; }},
      {"float of 2", Bytes("\x01\x02", 2), [](BaseMessage* m) { return m->readFloat() == 0.0; }},
      {"mutable of 1", Bytes("\x01", 1), [](BaseMessage* m) { return m->readMutableInt() == 0; }},
      {"mutable long form of 2", Bytes("\x00\x80", 2), [](BaseMessage* m) { return m->readMutableInt() == 0; }},
      {"string count past data", Bytes("\x05\x00" "ab", 4), [](BaseMessage* m) { return *m->readString() == 0; }},
      {"string negative count", Bytes("\xFF\xFF" "ab", 4), [](BaseMessage* m) { return *m->readString() == 0; }},
      {"string count 32767", Bytes("\xFF\x7F", 2), [](BaseMessage* m) { return *m->readString() == 0; }},
  };
  for (const auto& c : cases) {
    logs.clear();
    Message m = incoming(c.bytes);
    EXPECT_TRUE(c.refusedRead(m.m)) << c.what;
    EXPECT_EQ(0, m->getSendMsgCurIndex()) << c.what;
    EXPECT_TRUE(logs.contains("refused")) << c.what;
  }
  // An incoming message's reads stop at its data length even though its buffer holds 32768 bytes.
  Message m = incoming(Bytes("\x01\x00", 2));
  EXPECT_EQ(1, m->readShort());
  // The byte after the 2 data bytes is refused even though the buffer has room: it reads 0 and the
  // cursor stays at 2.
  EXPECT_EQ(0, m->readByte());
  EXPECT_EQ(2, m->getSendMsgCurIndex());
}

// Writes that would pass the 32768-byte buffer are refused whole and reported: false, the
// writer's name kept, the message marked until its next init; the frame stays intact.
TEST(BaseMessage, WritesPastBufferAreRefused) {
  kite::test::LogCapture logs;
  Message m(BaseMessage::createSendMessage());
  // This leaves 2 bytes free: 4 + 2 + 32760 = 32766.
  const std::string big(32760, 'x');
  EXPECT_TRUE(m->writeString(big.c_str()));  // 2 + 32760 bytes: cursor 32766
  EXPECT_FALSE(m->hasRefusedWrite());
  // A refused write adds nothing, not even part of the field, because a 4-byte int cannot fit in 2
  // bytes. refusedWrite holds the name of the latest refused writer, as writeString below shows.
  EXPECT_FALSE(m->writeInt(1));
  EXPECT_STREQ("writeInt", m->refusedWrite());
  EXPECT_FALSE(m->writeLong(1));
  EXPECT_FALSE(m->writeFloat(1.0));
  EXPECT_FALSE(m->writeMutableInt(20000));
  EXPECT_FALSE(m->writeString("abc"));
  EXPECT_STREQ("writeString", m->refusedWrite());
  EXPECT_EQ(32766, m->getSendMsgCurIndex());
  // A short exactly fills the last 2 bytes and brings the cursor to 32768. After that even 1-byte
  // writes are refused.
  EXPECT_TRUE(m->writeShort(0x0102));
  EXPECT_EQ(32768, m->getSendMsgCurIndex());
  EXPECT_FALSE(m->writeByte(1));
  EXPECT_FALSE(m->writeBoolean(true));
  EXPECT_EQ(32768, m->getSendMsgCurIndex());
  EXPECT_TRUE(m->hasRefusedWrite());
  EXPECT_TRUE(logs.contains("refused"));
  // Making the message outgoing again clears the refusal mark.
  m->init(true, nullptr, 0);
  EXPECT_FALSE(m->hasRefusedWrite());

  // A text of 32768 bytes or more cannot be written at all (its count would read back negative).
  Message n(BaseMessage::createSendMessage());
  EXPECT_FALSE(n->writeString(std::string(32768, 'y').c_str()));
  // Nothing of the refused string is written, not even its count, so the cursor stays just past
  // the prefix.
  EXPECT_EQ(4, n->getSendMsgCurIndex());
  EXPECT_TRUE(n->hasRefusedWrite());
  Message o(BaseMessage::createSendMessage());
  // An out-of-range by-index write also sets the mark.
  EXPECT_FALSE(o->writeShortByIndex(1, 32768));
  EXPECT_TRUE(o->hasRefusedWrite());
}

// Every three-decimal value within +-2000 keeps its last digit on the wire and reads back as itself.
TEST(BaseMessage, ThreeDecimalFloatsRoundTrip) {
  // 8000 floats of 4 bytes make 32000 payload bytes, which fit the 32768-byte buffer together with
  // the prefix.
  constexpr int kPerMessage = 8000;
  Message out(BaseMessage::createSendMessage());
  int lost = 0;
  // Covers -2000.000 to 2000.000 in thousandths, 4000001 values in chunks of 8000. min cuts the
  // final chunk down to the single value 2000000.
  for (int first = -2000000; first <= 2000000; first += kPerMessage) {
    const int last = std::min(first + kPerMessage - 1, 2000000);
    // Re-init puts the cursor back at 4, so each chunk starts an empty frame.
    out->init(true, nullptr, 0);
    for (int k = first; k <= last; ++k) out->writeFloat(k / 1000.0);
    // The payload after the prefix is read back as a received message.
    Message in(BaseMessage::createReceiveMessage(out->getSendMsgData() + 4, out->getSendMsgDataSize() - 4));
    for (int k = first; k <= last; ++k) {
      const double got = in->readFloat();
      // Only the first three misses are reported, while lost counts every one.
      if (got != k / 1000.0 && ++lost <= 3) ADD_FAILURE() << k / 1000.0 << " read back as " << got;
    }
  }
  EXPECT_EQ(0, lost);
}

// A mutable int that readMutableInt cannot read back is logged, once; the bytes stay as written.
TEST(BaseMessage, MutableIntsThatDoNotReadBackAreLogged) {
  kite::test::LogCapture logs;
  // Values marked false are those the reader misreads. 16384 to 32767 and 65536 use the 4-byte
  // form, but their low 16 bits have bit 15 clear. The reader stops after 2 bytes, and the
  // trailing 7 is read out of step. 32768, 40000, 98304 and 0x7FFFFFFF have that bit set.
  // Negatives are written in 2 bytes with bit 15 set, which the reader takes as the start of a
  // 4-byte value.
  const struct {
    int value;
    bool readsBack;
  } cases[] = {{0, true},           {16383, true},    {16384, false}, {20000, false}, {32767, false},
               {32768, true},       {40000, true},    {65536, false}, {98304, true},  {0x7FFFFFFF, true},
               {-1, false},         {-70000, false}};
  for (const auto& c : cases) {
    logs.clear();
    Message m(BaseMessage::createSendMessage());
    m->writeMutableInt(c.value);
    m->writeInt(7);
    Message in(BaseMessage::createReceiveMessageByMsg(m.m));
    in->readInt();  // the length prefix
    const int first = in->readMutableInt();
    const bool readsBack = first == c.value && in->readInt() == 7;
    EXPECT_EQ(c.readsBack, readsBack) << c.value;
    const auto lines = logs.lines();
    // Exactly one 'does not read back' line is expected for each misread value, and none for the
    // others.
    EXPECT_EQ(c.readsBack ? 0 : 1, std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
                return l.find("does not read back") != std::string::npos;
              })) << c.value;
  }
}

// Lengths given at creation are clamped to the buffer; negative is empty.
TEST(BaseMessage, ReceiveLengthIsClamped) {
  const std::string data(40000, 'z');
  // 40000 is cut down to the 32768-byte buffer.
  Message big(BaseMessage::createReceiveMessage(data.data(), 40000));
  EXPECT_EQ(32768, big->getDataLength());
  Message negative(BaseMessage::createReceiveMessage(data.data(), -5));
  EXPECT_EQ(0, negative->getDataLength());
  // A null source gives an empty message whose reads are refused and return 0.
  Message none(BaseMessage::createReceiveMessage(nullptr, 10));
  EXPECT_EQ(0, none->getDataLength());
  EXPECT_EQ(0, none->readByte());

  Message m(BaseMessage::createSendMessage());
  // The length of 100 is cut to the 2 bytes the string actually holds.
  EXPECT_TRUE(m->initFromScript(false, std::string("\x05\x00", 2), 100));
  EXPECT_EQ(2, m->getDataLength());
  EXPECT_EQ(5, m->readShort());
  // Making it outgoing again puts the cursor back just past the prefix.
  EXPECT_TRUE(m->init(true, nullptr, 0));
  EXPECT_EQ(4, m->getSendMsgCurIndex());
}

// A mixed message written by the writers reads back field by field after its prefix.
TEST(BaseMessage, RoundTripThroughFrame) {
  Message out(BaseMessage::createSendMessage());
  out->writeShort(1001);
  out->writeBoolean(true);
  out->writeByte(-5);
  out->writeInt(-123456);
  out->writeLong(-9876543210LL);
  out->writeFloat(2.5);
  out->writeMutableInt(300);
  out->writeString("hello");
  const char* frame = out->getSendMsgData();
  const int size = out->getSendMsgDataSize();
  // Starting 4 bytes in skips the prefix, so the reads see the fields alone and end with the
  // cursor at size - 4.
  Message in(BaseMessage::createReceiveMessage(frame + 4, size - 4));
  EXPECT_EQ(1001, in->readShort());
  EXPECT_TRUE(in->readBoolean());
  EXPECT_EQ(-5, in->readByte());
  EXPECT_EQ(-123456, in->readInt());
  EXPECT_EQ(-9876543210LL, in->readLong());
  EXPECT_EQ(2.5, in->readFloat());
  EXPECT_EQ(300, in->readMutableInt());
  EXPECT_STREQ("hello", in->readString());
  EXPECT_EQ(size - 4, in->getSendMsgCurIndex());
  kite::PoolManager::getInstance()->getCurrentPool()->clear();
}

// A message made outgoing again holds no byte of what it held before, however that got there.
TEST(BaseMessage, ReinitClearsEveryTouchedByte) {
  kite::test::LogCapture logs;
  // Each case dirties the buffer a different way, including bytes past the cursor (a by-index byte
  // at 32767) and a payload's frame. Re-init must zero all KT_MESSAGE_BUFFER_SIZE bytes, not only
  // those up to the cursor.
  const struct {
    const char* what;
    std::function<void(BaseMessage*)> dirty;
  } cases[] = {
      {"fields", [](BaseMessage* m) { m->writeLong(-1); m->writeString(std::string(300, 'x').c_str()); }},
      {"a full buffer", [](BaseMessage* m) { m->writeString(std::string(32762, 'x').c_str()); }},
      {"byte by index", [](BaseMessage* m) { m->writeShortByIndex(0x7F, 32767); }},
      {"a payload", [](BaseMessage* m) { m->initFromScript(false, std::string(5000, 'y'), 5000); }},
      {"a payload's frame", [](BaseMessage* m) { m->init(false, "\x01", 1); m->getSendMsgData(); }},
      {"writes after a payload", [](BaseMessage* m) { m->init(false, nullptr, 0); m->writeInt(-1); }},
  };
  for (const auto& c : cases) {
    Message m(BaseMessage::createSendMessage());
    m->writeInt(-1);
    c.dirty(m.m);
    ASSERT_TRUE(m->init(true, nullptr, 0)) << c.what;
    EXPECT_EQ(4, m->getSendMsgCurIndex()) << c.what;
    const Bytes buffer(reinterpret_cast<const char*>(m->getBuffer()), BaseMessage::KT_MESSAGE_BUFFER_SIZE);
    EXPECT_EQ(std::string::npos, buffer.find_first_not_of('\0')) << c.what;
  }

  // A payload taken from the message's own frame.
  Message m(BaseMessage::createSendMessage());
  m->writeShort(9);
  m->writeString("abc");
  // The source points into the same buffer that init fills. The reads below show the payload still
  // comes through intact.
  ASSERT_TRUE(m->init(false, m->getSendMsgData() + 4, m->getSendMsgDataSize() - 4));
  EXPECT_EQ(9, m->readShort());
  EXPECT_STREQ("abc", m->readString());
  kite::PoolManager::getInstance()->getCurrentPool()->clear();
}

// Texts read stay valid until the pool is cleared, through many reads, big texts and the
// message's own release; the next frame's reads start afresh.
TEST(BaseMessage, ReadTextsLastUntilThePoolIsCleared) {
  auto* pool = kite::PoolManager::getInstance()->getCurrentPool();
  pool->clear();
  // Builds a string field: a 2-byte little-endian count followed by the bytes.
  auto field = [](const std::string& text) {
    return Bytes(1, static_cast<char>(text.size() & 0xFF)) + Bytes(1, static_cast<char>(text.size() >> 8)) + text;
  };
  std::vector<std::string> texts;
  Bytes payload;
  // 30 texts of length i*97 mod 700 in changing letters; for example 97 for i = 1 and 194 for i =
  // 2.
  for (int i = 0; i < 30; ++i)
    texts.push_back(std::string(static_cast<size_t>(i * 97 % 700), static_cast<char>('a' + i % 26)));
  texts.push_back(std::string(9000, 'z'));  // more than one block
  texts.push_back(std::string(100, 'y'));
  texts.push_back("");
  for (const auto& t : texts) payload += field(t);
  // A count of 5 over ab, a zero byte and cd. The text reads as "ab" because a C string ends at
  // the zero byte, yet the cursor moves past all 5 bytes.
  payload += field(Bytes("ab\0cd", 5));
  ASSERT_LE(payload.size(), 32768u);

  auto* m = BaseMessage::createReceiveMessage(payload.data(), static_cast<int>(payload.size()));
  std::vector<const char*> read;
  for (size_t i = 0; i < texts.size(); ++i) read.push_back(m->readString());
  EXPECT_STREQ("ab", m->readString());  // stops at its zero byte
  EXPECT_EQ(static_cast<int>(payload.size()), m->getSendMsgCurIndex());
  // The message is released before the texts are compared, so the texts must live outside it, in
  // the pool.
  m->release();
  for (size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(texts[i], read[i]) << i;

  // After the clear, earlier texts are gone and the next reads start in fresh storage.
  pool->clear();
  Message again = incoming(field("next") + field(std::string(5000, 'n')));
  const char* first = again->readString();
  const char* second = again->readString();
  EXPECT_STREQ("next", first);
  // Two texts from one frame, one of them 5000 bytes long, must both stay valid at the same time.
  EXPECT_EQ(std::string(5000, 'n'), second);
  pool->clear();
}

}  // namespace
