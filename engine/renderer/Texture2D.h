// A GL texture: one GL name with the pixel format, sizes and filtering of
// what was uploaded, the table of uploadable pixel formats and the
// conversions between uncompressed formats applied before upload.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <unordered_map>

#include "foundation/Data.h"
#include "foundation/Geometry.h"
#include "foundation/PixelFormat.h"
#include "foundation/Ref.h"
#include "platform/FontDefinition.h"

namespace kite {

class GLProgram;
class Image;
struct MipmapInfo;
class SpriteFrame;
class Vec2;

// Cap insets of nine-slice images cut from one texture.
struct NinePatchInfo {
  Rect capInsetSize;
  std::unordered_map<SpriteFrame*, Rect> capInsetMap;
};

class Texture2D : public Ref {
 public:
  using PixelFormat = kite::PixelFormat;
  using PixelFormatInfo = kite::PixelFormatInfo;
  using PixelFormatInfoMap = kite::PixelFormatInfoMap;

  struct _TexParams {
    uint32_t minFilter;
    uint32_t magFilter;
    uint32_t wrapS;
    uint32_t wrapT;
  };
  using TexParams = _TexParams;

  Texture2D();
  ~Texture2D() override;

  virtual std::string getDescription() const;

  // Drops the GL texture, keeping the other fields.
  void releaseGLTexture();

  bool initWithData(const void* data, ssize_t dataLen, PixelFormat pixelFormat, int pixelsWide,
                    int pixelsHigh, const Size& contentSize);
  bool initWithMipmaps(const MipmapInfo* mipmaps, int mipmapsNum, PixelFormat pixelFormat,
                       int pixelsWide, int pixelsHigh);
  bool initWithImage(Image* image);
  bool initWithImage(Image* image, PixelFormat format);
  // System-font text drawn into a texture.
  bool initWithString(const char* text, const std::string& fontName, float fontSize,
                      const Size& dimensions = Size(0, 0),
                      TextHAlignment hAlignment = TextHAlignment::CENTER,
                      TextVAlignment vAlignment = TextVAlignment::TOP);
  bool initWithString(const char* text, const FontDefinition& textDefinition);

  // System-font text drawn as initWithString uploads it.
  struct StringPixels {
    Data data;
    PixelFormat format = PixelFormat::NONE;
    int width = 0;
    int height = 0;
    bool premultiplied = false;
  };
  // Draws the text; false where initWithString fails before its upload.
  static bool drawString(const char* text, const FontDefinition& textDefinition, StringPixels* out);
  bool initWithStringPixels(const StringPixels& pixels);
  // Replaces the texels with pixels of the texture's own size and format (a
  // texture without mipmaps, showing all of level 0), as initWithStringPixels
  // would have made them; false, changing nothing, for any other texture.
  bool replaceWithStringPixels(const StringPixels& pixels);

  // Replaces a rectangle of level 0 in the texture's own format.
  bool updateWithData(const void* data, int offsetX, int offsetY, int width, int height);

  void drawAtPoint(const Vec2& point);
  void drawInRect(const Rect& rect);

  void generateMipmap();
  bool hasMipmaps() const { return _hasMipmaps; }

  void setTexParameters(const TexParams& texParams);
  void setAntiAliasTexParameters();
  void setAliasTexParameters();

  // Null for the formats without a name.
  const char* getStringForFormat() const;

  static void setDefaultAlphaPixelFormat(PixelFormat format);
  static PixelFormat getDefaultAlphaPixelFormat();

  // Bits from the format table, 0 for formats it lacks.
  static unsigned int getBitsPerPixelForFormat(PixelFormat format);
  unsigned int getBitsPerPixelForFormat() const;
  static const PixelFormatInfoMap& getPixelFormatInfoMap();

  // Converts uncompressed pixels; outData is the input itself or a new
  // buffer (malloc) the caller frees. Returns the format of outData.
  static PixelFormat convertDataToFormat(const unsigned char* data, ssize_t dataLen,
                                         PixelFormat originFormat, PixelFormat format,
                                         unsigned char** outData, ssize_t* outDataLen);

  PixelFormat getPixelFormat() const { return _pixelFormat; }
  int getPixelsWide() const { return _pixelsWide; }
  int getPixelsHigh() const { return _pixelsHigh; }
  uint32_t getName() const { return _name; }
  float getMaxS() const { return _maxS; }
  void setMaxS(float maxS) { _maxS = maxS; }
  float getMaxT() const { return _maxT; }
  void setMaxT(float maxT) { _maxT = maxT; }
  const Size& getContentSizeInPixels() const { return _contentSize; }
  Size getContentSize() const;
  bool hasPremultipliedAlpha() const { return _hasPremultipliedAlpha; }
  GLProgram* getGLProgram() const { return _shaderProgram; }
  void setGLProgram(GLProgram* program);

  void addSpriteFrameCapInset(SpriteFrame* spriteFrame, const Rect& capInsets);
  bool isContain9PatchInfo() const { return _ninePatchInfo != nullptr; }
  // Call only when isContain9PatchInfo() is true.
  const Rect& getSpriteFrameCapInset(SpriteFrame* spriteFrame) const;
  void removeSpriteFrameCapInset(SpriteFrame* spriteFrame);

 protected:
  PixelFormat _pixelFormat = PixelFormat::AUTO;
  int _pixelsWide = 0;
  int _pixelsHigh = 0;
  uint32_t _name = 0;
  float _maxS = 0.0f;
  float _maxT = 0.0f;
  Size _contentSize;
  bool _hasPremultipliedAlpha = false;
  bool _hasMipmaps = false;
  GLProgram* _shaderProgram = nullptr;
  bool _antialiasEnabled = true;
  NinePatchInfo* _ninePatchInfo = nullptr;

 private:
  void drawQuad(const float* vertices);
  void setFiltering(bool antialias);

  static PixelFormat s_defaultAlphaPixelFormat;
};

}  // namespace kite
