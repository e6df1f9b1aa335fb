// Image: the GPU texture containers (PVR, PKM, DDS, KTX).
#include <cstdlib>
#include <cstring>
#include <new>
#include <unordered_map>

#include "foundation/BlockDecoders.h"
#include "foundation/ByteOrder.h"
#include "foundation/ETC1.h"
#include "foundation/Image.h"
#include "foundation/Log.h"
#include "foundation/PVRTC.h"
#include "foundation/RenderEnvironment.h"
#include "foundation/TGAlib.h"

namespace kite {

namespace {

// Joins two little-endian 32-bit words, the word at p as the low half.
uint64_t le64(const unsigned char* p) { return uint64_t(le32(p)) | (uint64_t(le32(p + 4)) << 32); }

// v & (v - 1) clears the lowest set bit, so only one set bit leaves 0 (64 & 63 = 0); zero is
// excluded explicitly.
bool isPowerOfTwo(uint32_t v) { return v != 0 && (v & (v - 1)) == 0; }

// The 64-bit version-3 format of an uncompressed layout: channel letters in
// bytes 0-3, their bit widths in bytes 4-7.
constexpr uint64_t channels(char c0, char c1, char c2, char c3, int w0, int w1, int w2, int w3) {
  // For the 'r','g','b','a' 8,8,8,8 layout the letters fill bytes 0-3 and 8 fills each of bytes
  // 4-7; an absent channel has letter 0 and width 0.
  return uint64_t(uint8_t(c0)) | (uint64_t(uint8_t(c1)) << 8) | (uint64_t(uint8_t(c2)) << 16) |
         (uint64_t(uint8_t(c3)) << 24) | (uint64_t(w0) << 32) | (uint64_t(w1) << 40) |
         (uint64_t(w2) << 48) | (uint64_t(w3) << 56);
}

const std::unordered_map<uint32_t, PixelFormat>& pvr2Formats() {
  // Keyed by the low byte of the version-2 flags word; a code not listed makes the load fail.
  static const std::unordered_map<uint32_t, PixelFormat> table = {
      {0x10, PixelFormat::RGBA4444}, {0x11, PixelFormat::RGB5A1},  {0x12, PixelFormat::RGBA8888},
      {0x13, PixelFormat::RGB565},   {0x15, PixelFormat::RGB888},  {0x16, PixelFormat::I8},
      {0x17, PixelFormat::AI88},     {0x18, PixelFormat::PVRTC2A}, {0x19, PixelFormat::PVRTC4A},
      {0x1A, PixelFormat::BGRA8888}, {0x1B, PixelFormat::A8},
  };
  return table;
}

const std::unordered_map<uint64_t, PixelFormat>& pvr3Formats() {
  // The small keys are compressed formats with zero upper 32 bits, while every channel layout has
  // a nonzero width in byte 4, so the two kinds of key cannot collide.
  static const std::unordered_map<uint64_t, PixelFormat> table = {
      {0, PixelFormat::PVRTC2},
      {1, PixelFormat::PVRTC2A},
      {2, PixelFormat::PVRTC4},
      {3, PixelFormat::PVRTC4A},
      {6, PixelFormat::ETC},
      {channels('b', 'g', 'r', 'a', 8, 8, 8, 8), PixelFormat::BGRA8888},
      {channels('r', 'g', 'b', 'a', 8, 8, 8, 8), PixelFormat::RGBA8888},
      {channels('r', 'g', 'b', 'a', 4, 4, 4, 4), PixelFormat::RGBA4444},
      {channels('r', 'g', 'b', 'a', 5, 5, 5, 1), PixelFormat::RGB5A1},
      {channels('r', 'g', 'b', 0, 5, 6, 5, 0), PixelFormat::RGB565},
      {channels('r', 'g', 'b', 0, 8, 8, 8, 0), PixelFormat::RGB888},
      {channels('a', 0, 0, 0, 8, 0, 0, 0), PixelFormat::A8},
      {channels('l', 0, 0, 0, 8, 0, 0, 0), PixelFormat::I8},
      {channels('l', 'a', 0, 0, 8, 8, 0, 0), PixelFormat::AI88},
  };
  return table;
}

// Built when the program starts.
const bool s_tablesBuilt = (pvr2Formats(), pvr3Formats(), true);

// The fallbacks match cutPVRLevels' software decoders: PVRTC becomes 4-byte RGBA and ETC 3-byte
// RGB when the GPU lacks them.
PixelFormat devicePixelFormat(PixelFormat format) {
  const TextureCapabilities& caps = textureCapabilities();
  switch (format) {
    case PixelFormat::PVRTC4:
    case PixelFormat::PVRTC4A:
    case PixelFormat::PVRTC2:
    case PixelFormat::PVRTC2A:
      return caps.pvrtc ? format : PixelFormat::RGBA8888;
    case PixelFormat::ETC:
      return caps.etc ? format : PixelFormat::RGB888;
    default:
      return format;
  }
}

bool isPVRTC2(PixelFormat f) { return f == PixelFormat::PVRTC2 || f == PixelFormat::PVRTC2A; }
bool isPVRTC4(PixelFormat f) { return f == PixelFormat::PVRTC4 || f == PixelFormat::PVRTC4A; }

// Read only by initWithPVRv2Data, so the setter affects loads made after it.
bool s_pvrHaveAlphaPremultiplied = false;

constexpr size_t kPVRHeaderSize = 52;
constexpr size_t kDDSHeaderSize = 128;
constexpr size_t kKTXHeaderSize = 64;

}  // namespace

void Image::setPVRImagesHavePremultipliedAlpha(bool haveAlphaPremultiplied) {
  s_pvrHaveAlphaPremultiplied = haveAlphaPremultiplied;
}

bool Image::isEtc(const unsigned char* data, ssize_t dataLen) {
  // Needs a whole PKM header before etc1_pkm_is_valid reads it.
  return dataLen >= ssize_t(ETC_PKM_HEADER_SIZE) && etc1_pkm_is_valid(data) != 0;
}

// PVR --------------------------------------------------------------------------

bool Image::initWithPVRData(const unsigned char* data, ssize_t dataLen) {
  // Each version checks its own magic first, so at most one of the two can get past its header
  // checks.
  return initWithPVRv2Data(data, dataLen) || initWithPVRv3Data(data, dataLen);
}

// Splits the payload already copied into _data into mipmap levels. Compressed levels point into
// _data when the GPU can use them, or are decoded one by one into their own new[] buffers.
bool Image::cutPVRLevels(PixelFormat sourceFormat, int bitsPerPixel, ssize_t dataLength,
                         int levels) {
  const TextureCapabilities& caps = textureCapabilities();
  int width = _width, height = _height;
  ssize_t dataOffset = 0;
  bool unpacked = false;
  int count = 0;

  // On failure the decoded levels made so far are deleted and the table cleared; _data itself is
  // left for the caller's releasePixels.
  auto fail = [&](const char* why) {
    log("Image: PVR level %d: %s", count, why);
    if (unpacked)
      for (int i = 0; i < count; ++i) delete[] _mipmaps[i].address;
    for (auto& m : _mipmaps) m = MipmapInfo();
    _numberOfMipmaps = 0;
    _unpack = false;
    return false;
  };

  // With levels > 0 exactly that many levels are cut, otherwise levels are cut until the data is
  // used up.
  while (levels > 0 ? count < levels : dataOffset < dataLength) {
    if (count >= MIPMAP_MAX) return fail("more than 16 levels");
    int blockSize, widthBlocks, heightBlocks;
    bool decode = false;
    // bitsPerPixel arrives as the device format's; when decoding, that is the RGBA or RGB
    // fallback, so it is reset to the encoded rate so sizes measure the source bytes.
    if (isPVRTC2(sourceFormat)) {
      decode = !caps.pvrtc;
      if (decode) bitsPerPixel = 2;
      // blockSize counts pixels per block: PVRTC2 blocks are 8 x 4 pixels, PVRTC4 and ETC blocks 4
      // x 4.
      blockSize = 8 * 4;
      widthBlocks = width / 8;
      heightBlocks = height / 4;
    } else if (isPVRTC4(sourceFormat)) {
      decode = !caps.pvrtc;
      if (decode) bitsPerPixel = 4;
      blockSize = 4 * 4;
      widthBlocks = width / 4;
      heightBlocks = height / 4;
    } else if (sourceFormat == PixelFormat::ETC) {
      decode = !caps.etc;
      if (decode) bitsPerPixel = 4;
      blockSize = 4 * 4;
      widthBlocks = width / 4;
      heightBlocks = height / 4;
    } else {
      if (sourceFormat == PixelFormat::BGRA8888 && !caps.bgra8888)
        return fail("BGRA8888 is not supported by the GPU");
      blockSize = 1;
      widthBlocks = width;
      heightBlocks = height;
    }
    // Every level is measured as at least 2 x 2 blocks.
    widthBlocks = std::max(widthBlocks, 2);
    heightBlocks = std::max(heightBlocks, 2);

    const ssize_t remaining = std::max<ssize_t>(0, dataLength - dataOffset);
    // For example a 64 x 64 PVRTC4 level is 16 x 16 blocks of 16 * 4 / 8 = 8 bytes, 2048 bytes.
    const ssize_t blocksSize = ssize_t(widthBlocks) * heightBlocks * (blockSize * bitsPerPixel / 8);
    // A level must hold what its pixels need; only the padding of the
    // smallest levels may be cut.
    const ssize_t needed =
        blockSize == 1 ? ssize_t(width) * height * bitsPerPixel / 8 : blocksSize;
    if (remaining < needed) return fail("data ends inside the level");
    // Uncompressed levels may be shorter than their padded size: a 1 x 1 RGBA8888 level needs 4
    // bytes though 2 x 2 blocks count 16.
    const ssize_t levelSize = std::min(blocksSize, remaining);
    const unsigned char* level = _data + dataOffset;

    // Format and capabilities do not change inside the loop, so every level is decoded or none is.
    if (decode) {
      const bool etc = sourceFormat == PixelFormat::ETC;
      const ssize_t outSize = ssize_t(width) * height * (etc ? 3 : 4);
      auto* out = new (std::nothrow) unsigned char[size_t(outSize)];
      if (!out) return fail("out of memory");
      bool decoded;
      if (etc)
        decoded = etc1_decode_image(level, size_t(remaining), out, width, height, 3, width * 3) == 0;
      else
        decoded = PVRTDecompressPVRTC(level, size_t(remaining), width, height, out,
                                      isPVRTC2(sourceFormat)) != 0;
      if (!decoded) {
        delete[] out;
        return fail("cannot decode");
      }
      // Levels decoded before this one stay owned by their table entries.
      unpacked = true;
      _mipmaps[count].address = out;
      _mipmaps[count].len = static_cast<int>(outSize);
    } else {
      _mipmaps[count].address = _data + dataOffset;
      _mipmaps[count].len = static_cast<int>(levelSize);
    }
    ++count;
    dataOffset += levelSize;
    // Each level halves both sides, never below 1.
    width = std::max(width >> 1, 1);
    height = std::max(height >> 1, 1);
  }

  // Reached when the data length is 0 and no level count was given.
  if (count == 0) return fail("no level data");
  _numberOfMipmaps = count;
  // The copied payload is no longer needed; _data becomes the first decoded level, and
  // releasePixels later frees every level including it.
  if (unpacked) {
    std::free(_data);
    _unpack = true;
    _data = _mipmaps[0].address;
    _dataLen = _mipmaps[0].len;
  }
  return true;
}

bool Image::initWithPVRv2Data(const unsigned char* data, ssize_t dataLen) {
  if (dataLen < ssize_t(kPVRHeaderSize) || std::memcmp(data + 44, "PVR!", 4) != 0) return false;
  _hasPremultipliedAlpha = s_pvrHaveAlphaPremultiplied;
  // Version-2 header fields: height at 4, width at 8, flags at 16, payload length at 20.
  const uint32_t height = le32(data + 4);
  const uint32_t width = le32(data + 8);
  const uint32_t flags = le32(data + 16);
  const uint32_t headerDataLength = le32(data + 20);

  // Without non-power-of-two support both sides must be powers of two.
  if (!textureCapabilities().npot && (!isPowerOfTwo(width) || !isPowerOfTwo(height))) {
    log("Image: PVR of %u x %u needs power-of-two sides on this GPU", width, height);
    return false;
  }
  if (exceedsImageLimits(width, height)) {
    log("Image: PVR of %u x %u refused", width, height);
    return false;
  }
  auto it = pvr2Formats().find(flags & 0xFF);
  if (it == pvr2Formats().end()) {
    log("Image: unsupported PVR pixel type 0x%02x", flags & 0xFF);
    return false;
  }
  const PixelFormat device = devicePixelFormat(it->second);
  auto info = pixelFormatInfoMap().find(device);
  if (info == pixelFormatInfoMap().end()) {
    log("Image: PVR pixel format %d has no texture format", int(device));
    return false;
  }
  // Non-negative because the header check required at least 52 bytes.
  const ssize_t payload = dataLen - ssize_t(kPVRHeaderSize);
  if (!allocatePixels(payload)) return false;
  std::memcpy(_data, data + kPVRHeaderSize, size_t(payload));
  _renderFormat = device;
  _width = int(width);
  _height = int(height);
  // A declared length larger than the payload is capped, so levels are never cut past the copied
  // bytes.
  const ssize_t dataLength = std::min<ssize_t>(headerDataLength, payload);
  // The source format picks the cutting and decoding; the bpp is the device format's, which
  // cutPVRLevels replaces when decoding.
  if (!cutPVRLevels(it->second, info->second.bpp, dataLength, 0)) {
    // cutPVRLevels has already freed decoded levels and cleared _unpack, so this frees the
    // malloc'd payload.
    releasePixels();
    return false;
  }
  return true;
}

bool Image::initWithPVRv3Data(const unsigned char* data, ssize_t dataLen) {
  if (dataLen < ssize_t(kPVRHeaderSize) || std::memcmp(data, "PVR\x03", 4) != 0) return false;
  // Version-3 header fields: flags at 4, 64-bit format at 8, height at 24, width at 28, mipmap
  // count at 44, metadata length at 48.
  const uint32_t flags = le32(data + 4);
  const uint64_t format = le64(data + 8);
  const uint32_t height = le32(data + 24);
  const uint32_t width = le32(data + 28);
  uint32_t mipmaps = le32(data + 44);
  const uint32_t metadataLength = le32(data + 48);

  auto it = pvr3Formats().find(format);
  if (it == pvr3Formats().end()) {
    log("Image: unsupported PVR3 pixel format 0x%016llx", static_cast<unsigned long long>(format));
    return false;
  }
  if (it->second == PixelFormat::BGRA8888 && !textureCapabilities().bgra8888) {
    log("Image: BGRA8888 is not supported by the GPU");
    return false;
  }
  const PixelFormat device = devicePixelFormat(it->second);
  auto info = pixelFormatInfoMap().find(device);
  if (info == pixelFormatInfoMap().end()) {
    log("Image: PVR3 pixel format %d has no texture format", int(device));
    return false;
  }
  // dataLen is at least 52, so the subtraction cannot wrap; passing means start <= dataLen and
  // payload >= 0.
  if (uint64_t(metadataLength) > uint64_t(dataLen) - kPVRHeaderSize) {
    log("Image: PVR3 metadata of %u bytes does not fit the %zd-byte file", metadataLength, dataLen);
    return false;
  }
  if (mipmaps > uint32_t(MIPMAP_MAX)) {
    log("Image: PVR3 declares %u mipmaps (at most %d)", mipmaps, MIPMAP_MAX);
    return false;
  }
  // A count of 0 is treated as one level.
  if (mipmaps == 0) mipmaps = 1;
  if (exceedsImageLimits(width, height)) {
    log("Image: PVR3 of %u x %u refused", width, height);
    return false;
  }
  // Flag bit 0x02 marks premultiplied alpha; without it the flag keeps its earlier value.
  if (flags & 0x02) _hasPremultipliedAlpha = true;

  const size_t start = kPVRHeaderSize + metadataLength;
  const ssize_t payload = dataLen - ssize_t(start);
  if (!allocatePixels(payload)) return false;
  std::memcpy(_data, data + start, size_t(payload));
  _renderFormat = device;
  _width = int(width);
  _height = int(height);
  // The level count is passed on, so exactly that many levels are cut.
  if (!cutPVRLevels(it->second, info->second.bpp, payload, int(mipmaps))) {
    releasePixels();
    return false;
  }
  return true;
}

// PKM --------------------------------------------------------------------------

bool Image::initWithETCData(const unsigned char* data, ssize_t dataLen) {
  if (!isEtc(data, dataLen)) return false;
  const uint32_t width = etc1_pkm_get_width(data);
  const uint32_t height = etc1_pkm_get_height(data);
  if (exceedsImageLimits(width, height)) {
    log("Image: ETC image of %u x %u refused", width, height);
    return false;
  }
  if (textureCapabilities().etc) {
    // Kept compressed there would need an ETC texture format, which textures lack.
    log("Image: ETC data is only decoded in software");
    return false;
  }
  // Sides are rounded up to 4-pixel blocks of 8 bytes: 10 x 6 pixels need 3 x 2 blocks, 48 bytes
  // after the header.
  const int64_t blocks = int64_t((width + 3) / 4) * ((height + 3) / 4);
  if (blocks * 8 > int64_t(dataLen) - int64_t(ETC_PKM_HEADER_SIZE)) {
    log("Image: %zd bytes of ETC data cannot hold %u x %u pixels", dataLen, width, height);
    return false;
  }
  _width = int(width);
  _height = int(height);
  _renderFormat = PixelFormat::RGB888;
  if (!allocatePixels(ssize_t(width) * height * 3)) return false;
  // Decodes to 3 bytes per pixel with a width * 3 row stride.
  if (etc1_decode_image(data + ETC_PKM_HEADER_SIZE, size_t(dataLen) - ETC_PKM_HEADER_SIZE, _data,
                        width, height, 3, width * 3) != 0) {
    log("Image: cannot decode ETC data");
    releasePixels();
    return false;
  }
  return true;
}

// DDS and KTX --------------------------------------------------------------------

namespace {

// Sum of the RGBA sizes of the levels, halving until both sides are 0 or the
// count is reached.
ssize_t decodedLevelsSize(int width, int height, int count, int* levels) {
  // For example 8 x 4 with count 4 gives 128 + 32 + 8 + 4 = 172 bytes over 4 levels (8x4, 4x2,
  // 2x1, then 1x0 counted as 1x1).
  ssize_t total = 0;
  *levels = 0;
  for (int i = 0; i < count && (width || height); ++i) {
    total += ssize_t(std::max(width, 1)) * std::max(height, 1) * 4;
    ++*levels;
    width >>= 1;
    height >>= 1;
  }
  return total;
}

}  // namespace

// Called after _width and _height are set. Supported formats are copied and the levels point into
// the copy; otherwise each level is decoded into its own part of one RGBA buffer, read from
// pixelData, which is borrowed.
bool Image::cutBlockLevels(const char* container, const unsigned char* pixelData, ssize_t pixelLen,
                           int mipmaps, int blockBytes, int levelGap, PixelFormat compressedFormat,
                           const BlockDecoder& decode) {
  const bool supported = compressedFormat != PixelFormat::NONE;
  // Checks level 0 before allocating; e.g. 10 x 10 DXT1 needs 3 x 3 blocks of 8 bytes, 72 bytes.
  if (int64_t((_width + 3) / 4) * ((_height + 3) / 4) * blockBytes > pixelLen) {
    log("Image: %zd bytes of %s data cannot hold %d x %d pixels", pixelLen, container, _width, _height);
    return false;
  }
  int levels = 0;
  const ssize_t decodedSize = decodedLevelsSize(_width, _height, mipmaps, &levels);
  // decodedSize covers every level, so decodeOffset never passes the buffer.
  if (!allocatePixels(supported ? pixelLen : decodedSize)) return false;
  if (supported) std::memcpy(_data, pixelData, size_t(pixelLen));
  _renderFormat = supported ? compressedFormat : PixelFormat::RGBA8888;

  int w = _width, h = _height;
  ssize_t encodeOffset = 0, decodeOffset = 0;
  for (int i = 0; i < levels; ++i) {
    w = std::max(w, 1);
    h = std::max(h, 1);
    const ssize_t size = ssize_t((w + 3) / 4) * ((h + 3) / 4) * blockBytes;
    // Later levels are checked one by one, including the levelGap bytes already skipped.
    if (size > pixelLen - encodeOffset) {
      log("Image: %s level %d runs past the end of the data", container, i);
      releasePixels();
      return false;
    }
    if (supported) {
      _mipmaps[i].address = _data + encodeOffset;
      _mipmaps[i].len = int(size);
    } else {
      const ssize_t levelLen = ssize_t(w) * h * 4;
      unsigned char* out = _data + decodeOffset;
      // Cleared first so pixels the decoder does not write are zero.
      std::memset(out, 0, size_t(levelLen));
      decode(pixelData + encodeOffset, size_t(size), out, w, h);
      _mipmaps[i].address = out;
      _mipmaps[i].len = int(levelLen);
      decodeOffset += levelLen;
    }
    // levelGap skips bytes between levels: 4 for KTX, whose levels are each preceded by a 4-byte
    // size word.
    encodeOffset += size + levelGap;
    w >>= 1;
    h >>= 1;
  }
  _numberOfMipmaps = levels;
  return true;
}

bool Image::initWithS3TCData(const unsigned char* data, ssize_t dataLen) {
  if (!isS3TC(data, dataLen)) return false;
  // DDS fields: height at 12, width at 16, mipmap count at 28, four-character code at 84.
  const uint32_t height = le32(data + 12);
  const uint32_t width = le32(data + 16);
  uint32_t mipmaps = le32(data + 28);
  const char* fourCC = reinterpret_cast<const char*>(data + 84);
  if (exceedsImageLimits(width, height)) {
    log("Image: DDS of %u x %u refused", width, height);
    return false;
  }
  if (mipmaps > uint32_t(MIPMAP_MAX)) {
    log("Image: DDS declares %u mipmaps (at most %d)", mipmaps, MIPMAP_MAX);
    return false;
  }
  // A count of 0 or 1 means a single level.
  if (mipmaps < 2) mipmaps = 1;

  S3TCDecodeFlag flag;
  PixelFormat compressedFormat;
  if (std::memcmp(fourCC, "DXT1", 4) == 0) {
    flag = S3TCDecodeFlag::DXT1;
    compressedFormat = PixelFormat::S3TC_DXT1;
  } else if (std::memcmp(fourCC, "DXT3", 4) == 0) {
    flag = S3TCDecodeFlag::DXT3;
    compressedFormat = PixelFormat::S3TC_DXT3;
  } else if (std::memcmp(fourCC, "DXT5", 4) == 0) {
    flag = S3TCDecodeFlag::DXT5;
    compressedFormat = PixelFormat::S3TC_DXT5;
  } else {
    log("Image: unsupported DDS pixel format %.4s", fourCC);
    return false;
  }
  // DXT1 blocks are 8 bytes; DXT3 and DXT5 blocks are 16.
  const int blockBytes = flag == S3TCDecodeFlag::DXT1 ? 8 : 16;
  const unsigned char* pixelData = data + kDDSHeaderSize;
  // Non-negative because isS3TC required at least 128 bytes.
  const ssize_t pixelLen = dataLen - ssize_t(kDDSHeaderSize);
  const bool supported = textureCapabilities().s3tc;

  _width = int(width);
  _height = int(height);
  return cutBlockLevels("DDS", pixelData, pixelLen, int(mipmaps), blockBytes, 0,
                        supported ? compressedFormat : PixelFormat::NONE,
                        [flag](const unsigned char* in, size_t len, unsigned char* out, int w, int h) {
                          s3tc_decode(in, len, out, w, h, flag);
                        });
}

bool Image::initWithATITCData(const unsigned char* data, ssize_t dataLen) {
  if (!isATITC(data, dataLen)) return false;
  // KTX fields: internal format at 28, width at 36, height at 40, mipmap count at 56, key-value
  // length at 60.
  const uint32_t internalFormat = le32(data + 28);
  const uint32_t width = le32(data + 36);
  const uint32_t height = le32(data + 40);
  uint32_t mipmaps = le32(data + 56);
  const uint32_t keyValueLength = le32(data + 60);
  if (exceedsImageLimits(width, height)) {
    log("Image: KTX of %u x %u refused", width, height);
    return false;
  }
  if (mipmaps > uint32_t(MIPMAP_MAX)) {
    log("Image: KTX declares %u mipmaps (at most %d)", mipmaps, MIPMAP_MAX);
    return false;
  }
  if (mipmaps == 0) mipmaps = 1;  // one level, mipmaps to be generated
  // isATITC guaranteed 68 bytes, so the subtraction cannot wrap; the + 4 is the size word before
  // the first level.
  if (uint64_t(keyValueLength) + 4 > uint64_t(dataLen) - kKTXHeaderSize) {
    log("Image: KTX key-value data of %u bytes does not fit the %zd-byte file", keyValueLength,
        dataLen);
    return false;
  }

  int blockBytes;
  ATITCDecodeFlag flag;
  PixelFormat compressedFormat;
  switch (internalFormat) {
    case 0x8C92:
      blockBytes = 8;
      flag = ATITCDecodeFlag::ATC_RGB;
      compressedFormat = PixelFormat::ATC_RGB;
      break;
    case 0x8C93:
      blockBytes = 16;
      flag = ATITCDecodeFlag::ATC_EXPLICIT_ALPHA;
      compressedFormat = PixelFormat::ATC_EXPLICIT_ALPHA;
      break;
    case 0x87EE:
      blockBytes = 16;
      flag = ATITCDecodeFlag::ATC_INTERPOLATED_ALPHA;
      compressedFormat = PixelFormat::ATC_INTERPOLATED_ALPHA;
      break;
    // Only the three ATC internal formats above are handled.
    default:
      log("Image: unsupported KTX internal format 0x%x", internalFormat);
      return false;
  }

  // Skips the header, the key-value data and the first level's 4-byte size word.
  const size_t start = kKTXHeaderSize + keyValueLength + 4;
  const unsigned char* pixelData = data + start;
  const ssize_t pixelLen = dataLen - ssize_t(start);
  const bool supported = textureCapabilities().atitc;

  _width = int(width);
  _height = int(height);
  return cutBlockLevels("KTX", pixelData, pixelLen, int(mipmaps), blockBytes, 4,
                        supported ? compressedFormat : PixelFormat::NONE,
                        [flag](const unsigned char* in, size_t len, unsigned char* out, int w, int h) {
                          atitc_decode(in, len, out, w, h, flag);
                        });
}

}  // namespace kite
