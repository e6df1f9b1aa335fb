// The blend-function and texture interfaces of nodes that draw.
#pragma once

#include "foundation/Types.h"

namespace kite {

class BlendProtocol {
 public:
  virtual ~BlendProtocol() = default;
  virtual void setBlendFunc(const BlendFunc& blendFunc) = 0;
  virtual const BlendFunc& getBlendFunc() const = 0;
};

}  // namespace kite

namespace kite {

class Texture2D;

// Nodes drawn with one texture.
class TextureProtocol : public BlendProtocol {
 public:
  virtual Texture2D* getTexture() const = 0;
  virtual void setTexture(Texture2D* texture) = 0;
};

}  // namespace kite
