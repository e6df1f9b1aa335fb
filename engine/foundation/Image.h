// Decoded image pixels: turns PNG, JPEG, TIFF, WebP, PVR, PKM, DDS, KTX and
// TGA bytes (plain, gzip or KTZ wrapped) into pixel data a texture is made
// from, and saves RGBA/RGB pixels as PNG or JPEG.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <sys/types.h>

#include "foundation/Macros.h"
#include "foundation/PixelFormat.h"
#include "foundation/Ref.h"

namespace kite {

struct sImageTGA;

// One mipmap level: its bytes (inside the pixel data or a level buffer of
// its own) and their length.
struct MipmapInfo {
  unsigned char* address = nullptr;
  int len = 0;
};

class Image : public Ref {
 public:
  static constexpr int MIPMAP_MAX = 16;

  enum class Format {
    JPG = 0,
    PNG = 1,
    TIFF = 2,
    WEBP = 3,
    PVR = 4,
    ETC = 5,
    S3TC = 6,
    ATITC = 7,
    TGA = 8,
    RAW_DATA = 9,
    UNKNOWN = 10,
  };

  Image();
  ~Image() override;

  // Resolves the name through the search paths and reads it.
  bool initWithImageFile(const std::string& path);
  // Reads an absolute path as given (safe off the main thread).
  bool initWithImageFileThreadSafe(const std::string& fullpath);
  // Decodes encoded bytes; the bytes are not kept.
  bool initWithImageData(const unsigned char* data, ssize_t dataLen);
  // Copies width x height RGBA8888 pixels; dataLen must cover them.
  bool initWithRawData(const unsigned char* data, ssize_t dataLen, int width, int height,
                       int bitsPerComponent, bool preMulti = false);

  // Saves as PNG when the lower-cased path contains ".png", else JPEG.
  // Needs RGBA8888 or RGB888 pixels; false when encoding or writing fails.
  bool saveToFile(const std::string& filename, bool isToRGB = true);

  unsigned char* getData() const { return _data; }
  ssize_t getDataLen() const { return _dataLen; }
  Format getFileType() const { return _fileType; }
  PixelFormat getRenderFormat() const { return _renderFormat; }
  int getWidth() const { return _width; }
  int getHeight() const { return _height; }
  int getNumberOfMipmaps() const { return _numberOfMipmaps; }
  const MipmapInfo* getMipmaps() const { return _mipmaps; }
  bool hasPremultipliedAlpha() const { return _hasPremultipliedAlpha; }
  const std::string& getFilePath() const { return _filePath; }
  bool isUnpacked() const { return _unpack; }

  int getBitPerPixel() const;
  bool hasAlpha() const;
  bool isCompressed() const;

  // Applies to PVR version 2 images loaded afterwards.
  static void setPVRImagesHavePremultipliedAlpha(bool haveAlphaPremultiplied);

  static Format detectFormat(const unsigned char* data, ssize_t dataLen);
  static bool isPng(const unsigned char* data, ssize_t dataLen);
  static bool isJpg(const unsigned char* data, ssize_t dataLen);
  static bool isTiff(const unsigned char* data, ssize_t dataLen);
  static bool isWebp(const unsigned char* data, ssize_t dataLen);
  static bool isPvr(const unsigned char* data, ssize_t dataLen);
  static bool isEtc(const unsigned char* data, ssize_t dataLen);
  static bool isS3TC(const unsigned char* data, ssize_t dataLen);
  static bool isATITC(const unsigned char* data, ssize_t dataLen);

  // Multiplies the colour bytes of RGBA pixels by their alpha.
  void premultipliedAlpha();

 protected:
  bool initWithJpgData(const unsigned char* data, ssize_t dataLen);
  bool initWithPngData(const unsigned char* data, ssize_t dataLen);
  bool initWithTiffData(const unsigned char* data, ssize_t dataLen);
  bool initWithWebpData(const unsigned char* data, ssize_t dataLen);
  bool initWithPVRData(const unsigned char* data, ssize_t dataLen);
  bool initWithPVRv2Data(const unsigned char* data, ssize_t dataLen);
  bool initWithPVRv3Data(const unsigned char* data, ssize_t dataLen);
  bool initWithETCData(const unsigned char* data, ssize_t dataLen);
  bool initWithS3TCData(const unsigned char* data, ssize_t dataLen);
  bool initWithATITCData(const unsigned char* data, ssize_t dataLen);
  bool initWithTGAData(sImageTGA* tgaData);

  bool saveImageToPNG(const std::string& filePath, bool isToRGB);
  bool saveImageToJPG(const std::string& filePath);

 private:
  bool initWithDecodedData(const unsigned char* data, ssize_t dataLen);
  // Cuts the PVR pixel data into levels, decoding them when the GPU lacks the
  // format. `levels` is the level count (0: as many as the data holds).
  bool cutPVRLevels(PixelFormat sourceFormat, int bitsPerPixel, ssize_t dataLength, int levels);
  // Cuts DDS/KTX levels of 4x4 blocks, decoding them to RGBA unless
  // `compressedFormat` (kept compressed) is given; levelGap bytes sit between levels.
  using BlockDecoder =
      std::function<void(const unsigned char* in, size_t len, unsigned char* out, int w, int h)>;
  bool cutBlockLevels(const char* container, const unsigned char* pixelData, ssize_t pixelLen,
                      int mipmaps, int blockBytes, int levelGap, PixelFormat compressedFormat,
                      const BlockDecoder& decode);
  bool allocatePixels(ssize_t length);
  void releasePixels();

  KT_DISALLOW_COPY_AND_ASSIGN(Image);

  unsigned char* _data = nullptr;
  ssize_t _dataLen = 0;
  int _width = 0;
  int _height = 0;
  bool _unpack = false;
  Format _fileType = Format::UNKNOWN;
  PixelFormat _renderFormat = PixelFormat::NONE;
  MipmapInfo _mipmaps[MIPMAP_MAX];
  int _numberOfMipmaps = 0;
  bool _hasPremultipliedAlpha = true;
  std::string _filePath;
};

}  // namespace kite
