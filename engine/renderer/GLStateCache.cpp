#include "renderer/GLStateCache.h"

#include <GLES2/gl2.h>

namespace kite {
namespace GL {

namespace {
constexpr uint32_t kUnknownFactor = 0xFFFFFFFFu;
uint32_t s_blendingSource = kUnknownFactor;
uint32_t s_blendingDest = kUnknownFactor;
}  // namespace

void invalidateStateCache() {
  s_blendingSource = kUnknownFactor;
  s_blendingDest = kUnknownFactor;
}

void blendFunc(uint32_t sfactor, uint32_t dfactor) {
  if (sfactor == s_blendingSource && dfactor == s_blendingDest) return;
  s_blendingSource = sfactor;
  s_blendingDest = dfactor;
  if (sfactor == GL_ONE && dfactor == GL_ZERO) {
    glDisable(GL_BLEND);
  } else {
    glEnable(GL_BLEND);
    glBlendFunc(sfactor, dfactor);
  }
}

void setProjectionMatrixDirty() {
  // Program uniforms are reloaded once programs track it.
}

}  // namespace GL
}  // namespace kite
