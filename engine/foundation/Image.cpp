/*
 * Decodes encoded image bytes into a pixel buffer owned by Image, and writes RGBA8888 or RGB888
 * pixels back out as PNG or JPEG. The two file entry points read the bytes and hand them to
 * initWithImageData. It unwraps KTZ or gzip data, then initWithDecodedData uses detectFormat's
 * signature checks to pick a decoder, trying the TGA loader last. Each decoder calls
 * allocatePixels, which first drops any earlier pixels, and fills _data, the size, _renderFormat
 * and the alpha flag; on failure it releases what it allocated. libpng and libjpeg report errors
 * by longjmp back to a setjmp in the calling method, and libtiff reads from memory through the
 * MemorySource callbacks.
 */
#include "foundation/Image.h"

#include <fcntl.h>
#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>
#include <unistd.h>
#include <webp/decode.h>

#include <algorithm>
#include <cctype>
#include <csetjmp>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/FileUtils.h"
#include "foundation/Log.h"
#include "foundation/TGAlib.h"
#include "foundation/ZipUtils.h"

namespace kite {

namespace {

// PNG -----------------------------------------------------------------------

struct MemorySource {
  // Borrowed bytes being read; offset is the read position, which the callbacks keep at or below
  // size.
  const unsigned char* data;
  size_t size;
  size_t offset;
};

// libpng pulls input through this; checking against size - offset cannot wrap because offset never
// passes size. png_error does not return: it ends in pngError's longjmp.
void pngReadCallback(png_structp png, png_bytep out, png_size_t length) {
  auto* src = static_cast<MemorySource*>(png_get_io_ptr(png));
  if (length > src->size - src->offset) png_error(png, "pngReaderCallback failed");
  std::memcpy(out, src->data + src->offset, length);
  src->offset += length;
}

// Must not return to libpng: the longjmp resumes at the setjmp in initWithPngData or
// saveImageToPNG, which then cleans up.
void pngError(png_structp png, png_const_charp message) {
  log("Image: libpng error: %s", message);
  png_longjmp(png, 1);
}

// Warnings are dropped; only errors are logged.
void pngWarning(png_structp, png_const_charp) {}

// A short write raises a libpng error, so encoding stops and saveImageToPNG abandons the file.
void pngWriteCallback(png_structp png, png_bytep data, png_size_t length) {
  auto* file = static_cast<FILE*>(png_get_io_ptr(png));
  if (std::fwrite(data, 1, length, file) != length) png_error(png, "write failed");
}

void pngFlushCallback(png_structp png) { std::fflush(static_cast<FILE*>(png_get_io_ptr(png))); }

// JPEG ----------------------------------------------------------------------

struct JpegError {
  // base must be the first member: libjpeg holds only a jpeg_error_mgr pointer, which
  // jpegErrorExit casts back to the whole JpegError to reach jump.
  jpeg_error_mgr base;
  jmp_buf jump;
};

// Replaces libjpeg's default error_exit: the message is logged and control jumps back to the
// setjmp of the decode or encode call instead of returning to libjpeg.
void jpegErrorExit(j_common_ptr info) {
  auto* err = reinterpret_cast<JpegError*>(info->err);
  char message[JMSG_LENGTH_MAX];
  (*info->err->format_message)(info, message);
  log("Image: libjpeg error: %s", message);
  longjmp(err->jump, 1);
}

// Drops libjpeg warnings and trace messages while decoding.
void jpegSilent(j_common_ptr, int) {}

// TIFF ----------------------------------------------------------------------

tmsize_t tiffRead(thandle_t handle, void* buffer, tmsize_t size) {
  auto* src = static_cast<MemorySource*>(handle);
  // A negative size or more than the remaining bytes is refused whole by returning 0, so no
  // partial copy happens.
  if (size < 0 || static_cast<size_t>(size) > src->size - src->offset) return 0;
  // Copied in pieces of at most 2^31 bytes.
  size_t left = static_cast<size_t>(size);
  auto* out = static_cast<unsigned char*>(buffer);
  while (left > 0) {
    const size_t piece = std::min<size_t>(left, size_t(1) << 31);
    std::memcpy(out, src->data + src->offset, piece);
    src->offset += piece;
    out += piece;
    left -= piece;
  }
  // Reports the full size only after every piece has been copied.
  return size;
}

// Seeks within the same MemorySource. toff_t is unsigned, so each bound also rejects huge values;
// with size 100, SEEK_SET to 99 succeeds and to 100 fails. SEEK_END counts back from the last
// byte, so offset 0 lands on size - 1.
toff_t tiffSeek(thandle_t handle, toff_t offset, int whence) {
  auto* src = static_cast<MemorySource*>(handle);
  const toff_t failed = static_cast<toff_t>(-1);
  switch (whence) {
    case SEEK_SET:
      if (offset >= src->size) return failed;
      src->offset = static_cast<size_t>(offset);
      break;
    case SEEK_CUR:
      if (offset >= src->size - src->offset) return failed;
      src->offset += static_cast<size_t>(offset);
      break;
    case SEEK_END:
      if (offset >= src->size) return failed;
      src->offset = src->size - 1 - static_cast<size_t>(offset);
      break;
    default:
      return failed;
  }
  return src->offset;
}

// The stream is read-only: writes report 0 bytes and closing has nothing to free.
tmsize_t tiffWrite(thandle_t, void*, tmsize_t) { return 0; }
int tiffClose(thandle_t) { return 0; }
toff_t tiffSize(thandle_t handle) { return static_cast<MemorySource*>(handle)->size; }
// Returning 0 means the data is not memory-mapped, so libtiff reads through tiffRead.
int tiffMap(thandle_t, void**, toff_t*) { return 0; }
void tiffUnmap(thandle_t, void*, toff_t) {}

void tiffErrorHandler(const char* module, const char* format, va_list args) {
  // vsnprintf truncates longer messages to fit the 512 bytes.
  char message[512];
  std::vsnprintf(message, sizeof(message), format, args);
  log("Image: libtiff error: %s%s%s", module ? module : "", module ? ": " : "", message);
}

void installTiffHandlers() {
  // A function-local static is initialised once, so the process-wide handlers are set on the first
  // TIFF decode only; the null warning handler silences warnings.
  static const bool installed = [] {
    TIFFSetErrorHandler(tiffErrorHandler);
    TIFFSetWarningHandler(nullptr);
    return true;
  }();
  (void)installed;
}

}  // namespace

// ---------------------------------------------------------------------------

Image::Image() = default;

Image::~Image() { releasePixels(); }

// Two ownership modes. With _unpack set, each level was allocated with new[] and _data is the
// first of them, so deleting the levels frees _data too. Otherwise _data came from malloc and the
// mipmap entries point into it. Width, height and render format are left as they were.
void Image::releasePixels() {
  if (_unpack) {
    for (int i = 0; i < _numberOfMipmaps; ++i) delete[] _mipmaps[i].address;
  } else {
    std::free(_data);
  }
  _data = nullptr;
  _dataLen = 0;
  _unpack = false;
  _numberOfMipmaps = 0;
  for (auto& m : _mipmaps) m = MipmapInfo();
}

// Every decoder calls this without releasing first. At least one byte is requested so a zero or
// negative length still yields a non-null buffer.
bool Image::allocatePixels(ssize_t length) {
  releasePixels();
  _data = static_cast<unsigned char*>(std::malloc(length > 0 ? size_t(length) : 1));
  if (!_data) {
    log("Image: out of memory for %zd bytes", length);
    return false;
  }
  _dataLen = length;
  return true;
}

bool Image::initWithImageFile(const std::string& path) {
  FileUtils* files = FileUtils::getInstance();
  if (!files) return false;
  // The resolved path is stored even when reading then fails.
  _filePath = files->fullPathForFilename(path);
  Data data = files->getDataFromFile(_filePath);
  if (data.isNull()) {
    log("Image: cannot read %s", path.c_str());
    return false;
  }
  return initWithImageData(data.getBytes(), data.getSize());
}

bool Image::initWithImageFileThreadSafe(const std::string& fullpath) {
  FileUtils* files = FileUtils::getInstance();
  if (!files) return false;
  // The path is used as given, without fullPathForFilename.
  _filePath = fullpath;
  Data data = files->getDataFromFile(fullpath);
  if (data.isNull()) {
    log("Image: cannot read %s", fullpath.c_str());
    return false;
  }
  return initWithImageData(data.getBytes(), data.getSize());
}

bool Image::initWithImageData(const unsigned char* data, ssize_t dataLen) {
  // KTZ is tested before gzip; plain data is decoded straight from the caller's buffer, with no
  // copy.
  if (!data || dataLen < 1) {
    log("Image: no data to decode");
    return false;
  }
  unsigned char* unpacked = nullptr;
  ssize_t unpackedLen = 0;
  if (ZipUtils::isKTZBuffer(data, dataLen)) {
    unpackedLen = ZipUtils::inflateKTZBuffer(data, dataLen, &unpacked);
  } else if (ZipUtils::isGZipBuffer(data, dataLen)) {
    unpackedLen = ZipUtils::inflateMemory(data, dataLen, &unpacked);
  } else {
    const bool ok = initWithDecodedData(data, dataLen);
    // Failure resets the render format, so getBitPerPixel, hasAlpha and isCompressed report 0 and
    // false.
    if (!ok) _renderFormat = PixelFormat::NONE;
    return ok;
  }
  // The unwrapped buffer is freed on every path, including when inflation returned a length but no
  // buffer.
  if (!unpacked || unpackedLen <= 0) {
    std::free(unpacked);
    log("Image: cannot unwrap compressed image data");
    return false;
  }
  const bool ok = initWithDecodedData(unpacked, unpackedLen);
  std::free(unpacked);
  if (!ok) _renderFormat = PixelFormat::NONE;
  return ok;
}

bool Image::initWithDecodedData(const unsigned char* data, ssize_t dataLen) {
  // The detected type is stored before decoding, so it stays set if the decoder fails.
  _fileType = detectFormat(data, dataLen);
  switch (_fileType) {
    case Format::PNG: return initWithPngData(data, dataLen);
    case Format::JPG: return initWithJpgData(data, dataLen);
    case Format::TIFF: return initWithTiffData(data, dataLen);
    case Format::WEBP: return initWithWebpData(data, dataLen);
    case Format::PVR: return initWithPVRData(data, dataLen);
    case Format::ETC: return initWithETCData(data, dataLen);
    case Format::S3TC: return initWithS3TCData(data, dataLen);
    case Format::ATITC: return initWithATITCData(data, dataLen);
    default: break;
  }
  // TGA has no signature detectFormat checks, so it is tried only after every other format missed.
  sImageTGA* tga = tgaLoadBuffer(data, static_cast<long>(dataLen));
  bool ok = false;
  if (tga && tga->status == TGA_OK) {
    ok = initWithTGAData(tga);
  } else {
    log("Image: unrecognised image data (%zd bytes)", dataLen);
    // A buffer left by a failed load is freed here, before the loader's record is destroyed.
    if (tga) {
      std::free(tga->imageData);
      tga->imageData = nullptr;
    }
  }
  if (tga) {
    // initWithTGAData moved the pixel buffer into _data, so the record no longer points at it when
    // it is destroyed.
    if (ok) tga->imageData = nullptr;  // taken over
    tgaDestroy(tga);
  }
  return ok;
}

bool Image::initWithRawData(const unsigned char* data, ssize_t dataLen, int width, int height,
                            int bitsPerComponent, bool preMulti) {
  (void)bitsPerComponent;
  // bitsPerComponent is ignored: the pixels are always copied as 4-byte RGBA8888.
  if (!data || exceedsImagePixelCap(width, height)) {
    log("Image: refusing raw data of %d x %d", width, height);
    return false;
  }
  // For example 2 x 3 pixels need 24 bytes; any bytes past that are not copied.
  const ssize_t needed = ssize_t(width) * height * 4;
  if (dataLen < needed) {
    log("Image: raw data of %zd bytes is shorter than %d x %d x 4", dataLen, width, height);
    return false;
  }
  if (!allocatePixels(needed)) return false;
  _width = width;
  _height = height;
  _hasPremultipliedAlpha = preMulti;
  _renderFormat = PixelFormat::RGBA8888;
  _fileType = Format::RAW_DATA;
  std::memcpy(_data, data, size_t(needed));
  return true;
}

// Detection ------------------------------------------------------------------

bool Image::isPng(const unsigned char* data, ssize_t dataLen) {
  static const unsigned char kSignature[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  // dataLen > 8 requires at least 9 bytes, one past the 8-byte signature.
  return dataLen > 8 && std::memcmp(data, kSignature, 8) == 0;
}

bool Image::isJpg(const unsigned char* data, ssize_t dataLen) {
  // FF D8 opens a JPEG stream.
  return dataLen > 4 && data[0] == 0xFF && data[1] == 0xD8;
}

bool Image::isTiff(const unsigned char* data, ssize_t dataLen) {
  // "II" (little-endian) or "MM" (big-endian), then the value 42 in that byte order.
  return dataLen > 4 && ((data[0] == 'I' && data[1] == 'I' && data[2] == 42 && data[3] == 0) ||
                         (data[0] == 'M' && data[1] == 'M' && data[2] == 0 && data[3] == 42));
}

bool Image::isWebp(const unsigned char* data, ssize_t dataLen) {
  // A RIFF container with "WEBP" as its form type at offset 8.
  return dataLen > 12 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WEBP", 4) == 0;
}

bool Image::isPvr(const unsigned char* data, ssize_t dataLen) {
  // Version 2 has "PVR!" at offset 44 and version 3 starts with "PVR\x03"; 52 bytes cover either
  // header.
  return dataLen >= 52 &&
         (std::memcmp(data + 44, "PVR!", 4) == 0 || std::memcmp(data, "PVR\x03", 4) == 0);
}

bool Image::isS3TC(const unsigned char* data, ssize_t dataLen) {
  return dataLen >= 128 && std::memcmp(data, "DDS", 3) == 0;
}

bool Image::isATITC(const unsigned char* data, ssize_t dataLen) {
  // The KTX identifier starts with one byte before "KTX", so the compare begins at offset 1; 68
  // bytes are the 64-byte header plus the 4-byte word after it.
  return dataLen >= 68 && std::memcmp(data + 1, "KTX", 3) == 0;
}

Image::Format Image::detectFormat(const unsigned char* data, ssize_t dataLen) {
  // The first matching test wins, so the order sets priority when data would pass more than one.
  if (!data || dataLen <= 0) return Format::UNKNOWN;
  if (isPng(data, dataLen)) return Format::PNG;
  if (isJpg(data, dataLen)) return Format::JPG;
  if (isTiff(data, dataLen)) return Format::TIFF;
  if (isWebp(data, dataLen)) return Format::WEBP;
  if (isPvr(data, dataLen)) return Format::PVR;
  if (isEtc(data, dataLen)) return Format::ETC;
  if (isS3TC(data, dataLen)) return Format::S3TC;
  if (isATITC(data, dataLen)) return Format::ATITC;
  return Format::UNKNOWN;
}

// Properties -----------------------------------------------------------------

int Image::getBitPerPixel() const {
  // A format missing from pixelFormatInfoMap reports 0 bits, and hasAlpha and isCompressed report
  // false for it.
  const auto& map = pixelFormatInfoMap();
  auto it = map.find(_renderFormat);
  return it == map.end() ? 0 : it->second.bpp;
}

bool Image::hasAlpha() const {
  const auto& map = pixelFormatInfoMap();
  auto it = map.find(_renderFormat);
  return it != map.end() && it->second.alpha;
}

bool Image::isCompressed() const {
  const auto& map = pixelFormatInfoMap();
  auto it = map.find(_renderFormat);
  return it != map.end() && it->second.compressed;
}

void Image::premultipliedAlpha() {
  if (_renderFormat != PixelFormat::RGBA8888 || !_data) return;
  const int64_t pixels = int64_t(_width) * _height;
  unsigned char* p = _data;
  // Stops at whichever comes first, width x height pixels or the end of _dataLen.
  for (int64_t i = 0; i < pixels && (i + 1) * 4 <= _dataLen; ++i, p += 4) {
    // Multiplying by a + 1 and shifting by 8 stands in for dividing by 255: a = 255 keeps c (c *
    // 256 >> 8), a = 0 gives 0, and c = 200 with a = 128 gives 200 * 129 >> 8 = 100.
    const unsigned a = p[3] + 1u;
    p[0] = static_cast<unsigned char>((p[0] * a) >> 8);
    p[1] = static_cast<unsigned char>((p[1] * a) >> 8);
    p[2] = static_cast<unsigned char>((p[2] * a) >> 8);
  }
  _hasPremultipliedAlpha = true;
}

// Plain decoders ---------------------------------------------------------------

bool Image::initWithPngData(const unsigned char* data, ssize_t dataLen) {
  // The signature is checked again because this decoder can be called without detectFormat.
  if (dataLen < 8 || png_sig_cmp(data, 0, 8) != 0) {
    log("Image: not PNG data");
    return false;
  }
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return false;
  }
  // Both are changed between setjmp and a possible longjmp; as volatile they keep their values
  // when the jump returns here.
  png_bytep* volatile rows = nullptr;
  volatile bool ok = false;
  MemorySource source{data, static_cast<size_t>(dataLen), 0};

  // setjmp returns 0 on the first pass; after pngError's longjmp it returns nonzero and control
  // falls through to the cleanup below.
  if (setjmp(png_jmpbuf(png)) == 0) {
    png_set_read_fn(png, &source, pngReadCallback);
    png_read_info(png, info);

    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const int bitDepth = png_get_bit_depth(png, info);
    const int colorType = png_get_color_type(png, info);
    if (exceedsImageLimits(width, height)) {
      log("Image: PNG of %u x %u is too large", width, height);
      png_error(png, "image too large");
    }
    // zlib expands at most 1032-fold, so the file's rows must fit in that.
    const uint64_t fileRowBytes = uint64_t(height) * (1 + png_get_rowbytes(png, info));
    // For example 1,000 bytes of file can inflate to at most 1,032,000 bytes, while 10000 rows of
    // RGBA8 at 10000 pixels need 10000 x 40001 bytes, so such an image is refused before any
    // allocation.
    if (fileRowBytes > 1032 * uint64_t(dataLen)) {
      log("Image: %zd bytes of PNG data cannot hold %u x %u pixels", dataLen, width, height);
      png_error(png, "image larger than its data");
    }
    // These transforms leave 8-bit samples in one of four colour types. png_read_update_info must
    // follow them so the colour type and row size read next reflect the output, not the file.
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (bitDepth == 16) png_set_strip_16(png);
    if (bitDepth < 8) png_set_packing(png);
    png_read_update_info(png, info);

    switch (png_get_color_type(png, info)) {
      case PNG_COLOR_TYPE_GRAY: _renderFormat = PixelFormat::I8; break;
      case PNG_COLOR_TYPE_GRAY_ALPHA: _renderFormat = PixelFormat::AI88; break;
      case PNG_COLOR_TYPE_RGB: _renderFormat = PixelFormat::RGB888; break;
      case PNG_COLOR_TYPE_RGB_ALPHA: _renderFormat = PixelFormat::RGBA8888; break;
      default: png_error(png, "unexpected colour type");
    }
    const size_t rowBytes = png_get_rowbytes(png, info);
    _width = static_cast<int>(width);
    _height = static_cast<int>(height);
    if (!allocatePixels(ssize_t(rowBytes) * height)) png_error(png, "out of memory");
    rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * height));
    if (!rows) png_error(png, "out of memory");
    // Each row pointer is _data + i * rowBytes, so libpng writes the image straight into the pixel
    // buffer.
    for (png_uint_32 i = 0; i < height; ++i) rows[i] = _data + i * rowBytes;
    png_read_image(png, rows);
    png_read_end(png, nullptr);

    // Only RGBA is premultiplied on load; grey-alpha keeps straight alpha and the flag says so.
    if (_renderFormat == PixelFormat::RGBA8888)
      premultipliedAlpha();
    else
      _hasPremultipliedAlpha = false;
    ok = true;
  }
  // Reached after success and after a longjmp; rows may still be null here.
  std::free(rows);
  png_destroy_read_struct(&png, &info, nullptr);
  // Drops pixels a failed decode may have partly written.
  if (!ok) releasePixels();
  return ok;
}

bool Image::initWithJpgData(const unsigned char* data, ssize_t dataLen) {
  jpeg_decompress_struct cinfo;
  JpegError err;
  cinfo.err = jpeg_std_error(&err.base);
  // Errors jump back to the setjmp below instead of ending the process.
  err.base.error_exit = jpegErrorExit;
  err.base.emit_message = jpegSilent;
  volatile bool ok = false;

  if (setjmp(err.jump) == 0) {
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(dataLen));
    jpeg_read_header(&cinfo, TRUE);
    // Grey stays one channel; every other colour space is requested as RGB.
    if (cinfo.jpeg_color_space == JCS_GRAYSCALE) {
      cinfo.out_color_space = JCS_GRAYSCALE;
      _renderFormat = PixelFormat::I8;
    } else {
      cinfo.out_color_space = JCS_RGB;
      _renderFormat = PixelFormat::RGB888;
    }
    // Too-large images only log; ok stays false, so the shared cleanup below runs.
    if (exceedsImageLimits(cinfo.image_width, cinfo.image_height)) {
      log("Image: JPEG of %u x %u is too large", cinfo.image_width, cinfo.image_height);
    } else {
      jpeg_start_decompress(&cinfo);
      _width = static_cast<int>(cinfo.output_width);
      _height = static_cast<int>(cinfo.output_height);
      _hasPremultipliedAlpha = false;
      // For example a 640-pixel-wide RGB image has 1920-byte rows.
      const size_t rowBytes = size_t(cinfo.output_width) * cinfo.output_components;
      if (allocatePixels(ssize_t(rowBytes) * _height)) {
        // One scanline per call, written directly into its row of _data.
        while (cinfo.output_scanline < cinfo.output_height) {
          JSAMPROW row = _data + size_t(cinfo.output_scanline) * rowBytes;
          jpeg_read_scanlines(&cinfo, &row, 1);
        }
        ok = true;
      }
    }
  }
  // Runs on every path, including after a longjmp from jpegErrorExit.
  jpeg_destroy_decompress(&cinfo);
  if (!ok) releasePixels();
  return ok;
}

bool Image::initWithTiffData(const unsigned char* data, ssize_t dataLen) {
  // Sets the process-wide libtiff handlers on first use.
  installTiffHandlers();
  MemorySource source{data, static_cast<size_t>(dataLen), 0};
  TIFF* tif = TIFFClientOpen("file.tif", "r", &source, tiffRead, tiffWrite, tiffSeek, tiffClose,
                             tiffSize, tiffMap, tiffUnmap);
  if (!tif) {
    log("Image: cannot open TIFF data");
    return false;
  }
  bool ok = false;
  uint32_t w = 0, h = 0;
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
  if (exceedsImageLimits(w, h)) {
    log("Image: TIFF of %u x %u refused", w, h);
  } else {
    const size_t npixels = size_t(w) * h;
    auto* raster = static_cast<uint32_t*>(_TIFFmalloc(tmsize_t(npixels * sizeof(uint32_t))));
    // The raster holds one uint32_t per pixel with the first row at the top; it is then copied
    // byte for byte into the 4-byte-per-pixel buffer.
    if (raster && TIFFReadRGBAImageOriented(tif, w, h, raster, ORIENTATION_TOPLEFT, 0)) {
      if (allocatePixels(ssize_t(npixels) * 4)) {
        _width = int(w);
        _height = int(h);
        _renderFormat = PixelFormat::RGBA8888;
        std::memcpy(_data, raster, npixels * 4);
        _hasPremultipliedAlpha = true;
        ok = true;
      }
    } else {
      log("Image: cannot read TIFF pixels");
    }
    if (raster) _TIFFfree(raster);
  }
  TIFFClose(tif);
  return ok;
}

bool Image::initWithWebpData(const unsigned char* data, ssize_t dataLen) {
  WebPDecoderConfig config;
  if (!WebPInitDecoderConfig(&config)) return false;
  // Only the header is read here; a zero width or height is refused.
  if (WebPGetFeatures(data, size_t(dataLen), &config.input) != VP8_STATUS_OK ||
      config.input.width == 0 || config.input.height == 0) {
    log("Image: invalid WebP data");
    return false;
  }
  if (exceedsImageLimits(config.input.width, config.input.height)) {
    log("Image: WebP of %d x %d refused", config.input.width, config.input.height);
    return false;
  }
  _width = config.input.width;
  _height = config.input.height;
  _renderFormat = PixelFormat::RGBA8888;
  _hasPremultipliedAlpha = false;
  // The decoder writes straight into _data: external memory with a width * 4 stride and the whole
  // buffer's size.
  if (!allocatePixels(ssize_t(_width) * _height * 4)) return false;
  config.output.colorspace = MODE_RGBA;
  config.output.is_external_memory = 1;
  config.output.u.RGBA.rgba = _data;
  config.output.u.RGBA.stride = _width * 4;
  config.output.u.RGBA.size = size_t(_dataLen);
  if (WebPDecode(data, size_t(dataLen), &config) != VP8_STATUS_OK) {
    log("Image: WebP decoding failed");
    releasePixels();
    return false;
  }
  return true;
}

bool Image::initWithTGAData(sImageTGA* tga) {
  // Types 2 and 10 are taken as true colour, with the pixel depth choosing the format; type 3 is
  // accepted only at 8 bits, as grey.
  const bool trueColour = tga->type == 2 || tga->type == 10;
  bool ok = true;
  if (trueColour) {
    switch (tga->pixelDepth) {
      case 16: _renderFormat = PixelFormat::RGB5A1; break;
      case 24: _renderFormat = PixelFormat::RGB888; break;
      case 32: _renderFormat = PixelFormat::RGBA8888; break;
      default: ok = false;
    }
  } else if (tga->type == 3 && tga->pixelDepth == 8) {
    _renderFormat = PixelFormat::I8;
  } else {
    ok = false;
  }
  if (!ok) {
    log("Image: unsupported TGA type %d with %d bits per pixel", tga->type, tga->pixelDepth);
    // On refusal the loader's buffer is freed here and its pointer cleared, so initWithDecodedData
    // does not free it again.
    std::free(tga->imageData);
    tga->imageData = nullptr;
    return false;
  }
  releasePixels();
  _width = tga->width;
  _height = tga->height;
  // Takes over the loader's buffer instead of copying it; _dataLen is derived, e.g. 100 x 50 at 24
  // bits gives 15000 bytes.
  _data = tga->imageData;
  _dataLen = ssize_t(_width) * _height * tga->pixelDepth / 8;
  _fileType = Format::TGA;
  _hasPremultipliedAlpha = false;
  return true;
}

// Saving -----------------------------------------------------------------------

bool Image::saveToFile(const std::string& filename, bool isToRGB) {
  // Pixels must cover width x height at the format's bytes per pixel, e.g. 3 per pixel for RGB888.
  if (!_data || _width <= 0 || _height <= 0 ||
      (_renderFormat != PixelFormat::RGBA8888 && _renderFormat != PixelFormat::RGB888) ||
      _dataLen < ssize_t(_width) * _height * (getBitPerPixel() / 8)) {
    log("Image: only RGBA8888 or RGB888 images can be saved (%s)", filename.c_str());
    return false;
  }
  std::string lower = filename;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // The lower-cased path is searched anywhere for ".png", so "A.PNG" matches and every other name
  // is written as JPEG.
  if (lower.find(".png") != std::string::npos) return saveImageToPNG(filename, isToRGB);
  return saveImageToJPG(filename);
}

bool Image::saveImageToPNG(const std::string& filePath, bool isToRGB) {
  // With isToRGB the alpha byte is dropped: 3 channels are written while the source is still read
  // 4 bytes per pixel.
  const bool alpha = hasAlpha() && !isToRGB;
  const int channels = alpha ? 4 : 3;
  const int sourceChannels = hasAlpha() ? 4 : 3;
  const size_t rowBytes = size_t(_width) * channels;

  // PNG stores straight alpha: premultiplied pixels are divided back out.
  unsigned char* pixels = static_cast<unsigned char*>(std::malloc(rowBytes * _height));
  if (!pixels) return false;
  const unsigned char* src = _data;
  unsigned char* dst = pixels;
  for (int64_t i = 0, n = int64_t(_width) * _height; i < n; ++i, src += sourceChannels) {
    if (alpha) {
      const unsigned a = src[3];
      for (int k = 0; k < 3; ++k)
        dst[k] = a == 0 ? 0 : static_cast<unsigned char>(std::min(255u, (src[k] * 255u + a / 2) / a));
      dst[3] = src[3];
    } else {
      std::memcpy(dst, src, 3);
    }
    dst += channels;
  }

  FileReplacement out(filePath);
  volatile bool ok = false;
  if (out.stream()) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // If either libpng structure cannot be created, ok stays false and the file is abandoned
    // below.
    if (png && info && setjmp(png_jmpbuf(png)) == 0) {
      png_set_write_fn(png, out.stream(), pngWriteCallback, pngFlushCallback);
      png_set_IHDR(png, info, _width, _height, 8, alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
                   PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
      png_write_info(png, info);
      for (int y = 0; y < _height; ++y) png_write_row(png, pixels + size_t(y) * rowBytes);
      png_write_end(png, info);
      ok = true;
    }
    png_destroy_write_struct(&png, &info);
    // Success also needs commit to succeed; a failed encode goes through abandon with its reason.
    ok = ok ? out.commit() : out.abandon("the encoder failed");
  } else {
    out.commit();  // logs why the file cannot be made
  }
  std::free(pixels);
  return ok;
}

bool Image::saveImageToJPG(const std::string& filePath) {
  // JPEG has no alpha: 3 bytes are taken from each pixel, stepping 4 bytes when the source is
  // RGBA.
  const int sourceChannels = hasAlpha() ? 4 : 3;
  const size_t rowBytes = size_t(_width) * 3;
  unsigned char* row = static_cast<unsigned char*>(std::malloc(rowBytes));
  if (!row) return false;

  FileReplacement out(filePath);
  volatile bool ok = false;
  if (out.stream()) {
    jpeg_compress_struct cinfo;
    JpegError err;
    cinfo.err = jpeg_std_error(&err.base);
    err.base.error_exit = jpegErrorExit;
    if (setjmp(err.jump) == 0) {
      jpeg_create_compress(&cinfo);
      jpeg_stdio_dest(&cinfo, out.stream());
      cinfo.image_width = _width;
      cinfo.image_height = _height;
      cinfo.input_components = 3;
      cinfo.in_color_space = JCS_RGB;
      jpeg_set_defaults(&cinfo);
      // Quality 100 with every sampling factor at 1, so colour is not subsampled.
      jpeg_set_quality(&cinfo, 100, TRUE);
      for (int c = 0; c < cinfo.num_components; ++c)  // full-resolution colour
        cinfo.comp_info[c].h_samp_factor = cinfo.comp_info[c].v_samp_factor = 1;
      jpeg_start_compress(&cinfo, TRUE);
      while (cinfo.next_scanline < cinfo.image_height) {
        // The source row starts at scanline x width x sourceChannels; the row buffer is refilled
        // for each scanline.
        const unsigned char* src = _data + size_t(cinfo.next_scanline) * _width * sourceChannels;
        for (int x = 0; x < _width; ++x) std::memcpy(row + x * 3, src + x * sourceChannels, 3);
        JSAMPROW r = row;
        jpeg_write_scanlines(&cinfo, &r, 1);
      }
      jpeg_finish_compress(&cinfo);
      ok = true;
    }
    jpeg_destroy_compress(&cinfo);
    // As with PNG, only a finished encode and a successful commit return true.
    ok = ok ? out.commit() : out.abandon("the encoder failed");
  } else {
    out.commit();  // logs why the file cannot be made
  }
  std::free(row);
  return ok;
}

}  // namespace kite
