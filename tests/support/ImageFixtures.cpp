/*
 * Builds encoded byte buffers for tests. Deflate streams come from zlib; PNG, JPEG, TIFF and
 * lossless WebP come from their libraries; TGA and "KTZ!" headers are laid out by hand with the
 * putLE/putBE helpers. Every encoder returns the whole file in memory. libtiff only writes to a
 * path, so encodeTiff goes through a temporary directory and readFile.
 */
#include "support/ImageFixtures.h"

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>
#include <webp/encode.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace kite::test {

namespace {
// Compresses in one deflate call with Z_FINISH. The output buffer is sized to deflateBound plus
// some slack, so the whole stream fits at once, and it is then trimmed to total_out. windowBits
// picks the wrapper as zlib defines it: 15 writes a zlib header and 15 + 16 a gzip header.
Bytes deflateWith(const Bytes& raw, int windowBits) {
  z_stream s{};
  deflateInit2(&s, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
  Bytes out(deflateBound(&s, raw.size()) + 32);
  s.next_in = const_cast<Bytef*>(raw.data());
  s.avail_in = static_cast<uInt>(raw.size());
  s.next_out = out.data();
  s.avail_out = static_cast<uInt>(out.size());
  deflate(&s, Z_FINISH);
  out.resize(s.total_out);
  deflateEnd(&s);
  return out;
}
}  // namespace

Bytes zlibCompress(const Bytes& raw) { return deflateWith(raw, 15); }
Bytes gzipCompress(const Bytes& raw) { return deflateWith(raw, 15 + 16); }

// Little-endian: 0x1234 stores 0x34 at `at` and 0x12 after it. `b` must already hold at + 2 bytes.
void putLE16(Bytes& b, size_t at, uint32_t v) {
  b[at] = v & 0xFF;
  b[at + 1] = (v >> 8) & 0xFF;
}
// Writes an 18-byte header in which only these fields are set: the type at byte 2, width and
// height at bytes 12 and 14 (little-endian), the pixel depth at byte 16, and the top-left origin
// bit 0x20 of the descriptor at byte 17. Every other field, the ID length among them, stays zero,
// so the body follows the header directly.
Bytes encodeTga(int type, int width, int height, int bitsPerPixel, bool topLeft, const Bytes& body) {
  Bytes b(18, 0);
  b[2] = uint8_t(type);
  putLE16(b, 12, uint32_t(width));
  putLE16(b, 14, uint32_t(height));
  b[16] = uint8_t(bitsPerPixel);
  b[17] = topLeft ? 0x20 : 0;
  b.insert(b.end(), body.begin(), body.end());
  return b;
}
void putLE32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = (v >> (8 * i)) & 0xFF;
}
void putBE16(Bytes& b, size_t at, uint32_t v) {
  b[at] = (v >> 8) & 0xFF;
  b[at + 1] = v & 0xFF;
}

// Writes a 16-byte header: four signature bytes, the compression field at byte 4 and the version
// at byte 6 (both big-endian), zeros at bytes 8 to 11, and the declared length at byte 12. The
// body is zlibCompress(raw) whatever the compression field says.
Bytes ktzWrap(const Bytes& raw, uint16_t version, uint16_t compression, int64_t declaredLength,
              const char* signature) {
  Bytes out(16, 0);
  std::memcpy(out.data(), signature, 4);
  putBE16(out, 4, compression);
  putBE16(out, 6, version);
  // A negative declaredLength means the true size: 300 raw bytes give 00 00 01 2C at bytes 12 to
  // 15.
  const uint32_t len = declaredLength < 0 ? uint32_t(raw.size()) : uint32_t(declaredLength);
  for (int i = 0; i < 4; ++i) out[12 + i] = (len >> (24 - 8 * i)) & 0xFF;
  Bytes body = zlibCompress(raw);
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

Bytes encodePng(int width, int height, int colorType, int bitDepth, const Bytes& rows,
                const Bytes& palette, const Bytes& trns) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports errors by a longjmp back to this point; the half-built file is dropped and an
  // empty buffer is returned.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep data, png_size_t n) {
        auto* o = static_cast<Bytes*>(png_get_io_ptr(p));
        o->insert(o->end(), data, data + n);
      },
      nullptr);
  png_set_IHDR(png, info, width, height, bitDepth, colorType, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!palette.empty()) {
    std::vector<png_color> colors(palette.size() / 3);
    for (size_t i = 0; i < colors.size(); ++i)
      colors[i] = {palette[3 * i], palette[3 * i + 1], palette[3 * i + 2]};
    png_set_PLTE(png, info, colors.data(), static_cast<int>(colors.size()));
  }
  if (!trns.empty())
    png_set_tRNS(png, info, trns.data(), static_cast<int>(trns.size()), nullptr);
  png_write_info(png, info);
  // The row stride comes from libpng for the IHDR just set, so `rows` must hold height times that
  // many bytes.
  const size_t rowBytes = png_get_rowbytes(png, info);
  for (int y = 0; y < height; ++y)
    png_write_row(png, const_cast<png_bytep>(rows.data() + y * rowBytes));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

Bytes encodeJpeg(int width, int height, int components, const Bytes& pixels) {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* mem = nullptr;
  unsigned long memSize = 0;
  // libjpeg allocates the output with malloc and fills in mem and memSize when compression
  // finishes, which is why std::free is called below.
  jpeg_mem_dest(&c, &mem, &memSize);
  c.image_width = width;
  c.image_height = height;
  c.input_components = components;
  c.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 100, TRUE);
  jpeg_start_compress(&c, TRUE);
  while (c.next_scanline < c.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(pixels.data() + c.next_scanline * width * components);
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  Bytes out(mem, mem + memSize);
  std::free(mem);
  return out;
}

Bytes encodeTiff(int width, int height, const Bytes& rgba) {
  std::string dir = makeTempDir();
  std::string path = dir + "/t.tif";
  TIFF* t = TIFFOpen(path.c_str(), "w");
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, width);
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, height);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 4);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  uint16_t extra[] = {EXTRASAMPLE_ASSOCALPHA};
  TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, extra);
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, height);
  for (int y = 0; y < height; ++y)
    TIFFWriteScanline(t, const_cast<unsigned char*>(rgba.data() + y * width * 4), y, 0);
  TIFFClose(t);
  Bytes out = readFile(path);
  std::remove(path.c_str());
  std::remove(dir.c_str());
  return out;
}

Bytes encodeWebp(int width, int height, const Bytes& rgba) {
  uint8_t* out = nullptr;
  size_t n = WebPEncodeLosslessRGBA(rgba.data(), width, height, width * 4, &out);
  Bytes r(out, out + n);
  WebPFree(out);
  return r;
}

// If mkdtemp fails, this falls back to /tmp itself.
std::string makeTempDir() {
  char tmpl[] = "/tmp/kite_test_XXXXXX";
  const char* d = mkdtemp(tmpl);
  return d ? d : "/tmp";
}

// A missing or unreadable path yields an empty buffer.
Bytes readFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// True when the stream stayed good through both the open and the write.
bool writeFile(const std::string& path, const Bytes& bytes) {
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return bool(f);
}

}  // namespace kite::test
