// BaseMessage encode and decode of a 1 KB mixed-field message, in bytes per second.
#include <benchmark/benchmark.h>

#include <string>

#include "classes/net/BaseMessage.h"
#include "foundation/AutoreleasePool.h"

namespace {

// Built once. Every string field reuses the same 40-character text.
const std::string& text() {
  static const std::string t(40, 't');
  return t;
}

// One message of about 1 KB: every field kind, strings included.
void fill(BaseMessage* m) {
  m->writeShort(1001);
  for (int i = 0; i < 16; ++i) {
    m->writeBoolean(i & 1);
    m->writeByte(static_cast<char>(i));
    m->writeShort(static_cast<short>(i * 300));
    m->writeInt(i * 70001);
    m->writeLong(i * 9000000001LL);
    m->writeFloat(i * 1.25f);
    m->writeMutableInt(i * 1000);  // the short form: the reader's long form differs
    m->writeString(text().c_str());
  }
}

uint64_t drain(BaseMessage* m) {
  // Every value read is folded into one sum, so the reads have a visible result and the decoding
  // cannot be optimised away.
  uint64_t sum = static_cast<uint64_t>(m->readShort());
  for (int i = 0; i < 16; ++i) {
    sum += m->readBoolean();
    sum += static_cast<uint64_t>(m->readByte());
    sum += static_cast<uint64_t>(m->readShort());
    sum += static_cast<uint64_t>(m->readInt());
    sum += static_cast<uint64_t>(m->readLong());
    sum += static_cast<uint64_t>(m->readFloat());
    sum += static_cast<uint64_t>(m->readMutableInt());
    sum += static_cast<uint64_t>(m->readString()[0]);
  }
  return sum;
}

void BM_EncodeDecode1K(benchmark::State& state) {
  BaseMessage* out = BaseMessage::createSendMessage();
  BaseMessage* in = BaseMessage::createSendMessage();
  int64_t bytes = 0;
  for (auto _ : state) {
    // The sender is re-initialised on each iteration, so its buffer starts empty and the frame
    // holds exactly one fill.
    out->init(true, nullptr, 0);
    fill(out);
    const char* frame = out->getSendMsgData();
    const int size = out->getSendMsgDataSize();
    // The reader gets the frame without its first 4 bytes, which leaves size - 4 bytes.
    in->init(false, frame + 4, size - 4);
    benchmark::DoNotOptimize(drain(in));
    // Anything autoreleased during the round trip is freed here, so the pool does not grow with
    // the iteration count.
    kite::PoolManager::getInstance()->getCurrentPool()->clear();
    // The frame is counted twice, once for encoding and once for decoding, so the bytes-per-second
    // figure covers both directions.
    bytes += 2 * size;
  }
  state.SetBytesProcessed(bytes);
  // Reports the frame size of the last encode.
  state.counters["message_bytes"] = out->getSendMsgDataSize();
  out->release();
  in->release();
}
BENCHMARK(BM_EncodeDecode1K);

}  // namespace
