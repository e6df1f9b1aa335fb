#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>

#include "support/ImageFixtures.h"
#include "foundation/ZipUtils.h"
#include "support/LogCapture.h"

using namespace kite;
using test::Bytes;

namespace {
Bytes sampleBytes(size_t n) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<unsigned char>((i * 7) ^ (i >> 9));
  return b;
}
Bytes inflateAll(const Bytes& in, ssize_t* outLength) {
  unsigned char* out = nullptr;
  *outLength = ZipUtils::inflateMemory(in.data(), ssize_t(in.size()), &out);
  Bytes r;
  if (out) r.assign(out, out + *outLength);
  std::free(out);
  return r;
}
}  // namespace

// 1 MiB grows the 256 KiB start buffer by doubling and reports the exact length;
// gzip and zlib forms of the same data agree.
TEST(ZipUtils, InflateGrowsAndDetectsHeader) {
  Bytes raw = sampleBytes(1 << 20);
  ssize_t n1 = 0, n2 = 0;
  EXPECT_EQ(inflateAll(test::zlibCompress(raw), &n1), raw);
  EXPECT_EQ(inflateAll(test::gzipCompress(raw), &n2), raw);
  EXPECT_EQ(n1, 1 << 20);
  EXPECT_EQ(n2, 1 << 20);
}

// Truncated and corrupt streams fail with a null buffer instead of growing it.
TEST(ZipUtils, TruncatedOrCorruptStreamFails) {
  Bytes z = test::zlibCompress(sampleBytes(300000));
  Bytes truncated(z.begin(), z.begin() + z.size() / 2);
  Bytes corrupt = z;
  for (size_t i = 10; i < 40; ++i) corrupt[i] ^= 0x5A;
  for (const Bytes& bad : {truncated, corrupt, Bytes{0x78}}) {
    test::LogCapture logs;
    unsigned char* out = reinterpret_cast<unsigned char*>(1);
    ssize_t len = 7;
    int err = ZipUtils::inflateMemoryWithHint(bad.data(), ssize_t(bad.size()), &out, &len, 16);
    EXPECT_NE(err, Z_OK);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(len, 0);
    EXPECT_EQ(ZipUtils::inflateMemory(bad.data(), ssize_t(bad.size()), &out), 0);
    EXPECT_EQ(out, nullptr);
    EXPECT_FALSE(logs.lines().empty());
  }
}

// Signature tests need their full headers.
TEST(ZipUtils, BufferRecognition) {
  Bytes ktz = test::ktzWrap(sampleBytes(10));
  EXPECT_TRUE(ZipUtils::isKTZBuffer(ktz.data(), 16));
  EXPECT_FALSE(ZipUtils::isKTZBuffer(ktz.data(), 15));
  Bytes p = ktz;
  p[3] = 'p';
  EXPECT_TRUE(ZipUtils::isKTZBuffer(p.data(), ssize_t(p.size())));
  p[3] = '?';
  EXPECT_FALSE(ZipUtils::isKTZBuffer(p.data(), ssize_t(p.size())));
  const unsigned char gz[] = {0x1F, 0x8B};
  EXPECT_TRUE(ZipUtils::isGZipBuffer(gz, 2));
  EXPECT_FALSE(ZipUtils::isGZipBuffer(gz, 1));
}

// KTZ headers: accepted versions, refused versions, compression types, declared
// sizes that are capped or disagree with the stream, and the enciphered form.
TEST(ZipUtils, KTZTable) {
  Bytes raw = sampleBytes(5000);
  struct Case { const char* name; Bytes buffer; int expected; } cases[] = {
      {"v0", test::ktzWrap(raw, 0), 5000},
      {"v2", test::ktzWrap(raw, 2), 5000},
      {"v3", test::ktzWrap(raw, 3), -1},
      {"compression 1", test::ktzWrap(raw, 2, 1), -1},
      {"declares more", test::ktzWrap(raw, 2, 0, 6000), -1},
      {"declares less", test::ktzWrap(raw, 2, 0, 4000), -1},
      {"declares huge", test::ktzWrap(raw, 2, 0, 0xFFFFFFF0u), -1},
      {"declares zero", test::ktzWrap(raw, 2, 0, 0), -1},
      {"enciphered", test::ktzWrap(raw, 0, 0, -1, "KTZp"), -1},
  };
  for (auto& c : cases) {
    test::LogCapture logs;
    unsigned char* out = nullptr;
    int n = ZipUtils::inflateKTZBuffer(c.buffer.data(), ssize_t(c.buffer.size()), &out);
    EXPECT_EQ(n, c.expected) << c.name;
    if (n > 0) {
      EXPECT_EQ(Bytes(out, out + n), raw) << c.name;
    } else {
      EXPECT_EQ(out, nullptr) << c.name;
      EXPECT_FALSE(logs.lines().empty()) << c.name;
    }
    std::free(out);
  }
}
