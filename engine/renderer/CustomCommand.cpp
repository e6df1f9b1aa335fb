/*
 * Both init overloads record only the global z order; the transform and the flags are ignored.
 */
#include "renderer/CustomCommand.h"

namespace kite {

void RenderCommand::init(float globalZOrder, const Mat4& /*modelViewTransform*/, uint32_t /*flags*/) {
  _globalOrder = globalZOrder;
}

void CustomCommand::init(float globalZOrder) { _globalOrder = globalZOrder; }

}  // namespace kite
