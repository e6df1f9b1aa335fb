// TMX reading speed: one gzip-compressed base64 layer of N x N cells read
// into its tile array (bytes are the layer's decoded tile data).
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/AutoreleasePool.h"
#include "particles-tilemaps/TMXMapInfo.h"

namespace {

std::vector<unsigned char> gzip(const std::vector<unsigned char>& raw) {
  z_stream s{};
  deflateInit2(&s, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
  std::vector<unsigned char> out(deflateBound(&s, uLong(raw.size())) + 32);
  s.next_in = const_cast<Bytef*>(raw.data());
  s.avail_in = uInt(raw.size());
  s.next_out = out.data();
  s.avail_out = uInt(out.size());
  deflate(&s, Z_FINISH);
  out.resize(s.total_out);
  deflateEnd(&s);
  return out;
}

std::string base64(const std::vector<unsigned char>& bytes) {
  static const char* a = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    const uint32_t v = (uint32_t(bytes[i]) << 16) | (uint32_t(bytes[i + 1]) << 8) | bytes[i + 2];
    for (int k = 3; k >= 0; --k) out += a[(v >> (6 * k)) & 63];
  }
  const size_t rest = bytes.size() - i;
  if (rest) {
    uint32_t v = uint32_t(bytes[i]) << 16;
    if (rest == 2) v |= uint32_t(bytes[i + 1]) << 8;
    out += a[(v >> 18) & 63];
    out += a[(v >> 12) & 63];
    out += rest == 2 ? a[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::string mapOf(int n) {
  std::vector<unsigned char> raw;
  raw.reserve(size_t(n) * size_t(n) * 4);
  for (int i = 0; i < n * n; ++i) {
    const uint32_t gid = 1 + uint32_t(i % 97);
    for (int k = 0; k < 4; ++k) raw.push_back(static_cast<unsigned char>(gid >> (8 * k)));
  }
  const std::string w = std::to_string(n);
  return "<map orientation=\"orthogonal\" width=\"" + w + "\" height=\"" + w +
         "\" tilewidth=\"32\" tileheight=\"32\"><layer name=\"l\" width=\"" + w + "\" height=\"" + w +
         "\"><data encoding=\"base64\" compression=\"gzip\">" + base64(gzip(raw)) + "</data></layer></map>";
}

void BM_TMXGzipLayer(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::string text = mapOf(n);
  for (auto _ : state) {
    kite::TMXMapInfo* info = kite::TMXMapInfo::createWithXML(text, "");
    benchmark::DoNotOptimize(info);
    kite::PoolManager::getInstance()->getCurrentPool()->clear();
  }
  const int64_t cells = int64_t(n) * n;
  state.SetBytesProcessed(int64_t(state.iterations()) * cells * 4);
  state.counters["ns_per_cell"] =
      benchmark::Counter(double(cells) * double(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TMXGzipLayer)->Arg(256)->Arg(1024)->Unit(benchmark::kMillisecond);

}  // namespace
