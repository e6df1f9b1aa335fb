// Builder documents: decoding 1 MB and 8 MB documents through a loader that
// only counts the values (bytes per second should stay within 1.3x across the
// sizes), and the byte-wise number decoder against a bit-at-a-time one on the
// same codes (at least 3x, with identical results).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "editor-support/builder/KTBReader.h"
#include "editor-support/builder/KTBStream.h"
#include "support/KtbiWriter.h"
#include "editor-support/builder/NodeLoader.h"
#include "editor-support/builder/NodeLoaderLibrary.h"
#include "foundation/AutoreleasePool.h"
#include "foundation/Data.h"
#include "nodes/Node.h"

namespace {

using kitebuilder::test::KtbiDoc;

// Each of the five typed property handlers (integer, float, string, check, FloatXY) only
// increments values and none calls the base handler, so the decode benchmark times reading the
// document, not applying properties to nodes.
class BuilderReaderCountingLoader : public kitebuilder::NodeLoader {
 public:
  // Reset to zero before every read, so the counter reported after the loop covers the last read
  // only.
  size_t values = 0;

 protected:
  void onHandlePropTypeInteger(kite::Node*, kite::Node*, const char*, int, kitebuilder::KTBReader*) override {
    ++values;
  }
  void onHandlePropTypeFloat(kite::Node*, kite::Node*, const char*, float, kitebuilder::KTBReader*) override {
    ++values;
  }
  void onHandlePropTypeString(kite::Node*, kite::Node*, const char*, const std::string&,
                              kitebuilder::KTBReader*) override {
    ++values;
  }
  void onHandlePropTypeCheck(kite::Node*, kite::Node*, const char*, bool, kitebuilder::KTBReader*) override {
    ++values;
  }
  void onHandlePropTypeFloatXY(kite::Node*, kite::Node*, const char*, const kitebuilder::FloatPair&,
                               kitebuilder::KTBReader*) override {
    ++values;
  }
};

// One record with as many properties (numbers, floats, strings, checks) as fill `megabytes`.
const std::string& builderReaderDocument(int megabytes) {
  // Each size is built once and cached; std::map never moves its elements on insert, so the
  // returned reference stays valid when the other size is added later.
  static std::map<int, std::string> documents;
  auto it = documents.find(megabytes);
  if (it != documents.end()) return it->second;
  // Megabytes to bytes, e.g. 1 becomes 1,048,576.
  const size_t target = size_t(megabytes) << 20;
  const uint32_t perBlock = 5;
  // The document is sized by assuming a block of five properties takes about 24 bytes: for 1 MB
  // that is 43,690 blocks, or 218,450 properties.
  const uint32_t blocks = uint32_t(target / 24);
  KtbiDoc doc;
  doc.noSequences();
  doc.node("Counter");
  doc.animatedCount(0);
  // The declared property count must match what the loop writes, five per block, so perBlock has
  // to change together with the loop body.
  doc.props(blocks * perBlock);
  // A fixed seed makes every run build the same document.
  std::mt19937 random(7);
  for (uint32_t i = 0; i < blocks; ++i) {
    // Names repeat every 512 blocks (p0 to p511).
    const std::string name = "p" + std::to_string(i % 512);
    doc.prop(kitebuilder::test::kInteger, name);
    // The integers fall in -50,000 to 49,999.
    doc.body.s(int32_t(random() % 100000) - 50000);
    doc.prop(kitebuilder::test::kFloat, name);
    doc.body.fBytes(float(random() % 1000) * 0.37f);
    doc.prop(kitebuilder::test::kString, name);
    doc.str("text" + std::to_string(random() % 256));
    doc.prop(kitebuilder::test::kCheck, name);
    doc.body.byte(uint8_t(random() & 1));
    doc.prop(kitebuilder::test::kFloatXY, name);
    // The comma operator writes the pair's x and then its y.
    doc.body.f(float(random() % 64)), doc.body.f(0.5f);
  }
  // No children, so the whole document is this one node.
  doc.children(0);
  return documents.emplace(megabytes, doc.finish()).first->second;
}

void BM_BuilderReaderDecode(benchmark::State& state) {
  // The library is built once and shared by both sizes; the loader is registered under "Counter",
  // the node class the document names.
  static kitebuilder::NodeLoaderLibrary* library = [] {
    auto* made = new kitebuilder::NodeLoaderLibrary();
    auto* counter = new BuilderReaderCountingLoader();
    made->registerNodeLoader("Counter", counter);
    counter->release();
    return made;
  }();
  const std::string& bytes = builderReaderDocument(int(state.range(0)));
  auto data = std::make_shared<kite::Data>();
  // The document is copied into Data once, outside the timed loop, so the copy is not measured.
  data->copy(reinterpret_cast<const unsigned char*>(bytes.data()), int64_t(bytes.size()));
  // The loader is fetched back from the library so its count can be read after the loop.
  auto* counter = static_cast<BuilderReaderCountingLoader*>(library->getNodeLoader("Counter"));
  for (auto _ : state) {
    counter->values = 0;
    // A new reader is made every iteration, so its construction is part of the measured time.
    auto* reader = new kitebuilder::KTBReader(library);
    kite::Node* root = reader->readNodeGraphFromData(data, nullptr, kite::Size(480, 320));
    benchmark::DoNotOptimize(root);
    reader->release();
    // Clearing the current autorelease pool every iteration stops autoreleased objects from piling
    // up across reads, and that cost is measured too.
    kite::PoolManager::getInstance()->getCurrentPool()->clear();
    if (!root) {
      state.SkipWithError("document not read");
      break;
    }
  }
  state.counters["values"] = double(counter->values);
  // Bytes per second is the figure compared between the 1 MB and 8 MB runs.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_BuilderReaderDecode)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond);

// A million u-ints of every code length, mostly short as documents have them.
const std::string& builderReaderCodes() {
  static const std::string codes = [] {
    kitebuilder::test::KtbiBits bits;
    std::mt19937 random(11);
    for (int i = 0; i < 1000000; ++i) {
      // One value in four gets 0 to 30 bits and the rest get 0 to 7; a length of 0 gives a mask of
      // 0, so the value is 0.
      const int length = (random() % 4 == 0) ? int(random() % 31) : int(random() % 8);
      // The mask keeps the low length bits: with length 5 it is 31, so values run from 0 to 31.
      bits.u(uint32_t(random()) & ((1u << length) - 1));
    }
    return bits.bytes();
  }();
  return codes;
}

// The reference: the code read one bit at a time, the value bits shifted in
// one by one, the rest of the last byte skipped bit by bit.
uint64_t builderReaderBitwiseUInt(kitebuilder::KTBStream& stream) {
  int zeros = 0;
  while (!stream.getBit() && !stream.failed()) ++zeros;
  uint64_t value = 1;
  // The 1 just read is the leading bit and each zero counted adds one more bit: for bits 0 0 1 0 0
  // there are two zeros, then 00 is shifted in, giving 4.
  for (int i = 0; i < zeros; ++i) value = (value << 1) | (stream.getBit() ? 1 : 0);
  while (stream.bitPosition() != 0) stream.getBit();
  // Subtracting 1 lets 0 be encoded, as a single 1 bit; the code 00100 gives 3.
  return value - 1;
}

template <bool Bitwise>
void builderReaderDecodeCodes(benchmark::State& state) {
  const std::string& codes = builderReaderCodes();
  const auto* bytes = reinterpret_cast<const unsigned char*>(codes.data());
  // Both decoders must agree on every value.
  {
    // Before any timing, two separate streams over the same bytes are decoded side by side; on any
    // mismatch or failure the benchmark is skipped and the timed loop never runs.
    kitebuilder::KTBStream fast, bitwise;
    fast.reset(bytes, codes.size());
    bitwise.reset(bytes, codes.size());
    while (fast.bytesLeft() > 0) {
      int a = fast.readInt(false);
      uint64_t b = builderReaderBitwiseUInt(bitwise);
      if (uint64_t(a) != b || fast.failed() || bitwise.failed()) {
        state.SkipWithError("decoders disagree");
        return;
      }
    }
  }
  // Counted over every iteration, so the items processed are the total codes decoded.
  int64_t decoded = 0;
  for (auto _ : state) {
    kitebuilder::KTBStream stream;
    stream.reset(bytes, codes.size());
    uint64_t sum = 0;
    while (stream.bytesLeft() > 0) {
      // Bitwise is a template constant, so each instantiation runs only one of the two decoders.
      if (Bitwise) {
        sum += builderReaderBitwiseUInt(stream);
      } else {
        sum += uint32_t(stream.readInt(false));
      }
      ++decoded;
    }
    // Keeps the sum alive so the decoding is not optimised away.
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(decoded);
}

void BM_BuilderReaderUIntBytewise(benchmark::State& state) { builderReaderDecodeCodes<false>(state); }
void BM_BuilderReaderUIntBitwise(benchmark::State& state) { builderReaderDecodeCodes<true>(state); }
BENCHMARK(BM_BuilderReaderUIntBytewise)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuilderReaderUIntBitwise)->Unit(benchmark::kMillisecond);

}  // namespace
