// Builders of encoded image and container fixtures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kite::test {

using Bytes = std::vector<unsigned char>;

Bytes zlibCompress(const Bytes& raw);
Bytes gzipCompress(const Bytes& raw);
// A "KTZ!" container: version, compression type, declared length, zlib body.
Bytes ktzWrap(const Bytes& raw, uint16_t version = 2, uint16_t compression = 0,
              int64_t declaredLength = -1, const char* signature = "KTZ!");

// Encodes pixels with libpng (colour type and bit depth as libpng names them;
// rows are packed as libpng expects for that depth). Palette images take
// `palette` (RGB triples) and `trns` (alpha per entry).
Bytes encodePng(int width, int height, int colorType, int bitDepth, const Bytes& rows,
                const Bytes& palette = {}, const Bytes& trns = {});
Bytes encodeJpeg(int width, int height, int components, const Bytes& pixels);
Bytes encodeTiff(int width, int height, const Bytes& rgba);
Bytes encodeWebp(int width, int height, const Bytes& rgba);
// A TGA file: header of the image type, pixel depth and row order, then body.
Bytes encodeTga(int type, int width, int height, int bitsPerPixel, bool topLeft, const Bytes& body);

void putLE16(Bytes& b, size_t at, uint32_t v);
void putLE32(Bytes& b, size_t at, uint32_t v);
void putBE16(Bytes& b, size_t at, uint32_t v);

// A fresh temporary directory for files a test writes.
std::string makeTempDir();
Bytes readFile(const std::string& path);
bool writeFile(const std::string& path, const Bytes& bytes);

}  // namespace kite::test
