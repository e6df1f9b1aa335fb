/*
 * Builds a GL cube map from six face image files. createImage resolves and decodes each path,
 * getImageData turns a decoded face into tightly packed 8-bit RGBA or RGB bytes with the matching
 * GL format, and init uploads the faces in argument order onto a newly generated texture name
 * bound on unit 0. The paths are kept so reloadTexture can run init again, and setTexParameters
 * replaces the filtering and wrapping that init sets.
 */
#include "renderer/TextureCube.h"

#include <cstdlib>
#include <new>

#include "foundation/FileUtils.h"
#include "foundation/Image.h"
#include "foundation/Log.h"
#include "platform/GL.h"
#include "renderer/GLStateCache.h"

namespace kite {

Image* createImage(const std::string& path) {
  const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(path);
  // An empty full path means the file was not found, so no Image is allocated.
  if (fullPath.empty()) return nullptr;
  auto* image = new (std::nothrow) Image();
  if (image) image->initWithImageFile(fullPath);
  return image;
}

// pixelFormat is written only when pixels are returned.
unsigned char* getImageData(Image* image, uint32_t& pixelFormat) {
  if (!image || !image->getData() || image->isCompressed()) return nullptr;
  // Faces go up as 8-bit RGBA or RGB; other uncompressed layouts are widened
  // to those so that GL never reads past the image's pixels.
  const bool alpha = image->hasAlpha();
  const PixelFormat wanted = alpha ? PixelFormat::RGBA8888 : PixelFormat::RGB888;
  unsigned char* data = nullptr;
  ssize_t length = 0;
  const PixelFormat got = Texture2D::convertDataToFormat(
      image->getData(), image->getDataLen(), image->getRenderFormat(), wanted, &data, &length);
  const int bytes = alpha ? 4 : 3;
  // A 256 by 256 face with alpha needs at least 256*256*4 = 262144 converted bytes; fewer would
  // make glTexImage2D read past the buffer.
  if (got != wanted ||
      length < static_cast<ssize_t>(image->getWidth()) * image->getHeight() * bytes) {
    // When no conversion was needed, the returned pointer is the image's own buffer, which the
    // image frees. Only a separately allocated copy is freed here.
    if (data != image->getData()) free(data);
    log("TextureCube: face \"%s\" has a pixel format a face cannot take (%d)",
        image->getFilePath().c_str(), static_cast<int>(image->getRenderFormat()));
    return nullptr;
  }
  pixelFormat = alpha ? GL_RGBA : GL_RGB;
  return data;
}

TextureCube* TextureCube::create(const std::string& positiveX, const std::string& negativeX,
                                 const std::string& positiveY, const std::string& negativeY,
                                 const std::string& positiveZ, const std::string& negativeZ) {
  auto* cube = new (std::nothrow) TextureCube();
  if (!cube) return nullptr;
  cube->init(positiveX, negativeX, positiveY, negativeY, positiveZ, negativeZ);
  cube->autorelease();
  return cube;
}

TextureCube::TextureCube() = default;

TextureCube::~TextureCube() = default;

bool TextureCube::init(const std::string& positiveX, const std::string& negativeX,
                       const std::string& positiveY, const std::string& negativeY,
                       const std::string& positiveZ, const std::string& negativeZ) {
  // Stored before any GL work so reloadTexture can rebuild from the same paths.
  _imgPath = {positiveX, negativeX, positiveY, negativeY, positiveZ, negativeZ};

  Image* images[6];
  for (int i = 0; i < 6; ++i) images[i] = createImage(_imgPath[i]);

  // A rebuild replaces the cube map: the old GL texture is deleted once the
  // new name is taken, so the two never share a name.
  uint32_t handle = 0;
  glGenTextures(1, &handle);
  releaseGLTexture();
  GL::bindTextureN(0, handle, GL_TEXTURE_CUBE_MAP);
  // Rows are read with no padding: a 5-pixel RGB row is 15 bytes, which the default 4-byte
  // alignment would read as 16.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);

  for (int i = 0; i < 6; ++i) {
    Image* image = images[i];
    // A face with no image or unusable pixels gets no upload; init still returns true.
    if (!image) continue;
    uint32_t format = 0;
    unsigned char* pixels = getImageData(image, format);
    if (pixels) {
      // The six face targets are consecutive GL values in +X, -X, +Y, -Y, +Z, -Z order, matching
      // the argument order, so adding i picks the face.
      glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + i, 0, format, image->getWidth(),
                   image->getHeight(), 0, format, GL_UNSIGNED_BYTE, pixels);
      if (pixels != image->getData()) free(pixels);
    }
  }

  glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

  _name = handle;
  GL::bindTextureN(0, 0, GL_TEXTURE_CUBE_MAP);
  // The images are needed only for the upload; afterwards only the GL texture holds the pixels.
  for (Image* image : images) {
    if (image) image->release();
  }
  return true;
}

void TextureCube::setTexParameters(const TexParams& texParams) {
  // Binds on unit 0, so this replaces whatever cube map unit 0 had, and it leaves that unit
  // unbound afterwards.
  GL::bindTextureN(0, _name, GL_TEXTURE_CUBE_MAP);
  glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, texParams.minFilter);
  glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, texParams.magFilter);
  glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, texParams.wrapS);
  glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, texParams.wrapT);
  GL::bindTextureN(0, 0, GL_TEXTURE_CUBE_MAP);
}

bool TextureCube::reloadTexture() {
  // A copy, because init assigns _imgPath while still reading its string arguments, and those
  // would otherwise be elements of _imgPath itself.
  const std::vector<std::string> paths = _imgPath;
  // Fewer than six paths means init has never run.
  if (paths.size() < 6) {
    log("TextureCube: no six faces to reload");
    return false;
  }
  return init(paths[0], paths[1], paths[2], paths[3], paths[4], paths[5]);
}

}  // namespace kite
