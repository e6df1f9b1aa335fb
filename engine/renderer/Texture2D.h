// A GL texture.
#pragma once

#include "foundation/Ref.h"

namespace kite {

class Texture2D : public Ref {
 public:
  enum class PixelFormat {
    AUTO = 0,
    BGRA8888,
    RGBA8888,
    RGB888,
    RGB565,
    A8,
    I8,
    AI88,
    RGBA4444,
    RGB5A1,
    PVRTC4,
    PVRTC4A,
    PVRTC2,
    PVRTC2A,
    ETC,
    S3TC_DXT1,
    S3TC_DXT3,
    S3TC_DXT5,
    DEFAULT = AUTO,
    NONE = -1
  };

  Texture2D();
  ~Texture2D() override;

  // The format of textures made from images.
  static void setDefaultAlphaPixelFormat(PixelFormat format);
  static PixelFormat getDefaultAlphaPixelFormat();

 private:
  static PixelFormat s_defaultAlphaPixelFormat;
};

}  // namespace kite
