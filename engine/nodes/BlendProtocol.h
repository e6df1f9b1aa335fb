// The blend-function interface of nodes that draw.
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
