// PNG decoding through Image against libpng called directly on the same
// bytes (same transforms, one buffer); Image should reach 0.9x or better.
#include <benchmark/benchmark.h>
#include <png.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundation/Image.h"

namespace {

// Builds a w by h RGBA PNG in memory, with pixels that follow a fixed pattern so every run decodes
// identical bytes.
std::vector<unsigned char> makePng(int w, int h) {
  std::vector<unsigned char> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng hands over encoded bytes in chunks; the callback appends each chunk to the vector
  // passed as the io pointer, and no flush function is given.
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep d, png_size_t n) {
        auto* o = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(p));
        o->insert(o->end(), d, d + n);
      },
      nullptr);
  // 8-bit RGBA without interlacing, so each row is exactly w * 4 bytes, the size of the row buffer
  // below.
  png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<unsigned char> row(size_t(w) * 4);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // Each channel comes from x and y, cut to a byte. For x = 100 and y = 1: R = 301 mod 256 =
      // 45, G = 101, B = 100 >> 4 = 6, A = 128 + 101 = 229. Alpha stays within 128..255, so
      // premultiplication changes every pixel.
      row[x * 4] = uint8_t(x * 3 + y);
      row[x * 4 + 1] = uint8_t(x ^ y);
      row[x * 4 + 2] = uint8_t((x * y) >> 4);
      row[x * 4 + 3] = uint8_t(128 + ((x + y) & 127));
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

// The function-local static encodes the 512 x 512 sample on the first call and shares it with both
// benchmarks, so encoding is never timed.
const std::vector<unsigned char>& sample() {
  static const std::vector<unsigned char> bytes = makePng(512, 512);
  return bytes;
}

struct Source {
  const unsigned char* data;
  size_t size, offset;
};

// Decodes into one malloc'd buffer and then premultiplies, matching the work Image does for the
// same bytes.
void directDecode(const std::vector<unsigned char>& bytes) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  Source src{bytes.data(), bytes.size(), 0};
  // Each read copies n bytes from the current offset and moves the offset past them.
  png_set_read_fn(png, &src, [](png_structp p, png_bytep out, png_size_t n) {
    auto* s = static_cast<Source*>(png_get_io_ptr(p));
    std::memcpy(out, s->data + s->offset, n);
    s->offset += n;
  });
  png_read_info(png, info);
  const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
  // No transforms are requested, so for this RGBA sample rowBytes is 512 * 4 = 2048, and the loop
  // below can rely on 4 bytes per pixel.
  png_read_update_info(png, info);
  const size_t rowBytes = png_get_rowbytes(png, info);
  auto* pixels = static_cast<unsigned char*>(std::malloc(rowBytes * h));
  std::vector<png_bytep> rows(h);
  for (png_uint_32 i = 0; i < h; ++i) rows[i] = pixels + i * rowBytes;
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  // The same premultiplication Image applies to RGBA results.
  for (size_t i = 0; i < size_t(w) * h; ++i) {
    unsigned char* p = pixels + i * 4;
    // Adding 1 to alpha lets >> 8 stand in for division by 255. Alpha 255 gives a = 256, which
    // leaves the channel unchanged. Alpha 128 gives a = 129, so 200 becomes 25800 >> 8 = 100.
    const unsigned a = p[3] + 1u;
    p[0] = uint8_t((p[0] * a) >> 8);
    p[1] = uint8_t((p[1] * a) >> 8);
    p[2] = uint8_t((p[2] * a) >> 8);
  }
  benchmark::DoNotOptimize(pixels);
  std::free(pixels);
  png_destroy_read_struct(&png, &info, nullptr);
}

void BM_PngDirectLibpng(benchmark::State& state) {
  const auto& bytes = sample();
  for (auto _ : state) directDecode(bytes);
  // Counts decoded RGBA bytes (512 * 512 * 4 = 1,048,576 per iteration), not PNG bytes, so both
  // benchmarks report the same throughput basis.
  state.SetBytesProcessed(int64_t(state.iterations()) * 512 * 512 * 4);
}
BENCHMARK(BM_PngDirectLibpng)->Unit(benchmark::kMillisecond);

void BM_PngImage(benchmark::State& state) {
  const auto& bytes = sample();
  for (auto _ : state) {
    kite::Image image;
    // A fresh Image on each iteration decodes and is destroyed within the timed loop.
    benchmark::DoNotOptimize(image.initWithImageData(bytes.data(), ssize_t(bytes.size())));
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * 512 * 512 * 4);
}
BENCHMARK(BM_PngImage)->Unit(benchmark::kMillisecond);

}  // namespace
