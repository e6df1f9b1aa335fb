// A GL cube-map texture made from six face images (+X, -X, +Y, -Y, +Z, -Z).
#pragma once

#include <string>
#include <vector>

#include "renderer/Texture2D.h"

namespace kite {

class Image;

// The decoded image of a resource path; null when the path resolves to
// nothing. The caller owns (releases) it.
Image* createImage(const std::string& path);
// The pixels of a face image and its GL upload format (GL_RGBA or GL_RGB);
// null when the image's pixel format cannot be uploaded as a face.
unsigned char* getImageData(Image* image, uint32_t& pixelFormat);

class TextureCube : public Texture2D {
 public:
  static TextureCube* create(const std::string& positiveX, const std::string& negativeX,
                             const std::string& positiveY, const std::string& negativeY,
                             const std::string& positiveZ, const std::string& negativeZ);

  TextureCube();
  ~TextureCube() override;

  bool init(const std::string& positiveX, const std::string& negativeX,
            const std::string& positiveY, const std::string& negativeY,
            const std::string& positiveZ, const std::string& negativeZ);
  void setTexParameters(const TexParams& texParams);
  // Rebuilds the cube map from the stored paths under a new GL name.
  bool reloadTexture();

  const std::vector<std::string>& getImagePaths() const { return _imgPath; }

 private:
  std::vector<std::string> _imgPath;
};

}  // namespace kite
