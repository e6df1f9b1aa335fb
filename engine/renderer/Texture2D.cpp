/*
 * Creates and updates GL 2D textures from raw bytes, mipmap chains, images and rendered text.
 * Images and text bitmaps can first be converted on the CPU to another uncompressed format, texel
 * by texel, through readPixel and writePixel. Every full upload then goes through initWithMipmaps,
 * which checks each level's length against the rows GL will read, uploads the levels and records
 * whether all texels are opaque with GL::setTextureOpaque. Text is rasterised by drawString and
 * uploaded by initWithStringPixels, or written into the existing texture by
 * replaceWithStringPixels when its shape is unchanged.
 */
#include "renderer/Texture2D.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "app/Director.h"
#include "foundation/Image.h"
#include "foundation/Log.h"
#include "foundation/Macros.h"
#include "foundation/StringUtils.h"
#include "foundation/Utils.h"
#include "platform/GL.h"
#include "platform/GLDraw.h"
#include "platform/ios/Device.h"
#include "renderer/Configuration.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLStateCache.h"

namespace kite {

// Format used for images given without one and for rendered text; it holds DEFAULT until
// setDefaultAlphaPixelFormat changes it.
Texture2D::PixelFormat Texture2D::s_defaultAlphaPixelFormat = Texture2D::PixelFormat::DEFAULT;

namespace {

// One pixel spread to bytes, whatever format it came from.
struct Rgba {
  // Channels are widened to 32 bits because writePixel's luminance sum reaches 1000 * 255 + 500
  // before dividing.
  uint32_t r, g, b, a;
};

// Bytes per texel for the uncompressed formats handled here; 0 for any other (compressed formats,
// BGRA8888, AUTO), which isOfferedTarget reads as "not a target".
int bytesPerPixel(PixelFormat format) {
  switch (format) {
    case PixelFormat::RGBA8888: return 4;
    case PixelFormat::RGB888: return 3;
    case PixelFormat::RGB565:
    case PixelFormat::RGBA4444:
    case PixelFormat::RGB5A1:
    case PixelFormat::AI88: return 2;
    case PixelFormat::A8:
    case PixelFormat::I8: return 1;
    default: return 0;
  }
}

// Whether width x height texels of the format all sample with alpha 1:
// formats without alpha always, 32-bit texels (alpha last) when every alpha
// byte is 255, anything else (and data not given) never.
bool texelsOpaque(PixelFormat format, const unsigned char* data, int width, int height) {
  if (format == PixelFormat::RGB888 || format == PixelFormat::RGB565 || format == PixelFormat::I8) {
    return true;
  }
  if ((format != PixelFormat::RGBA8888 && format != PixelFormat::BGRA8888) || !data || width <= 0 ||
      height <= 0) {
    return false;
  }
  const size_t row = static_cast<size_t>(width);
  for (int y = 0; y < height; ++y) {
    // ANDing every texel of a row keeps an alpha byte of 255 only if each texel's alpha is 255:
    // alphas 255 and 254 AND to 254. The word is copied back to bytes, so the fourth byte in
    // memory is read whatever the CPU's byte order.
    uint32_t all = 0xFFFFFFFFu;
    const unsigned char* texel = data + static_cast<size_t>(y) * row * 4;
    for (size_t x = 0; x < row; ++x, texel += 4) {
      uint32_t word;
      std::memcpy(&word, texel, 4);
      all &= word;
    }
    unsigned char bytes[4];
    std::memcpy(bytes, &all, 4);
    if (bytes[3] != 255) return false;
  }
  return true;
}

// Only these four formats can be read by readPixel; data in any other format passes through
// convertDataToFormat unchanged.
bool isConversionSource(PixelFormat format) {
  return format == PixelFormat::RGBA8888 || format == PixelFormat::RGB888 ||
         format == PixelFormat::I8 || format == PixelFormat::AI88;
}

// The targets each source offers: every uncompressed format but its own and
// BGRA8888; A8 only from sources with alpha.
bool isOfferedTarget(PixelFormat from, PixelFormat to) {
  if (to == from || bytesPerPixel(to) == 0) return false;
  if (to == PixelFormat::A8) return from == PixelFormat::RGBA8888 || from == PixelFormat::AI88;
  return true;
}

// Expands a source texel to 8-bit channels; formats without alpha read as alpha 255, and the
// default branch reads AI88 (luminance, then alpha), the only remaining format isConversionSource
// admits.
Rgba readPixel(PixelFormat from, const unsigned char* p) {
  switch (from) {
    case PixelFormat::RGBA8888: return {p[0], p[1], p[2], p[3]};
    case PixelFormat::RGB888: return {p[0], p[1], p[2], 255};
    case PixelFormat::I8: return {p[0], p[0], p[0], 255};
    default: return {p[0], p[0], p[0], p[1]};  // AI88
  }
}

void writeShort(unsigned char* out, uint32_t value) {
  const uint16_t v = static_cast<uint16_t>(value);
  std::memcpy(out, &v, sizeof(v));
}

void writePixel(PixelFormat to, const Rgba& c, unsigned char* out) {
  // Weighted luminance rounded to the nearest integer: pure red 255 gives (299 * 255 + 500) / 1000
  // = 76.
  const uint32_t luminance = (299 * c.r + 587 * c.g + 114 * c.b + 500) / 1000;
  switch (to) {
    case PixelFormat::RGBA8888:
      out[0] = c.r, out[1] = c.g, out[2] = c.b, out[3] = c.a;
      break;
    case PixelFormat::RGB888:
      out[0] = c.r, out[1] = c.g, out[2] = c.b;
      break;
    case PixelFormat::A8: out[0] = c.a; break;
    case PixelFormat::I8: out[0] = luminance; break;
    case PixelFormat::AI88:
      out[0] = luminance, out[1] = c.a;
      break;
    case PixelFormat::RGB565:
      // Red takes the top 5 bits, green 6, blue 5: white packs to 0xF800 | 0x07E0 | 0x1F = 0xFFFF.
      writeShort(out, ((c.r & 0xF8) << 8) | ((c.g & 0xFC) << 3) | (c.b >> 3));
      break;
    case PixelFormat::RGBA4444:
      // Four bits per channel, red highest and alpha lowest.
      writeShort(out, ((c.r & 0xF0) << 8) | ((c.g & 0xF0) << 4) | (c.b & 0xF0) | (c.a >> 4));
      break;
    default:  // RGB5A1
      // Five bits each of red, green and blue, then one alpha bit, set only when alpha is 128 or
      // more.
      writeShort(out,
                 ((c.r & 0xF8) << 8) | ((c.g & 0xF8) << 3) | ((c.b & 0xF8) >> 2) | (c.a >> 7));
      break;
  }
}

// Largest unpack alignment that divides the row size, so packed rows are read without padding: a
// 9-byte row of 3 RGB888 texels gets 1, a 40-byte RGBA8888 row gets 8.
GLint unpackAlignmentFor(unsigned int bytesPerRow) {
  if (bytesPerRow % 8 == 0) return 8;
  if (bytesPerRow % 4 == 0) return 4;
  if (bytesPerRow % 2 == 0) return 2;
  return 1;
}

// Bytes GL reads for one uncompressed level at the given row alignment.
int64_t uncompressedLevelBytes(int width, int height, int bitsPerPixel, int alignment) {
  if (width <= 0 || height <= 0) return 0;
  // Every row but the last is padded to the alignment, and the last is read only to its end: 3 x 2
  // RGB888 at alignment 4 gives row 9, padded 12, total 12 + 9 = 21.
  const int64_t row = static_cast<int64_t>(width) * bitsPerPixel / 8;
  const int64_t paddedRow = (row + alignment - 1) / alignment * alignment;
  return paddedRow * (height - 1) + row;
}

}  // namespace

Texture2D::Texture2D() = default;

// A _name of 0 means no GL texture is held, so none is deleted.
Texture2D::~Texture2D() {
  KT_SAFE_RELEASE(_shaderProgram);
  delete _ninePatchInfo;
  if (_name) GL::deleteTexture(_name);
}

std::string Texture2D::getDescription() const {
  return StringUtils::format("<Texture2D | Name = %u | Dimensions = %ld x %ld | Coordinates = (%.2f, %.2f)>",
                             _name, static_cast<long>(_pixelsWide), static_cast<long>(_pixelsHigh),
                             _maxS, _maxT);
}

// Zeroing the name keeps the destructor and a later init from deleting the same name twice.
void Texture2D::releaseGLTexture() {
  if (_name) GL::deleteTexture(_name);
  _name = 0;
}

// Wraps the buffer as a one-level chain; the content size argument is ignored, since
// initWithMipmaps sets content size from the pixel dimensions.
bool Texture2D::initWithData(const void* data, ssize_t dataLen, PixelFormat pixelFormat,
                             int pixelsWide, int pixelsHigh, const Size& /*contentSize*/) {
  MipmapInfo mipmap;
  mipmap.address = static_cast<unsigned char*>(const_cast<void*>(data));
  mipmap.len = static_cast<int>(dataLen);
  return initWithMipmaps(&mipmap, 1, pixelFormat, pixelsWide, pixelsHigh);
}

bool Texture2D::initWithMipmaps(const MipmapInfo* mipmaps, int mipmapsNum, PixelFormat pixelFormat,
                                int pixelsWide, int pixelsHigh) {
  // An empty chain, or a format with no table entry, is refused before any GL call.
  if (mipmapsNum <= 0 || !mipmaps) return false;
  const auto& table = getPixelFormatInfoMap();
  const auto found = table.find(pixelFormat);
  if (found == table.end()) return false;
  const PixelFormatInfo& info = found->second;

  Configuration* conf = Configuration::getInstance();
  // A compressed format is accepted when any one of the four compressed families is supported.
  if (info.compressed && !conf->supportsPVRTC() && !conf->supportsETC() && !conf->supportsS3TC() &&
      !conf->supportsATITC()) {
    return false;
  }

  GLint alignment = 1;
  // Row alignment is derived only for a single uncompressed level; mipmap chains and compressed
  // data upload with alignment 1.
  if (mipmapsNum == 1 && !info.compressed) {
    const unsigned int bytesPerRow = static_cast<unsigned int>(pixelsWide) * info.bpp / 8;
    alignment = unpackAlignmentFor(bytesPerRow);
  }

  // GL reads whole rows; a level shorter than that would be read past its end.
  if (!info.compressed) {
    int w = pixelsWide, h = pixelsHigh;
    for (int i = 0; i < mipmapsNum; ++i) {
      const int64_t needed = uncompressedLevelBytes(w, h, info.bpp, alignment);
      // A level with no address skips the check, since GL then allocates the level without reading
      // data.
      if (mipmaps[i].address && mipmaps[i].len < needed) {
        log("Texture2D: level %d holds %d bytes, a %d x %d level needs %lld", i, mipmaps[i].len, w,
            h, static_cast<long long>(needed));
        return false;
      }
      // Level sizes halve and never drop below 1: 5 x 3 is followed by 2 x 1, then 1 x 1.
      w = std::max(w / 2, 1);
      h = std::max(h / 2, 1);
    }
  }
  glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);

  // Any texture this object already held is deleted before a new name is made, so re-initialising
  // does not keep the old one.
  releaseGLTexture();
  glGenTextures(1, &_name);
  GL::bindTexture2D(_name);

  const bool several = mipmapsNum > 1;
  // A mipmapped texture needs a mipmap min filter; the antialias flag picks linear or nearest
  // sampling within a level.
  const GLint minFilter = several ? (_antialiasEnabled ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST)
                                  : (_antialiasEnabled ? GL_LINEAR : GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, _antialiasEnabled ? GL_LINEAR : GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

  // An error left pending by earlier calls is only logged; only errors read after each level's
  // upload fail the init.
  const GLenum pending = glGetError();
  if (pending != GL_NO_ERROR) {
    log("OpenGL error 0x%04X in %s %s %d\n", pending, "Texture2D.cpp", __FUNCTION__, __LINE__);
  }

  int width = pixelsWide, height = pixelsHigh;
  for (int i = 0; i < mipmapsNum; ++i) {
    const MipmapInfo& level = mipmaps[i];
    if (info.compressed) {
      // Compressed levels pass their stored length; GL derives uncompressed sizes from width,
      // height and format.
      glCompressedTexImage2D(GL_TEXTURE_2D, i, info.internalFormat, width, height, 0, level.len,
                             level.address);
    } else {
      glTexImage2D(GL_TEXTURE_2D, i, info.internalFormat, width, height, 0, info.format, info.type,
                   level.address);
    }
    const GLenum err = glGetError();
    if (err != GL_NO_ERROR) {
      // The name made above holds a half-filled texture: drop it.
      log("Texture2D: level %d (%d x %d) failed to upload: GL error 0x%04X", i, width, height, err);
      releaseGLTexture();
      return false;
    }
    width = std::max(width / 2, 1);
    height = std::max(height / 2, 1);
  }

  // The texture counts as opaque only if every level is. Sizes halve as in the upload. Checking
  // stops at the first level with alpha below 255, or with no data in a format that has alpha.
  bool opaque = true;
  width = pixelsWide;
  height = pixelsHigh;
  for (int i = 0; opaque && i < mipmapsNum; ++i) {
    opaque = texelsOpaque(pixelFormat, mipmaps[i].address, width, height);
    width = std::max(width / 2, 1);
    height = std::max(height / 2, 1);
  }
  GL::setTextureOpaque(_name, opaque);

  // A successful init resets the texture to full texture coordinates and non-premultiplied alpha;
  // initWithImage and initWithStringPixels set premultiplication afterwards.
  _contentSize = Size(static_cast<float>(pixelsWide), static_cast<float>(pixelsHigh));
  _pixelsWide = pixelsWide;
  _pixelsHigh = pixelsHigh;
  _pixelFormat = pixelFormat;
  _maxS = 1.0f;
  _maxT = 1.0f;
  _hasPremultipliedAlpha = false;
  _hasMipmaps = several;
  setGLProgram(GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE));
  return true;
}

bool Texture2D::initWithImage(Image* image) { return initWithImage(image, s_defaultAlphaPixelFormat); }

bool Texture2D::initWithImage(Image* image, PixelFormat format) {
  if (!image) {
    log("Texture2D: no image to make a texture of");
    return false;
  }
  const int maxSize = Configuration::getInstance()->getMaxTextureSize();
  if (image->getWidth() > maxSize || image->getHeight() > maxSize) {
    log("Texture2D: image of %d x %d is larger than the GL's %d x %d", image->getWidth(),
        image->getHeight(), maxSize, maxSize);
    return false;
  }
  const int width = image->getWidth();
  const int height = image->getHeight();
  const PixelFormat renderFormat = image->getRenderFormat();
  // AUTO or NONE keep the image's own render format.
  const PixelFormat target =
      (format == PixelFormat::AUTO || format == PixelFormat::NONE) ? renderFormat : format;

  // Mipmap chains and compressed data upload in the image's own format; the requested format
  // applies only to single uncompressed images.
  if (image->getNumberOfMipmaps() > 1) {
    return initWithMipmaps(image->getMipmaps(), image->getNumberOfMipmaps(), renderFormat, width,
                           height);
  }
  if (image->isCompressed()) {
    return initWithData(image->getData(), image->getDataLen(), renderFormat, width, height,
                        Size(static_cast<float>(width), static_cast<float>(height)));
  }

  unsigned char* converted = nullptr;
  ssize_t convertedLen = 0;
  // The result is either the image's own buffer, in an unchanged format, or a malloc'd copy in the
  // target format, which is freed below after the upload.
  const PixelFormat uploadFormat = convertDataToFormat(image->getData(), image->getDataLen(),
                                                       renderFormat, target, &converted, &convertedLen);
  const bool ok = initWithData(converted, convertedLen, uploadFormat, width, height,
                               Size(static_cast<float>(width), static_cast<float>(height)));
  if (converted != image->getData()) free(converted);
  if (ok) _hasPremultipliedAlpha = image->hasPremultipliedAlpha();
  return ok;
}

bool Texture2D::initWithString(const char* text, const std::string& fontName, float fontSize,
                               const Size& dimensions, TextHAlignment hAlignment,
                               TextVAlignment vAlignment) {
  FontDefinition definition;
  definition._fontName = fontName;
  definition._fontSize = static_cast<int>(fontSize);
  definition._dimensions = dimensions;
  definition._alignment = hAlignment;
  definition._vertAlignment = vAlignment;
  definition._fontFillColor = Color3B::WHITE;
  definition._shadow._shadowEnabled = false;
  definition._stroke._strokeEnabled = false;
  return initWithString(text, definition);
}

bool Texture2D::initWithString(const char* text, const FontDefinition& textDefinition) {
  StringPixels pixels;
  return drawString(text, textDefinition, &pixels) && initWithStringPixels(pixels);
}

bool Texture2D::drawString(const char* text, const FontDefinition& textDefinition, StringPixels* out) {
  // Null or empty text, or no output, fails before any platform call.
  if (!text || !*text || !out) return false;
  // Alignment code: high nibble vertical (1 top, 3 centre, 2 bottom), low
  // nibble horizontal (1 left, 3 centre, 2 right).
  int vertical;
  switch (textDefinition._vertAlignment) {
    case TextVAlignment::TOP: vertical = 0x10; break;
    case TextVAlignment::CENTER: vertical = 0x30; break;
    case TextVAlignment::BOTTOM: vertical = 0x20; break;
    default:
      log("Texture2D: unknown vertical alignment %d", static_cast<int>(textDefinition._vertAlignment));
      return false;
  }
  // Any horizontal alignment other than LEFT or CENTER is drawn with code 0x2, right-aligned.
  int horizontal = 0x2;
  if (textDefinition._alignment == TextHAlignment::LEFT) horizontal = 0x1;
  else if (textDefinition._alignment == TextHAlignment::CENTER) horizontal = 0x3;
  const auto align = static_cast<Device::TextAlign>(vertical | horizontal);

  // Font size, box and stroke are scaled to pixels by the content scale factor, so size 20 at
  // scale 2 renders at 40; shadows are switched off for the bitmap.
  const float scale = Director::getInstance()->getContentScaleFactor();
  FontDefinition definition = textDefinition;
  definition._fontSize = utils::truncateToInt32(static_cast<double>(definition._fontSize) * scale);
  definition._dimensions.width *= scale;
  definition._dimensions.height *= scale;
  definition._stroke._strokeSize *= scale;
  definition._shadow._shadowEnabled = false;

  int width = 0;
  int height = 0;
  bool premultiplied = false;
  Data bitmap = Device::getTextureDataForText(text, definition, align, width, height, premultiplied);
  if (bitmap.isNull()) return false;

  // The platform bitmap is RGBA8888. It is converted to the default alpha format unless that is
  // AUTO or RGBA8888. out->format takes whatever convertDataToFormat returns, which is RGBA8888
  // when it declines.
  const PixelFormat target = s_defaultAlphaPixelFormat;
  out->format = PixelFormat::RGBA8888;
  if (target != PixelFormat::AUTO && target != PixelFormat::RGBA8888) {
    unsigned char* converted = nullptr;
    ssize_t convertedLen = 0;
    out->format = convertDataToFormat(bitmap.getBytes(), static_cast<ssize_t>(bitmap.getSize()),
                                      PixelFormat::RGBA8888, target, &converted, &convertedLen);
    // Only a newly allocated buffer is swapped in; when conversion declined, the bitmap keeps its
    // own bytes.
    if (converted != bitmap.getBytes()) {
      bitmap.clear();
      bitmap.fastSet(converted, convertedLen);
    }
  }
  out->data = std::move(bitmap);
  out->width = width;
  out->height = height;
  out->premultiplied = premultiplied;
  return true;
}

// Premultiplication comes from the bitmap, and only on success.
bool Texture2D::initWithStringPixels(const StringPixels& pixels) {
  const bool ok = initWithData(pixels.data.getBytes(), static_cast<ssize_t>(pixels.data.getSize()), pixels.format,
                               pixels.width, pixels.height,
                               Size(static_cast<float>(pixels.width), static_cast<float>(pixels.height)));
  if (ok) _hasPremultipliedAlpha = pixels.premultiplied;
  return ok;
}

bool Texture2D::replaceWithStringPixels(const StringPixels& pixels) {
  // The texture is reused only when it has a single level of the same format, size and
  // premultiplication, with full texture coordinates, so the sub-image upload replaces every
  // texel. False means nothing was changed.
  if (!_name || _hasMipmaps || pixels.data.isNull() || pixels.format != _pixelFormat ||
      pixels.width != _pixelsWide || pixels.height != _pixelsHigh || pixels.premultiplied != _hasPremultipliedAlpha ||
      _maxS != 1.0f || _maxT != 1.0f) {
    return false;
  }
  const auto found = getPixelFormatInfoMap().find(_pixelFormat);
  if (found == getPixelFormatInfoMap().end() || found->second.compressed) return false;
  const int64_t needed = uncompressedLevelBytes(pixels.width, pixels.height, found->second.bpp,
                                                unpackAlignmentFor(static_cast<unsigned int>(pixels.width) *
                                                                   found->second.bpp / 8));
  // The same row-length rule as initWithMipmaps rejects a bitmap shorter than the rows GL reads.
  if (pixels.data.getSize() < needed) return false;
  if (!updateWithData(pixels.data.getBytes(), 0, 0, pixels.width, pixels.height)) return false;
  // The whole level is new: so is whether it is opaque.
  GL::setTextureOpaque(_name, texelsOpaque(_pixelFormat, pixels.data.getBytes(), pixels.width, pixels.height));
  return true;
}

Texture2D::PixelFormat Texture2D::convertDataToFormat(const unsigned char* data, ssize_t dataLen,
                                                      PixelFormat originFormat, PixelFormat format,
                                                      unsigned char** outData, ssize_t* outDataLen) {
  *outData = const_cast<unsigned char*>(data);
  *outDataLen = dataLen;
  // When no conversion applies, the input pointer, its length and the source format are handed
  // back. That is the case for a same or AUTO target, a source readPixel cannot read, a target not
  // offered, or no data.
  if (format == originFormat || format == PixelFormat::AUTO || !isConversionSource(originFormat) ||
      !isOfferedTarget(originFormat, format) || !data || dataLen <= 0) {
    return originFormat;
  }
  const int fromBytes = bytesPerPixel(originFormat);
  const int toBytes = bytesPerPixel(format);
  // Trailing bytes short of a whole pixel are dropped: 10 bytes of RGB888 give 3 pixels, 9 bytes
  // out as RGBA8888 give 12.
  const ssize_t pixels = dataLen / fromBytes;
  // At least one byte is asked for, so input smaller than one pixel still gets a buffer rather
  // than a null result from a zero-size request.
  auto* out = static_cast<unsigned char*>(malloc(std::max<ssize_t>(pixels * toBytes, 1)));
  if (!out) {
    log("Texture2D: no memory to convert %zd pixels", static_cast<size_t>(pixels));
    return originFormat;
  }
  for (ssize_t i = 0; i < pixels; ++i) {
    writePixel(format, readPixel(originFormat, data + i * fromBytes), out + i * toBytes);
  }
  *outData = out;
  *outDataLen = pixels * toBytes;
  return format;
}

// Writes a rectangle of level 0 in the texture's current format; rows are read at the alignment
// set below from width * bpp / 8.
bool Texture2D::updateWithData(const void* data, int offsetX, int offsetY, int width, int height) {
  if (!_name) return false;
  const auto found = getPixelFormatInfoMap().find(_pixelFormat);
  if (found == getPixelFormatInfoMap().end()) return false;
  const PixelFormatInfo& info = found->second;
  GL::bindTexture2D(_name);
  // Rows are packed: the alignment left by another upload (or a script) could
  // make GL read past them.
  if (width > 0) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, unpackAlignmentFor(static_cast<unsigned int>(width) * info.bpp / 8));
  }
  glTexSubImage2D(GL_TEXTURE_2D, 0, offsetX, offsetY, width, height, info.format, info.type, data);
  // A patch with any non-opaque texel clears the opaque mark; an opaque patch leaves the mark as
  // it was, since texels outside the patch are not checked.
  if (!texelsOpaque(_pixelFormat, static_cast<const unsigned char*>(data), width, height)) {
    GL::setTextureOpaque(_name, false);
  }
  return true;
}

// Draws the used part of the texture (up to maxS, maxT) at its pixel size, with its bottom-left
// corner at the point.
void Texture2D::drawAtPoint(const Vec2& point) {
  const float width = static_cast<float>(_pixelsWide) * _maxS;
  const float height = static_cast<float>(_pixelsHigh) * _maxT;
  const float vertices[] = {point.x, point.y,          width + point.x, point.y,
                            point.x, height + point.y, width + point.x, height + point.y};
  drawQuad(vertices);
}

void Texture2D::drawInRect(const Rect& rect) {
  const float vertices[] = {rect.origin.x, rect.origin.y, rect.origin.x + rect.size.width,
                            rect.origin.y, rect.origin.x, rect.origin.y + rect.size.height,
                            rect.origin.x + rect.size.width, rect.origin.y + rect.size.height};
  drawQuad(vertices);
}

void Texture2D::drawQuad(const float* vertices) {
  if (!_shaderProgram) return;
  // The first vertex, bottom-left on screen, samples t = maxT, so the image is flipped vertically
  // to GL's texture orientation.
  const float coordinates[] = {0.0f, _maxT, _maxS, _maxT, 0.0f, 0.0f, _maxS, 0.0f};
  GL::enableVertexAttribs((1u << GLProgram::VERTEX_ATTRIB_POSITION) |
                          (1u << GLProgram::VERTEX_ATTRIB_TEX_COORD));
  _shaderProgram->use();
  _shaderProgram->setUniformsForBuiltins();
  GL::bindTexture2D(_name);
  // With no array buffer bound, the attribute pointers below read the local arrays directly.
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, 0, vertices);
  glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, 0, coordinates);
  GL::drawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

// Marks mipmaps as present, so setFiltering afterwards picks a mipmap min filter.
void Texture2D::generateMipmap() {
  if (!_name) return;
  GL::bindTexture2D(_name);
  glGenerateMipmap(GL_TEXTURE_2D);
  _hasMipmaps = true;
}

// Values go straight to GL without updating _antialiasEnabled, so setFiltering rewrites these
// filters only when the antialias flag changes.
void Texture2D::setTexParameters(const TexParams& texParams) {
  GL::bindTexture2D(_name);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, texParams.minFilter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, texParams.magFilter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, texParams.wrapS);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, texParams.wrapT);
}

void Texture2D::setAliasTexParameters() { setFiltering(false); }

void Texture2D::setAntiAliasTexParameters() { setFiltering(true); }

void Texture2D::setFiltering(bool antialias) {
  // Nothing happens when the flag is unchanged; without a GL name the flag is only stored, and
  // initWithMipmaps applies it to the next texture.
  if (_antialiasEnabled == antialias) return;
  _antialiasEnabled = antialias;
  if (!_name) return;
  GL::bindTexture2D(_name);
  const GLint single = antialias ? GL_LINEAR : GL_NEAREST;
  const GLint mipmapped = antialias ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, _hasMipmaps ? mipmapped : single);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, single);
}

const char* Texture2D::getStringForFormat() const {
  switch (_pixelFormat) {
    case PixelFormat::RGBA8888: return "RGBA8888";
    case PixelFormat::RGB888: return "RGB888";
    case PixelFormat::RGB565: return "RGB565";
    case PixelFormat::A8: return "A8";
    case PixelFormat::I8: return "I8";
    case PixelFormat::AI88: return "AI88";
    case PixelFormat::RGBA4444: return "RGBA4444";
    case PixelFormat::RGB5A1: return "RGB5A1";
    case PixelFormat::PVRTC4: return "PVRTC4";
    case PixelFormat::PVRTC2: return "PVRTC2";
    // Formats with no name listed here, such as BGRA8888, give nullptr.
    default: return nullptr;
  }
}

void Texture2D::setDefaultAlphaPixelFormat(PixelFormat format) { s_defaultAlphaPixelFormat = format; }

Texture2D::PixelFormat Texture2D::getDefaultAlphaPixelFormat() { return s_defaultAlphaPixelFormat; }

// AUTO and NONE give 0 without a lookup; any other format missing from the table is logged and
// also gives 0.
unsigned int Texture2D::getBitsPerPixelForFormat(PixelFormat format) {
  if (format == PixelFormat::AUTO || format == PixelFormat::NONE) return 0;
  const auto& table = getPixelFormatInfoMap();
  const auto found = table.find(format);
  if (found == table.end()) {
    log("Texture2D: pixel format %d has no entry in the format table", static_cast<int>(format));
    return 0;
  }
  return static_cast<unsigned int>(found->second.bpp);
}

unsigned int Texture2D::getBitsPerPixelForFormat() const { return getBitsPerPixelForFormat(_pixelFormat); }

const Texture2D::PixelFormatInfoMap& Texture2D::getPixelFormatInfoMap() { return pixelFormatInfoMap(); }

// Content size in points: pixels divided by the content scale factor, so 256 pixels at scale 2
// give 128; without a director the scale is 1.
Size Texture2D::getContentSize() const {
  const float scale = Director::hasInstance() ? Director::getInstance()->getContentScaleFactor() : 1.0f;
  return Size(_contentSize.width / scale, _contentSize.height / scale);
}

// Retaining before releasing keeps the program alive when the same program is set again.
void Texture2D::setGLProgram(GLProgram* program) {
  KT_SAFE_RETAIN(program);
  KT_SAFE_RELEASE(_shaderProgram);
  _shaderProgram = program;
}

// A null sprite frame sets the texture-wide inset; otherwise the inset is stored for that frame,
// replacing any earlier one.
void Texture2D::addSpriteFrameCapInset(SpriteFrame* spriteFrame, const Rect& capInsets) {
  if (!_ninePatchInfo) _ninePatchInfo = new NinePatchInfo();
  if (!spriteFrame) {
    _ninePatchInfo->capInsetSize = capInsets;
  } else {
    _ninePatchInfo->capInsetMap[spriteFrame] = capInsets;
  }
}

// A frame with no inset of its own falls back to the texture-wide one; with nothing recorded at
// all, an empty static rect is returned.
const Rect& Texture2D::getSpriteFrameCapInset(SpriteFrame* spriteFrame) const {
  static const Rect kNoInsets;
  if (!_ninePatchInfo) {
    log("Texture2D: no nine-patch insets recorded on texture %u", _name);
    return kNoInsets;
  }
  if (spriteFrame) {
    const auto found = _ninePatchInfo->capInsetMap.find(spriteFrame);
    if (found != _ninePatchInfo->capInsetMap.end()) return found->second;
  }
  return _ninePatchInfo->capInsetSize;
}

void Texture2D::removeSpriteFrameCapInset(SpriteFrame* spriteFrame) {
  if (_ninePatchInfo) _ninePatchInfo->capInsetMap.erase(spriteFrame);
}

}  // namespace kite
