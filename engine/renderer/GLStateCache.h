// Shadows of the GL state the engine changes often; they change only here.
#pragma once

#include <cstdint>

namespace kite {
namespace GL {

// Forgets every shadowed value, so the next call reaches GL.
void invalidateStateCache();

// Enables blending unless the function is (one, zero), which disables it.
void blendFunc(uint32_t sfactor, uint32_t dfactor);

// The projection changed; programs reload their matrix uniforms.
void setProjectionMatrixDirty();

}  // namespace GL
}  // namespace kite
