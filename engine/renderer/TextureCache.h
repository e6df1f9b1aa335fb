// Textures made from image files, kept by full path.
#pragma once

#include <string>

#include "foundation/Ref.h"

namespace kite {

class TextureCache : public Ref {
 public:
  TextureCache();
  ~TextureCache() override;

  // Stops the loading thread; the director calls it before releasing the cache.
  void waitForQuit();

  void removeUnusedTextures();
  std::string getCachedTextureInfo() const;

 private:
  bool _needQuit = false;
};

}  // namespace kite
