// A GL texture.
#pragma once

#include "foundation/PixelFormat.h"
#include "foundation/Ref.h"

namespace kite {

class Texture2D : public Ref {
 public:
  using PixelFormat = kite::PixelFormat;

  Texture2D();
  ~Texture2D() override;

  // The format of textures made from images.
  static void setDefaultAlphaPixelFormat(PixelFormat format);
  static PixelFormat getDefaultAlphaPixelFormat();

 private:
  static PixelFormat s_defaultAlphaPixelFormat;
};

}  // namespace kite
