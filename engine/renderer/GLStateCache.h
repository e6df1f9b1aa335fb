// Shadows of the GL state every draw touches: the current program, the blend
// function, the texture bound on each unit and the active unit, the vertex
// array object and the enabled vertex attribute arrays. A call that would set
// what is already set costs no GL call. Code that changes this state behind
// these functions' back calls invalidateStateCache().
#pragma once

#include <cstdint>

namespace kite {
namespace GL {

// Texture units the cache tracks; a unit at or beyond it is refused.
constexpr int MAX_ACTIVE_TEXTURE = 16;

void invalidateStateCache();
// Forgets every shadowed binding (program, active unit and textures, blend
// function, VAO, attribute arrays) after GL calls made around these
// functions, so that each next call sets its state in full. The matrix
// stacks are left alone.
void forgetBindings();

void useProgram(uint32_t program);
void deleteProgram(uint32_t program);

void blendFunc(uint32_t sfactor, uint32_t dfactor);
// Forgets the shadowed blend function after GL_BLEND was switched directly.
void forgetBlending();

void bindTexture2D(uint32_t textureId);
void bindTexture2DN(uint32_t textureUnit, uint32_t textureId);
void bindTextureN(uint32_t textureUnit, uint32_t textureId, uint32_t textureType);
// Makes the unit (0 for GL_TEXTURE0) the active one.
void activeTexture(uint32_t textureUnit);
// Also forgets whether the texture is opaque.
void deleteTexture(uint32_t textureId);

// Whether every texel of a texture has alpha 1, as its last upload through
// Texture2D found it; anything that may have changed its texels since (a
// partial upload with translucent texels, GL calls from scripts, use as a
// render target) clears the mark.
void setTextureOpaque(uint32_t textureId, bool opaque);
bool isTextureOpaque(uint32_t textureId);

void bindVAO(uint32_t vaoId);

// Switches exactly the attribute arrays whose bit differs from the recorded mask.
void enableVertexAttribs(uint32_t flags);

void setProjectionMatrixDirty();

// The state draws rely on that the engine sets when it needs another value
// and otherwise leaves alone: the bound frame and render buffers, viewport,
// scissor box, capabilities, colour, depth and stencil settings, blend
// equation and colour, clear values and pixel store. Script GL calls about to
// change some of it call keepDrawState() first (the first call after a
// restore records it all); restoreDrawState() puts back what was recorded.
void keepDrawState();
void restoreDrawState();

}  // namespace GL
}  // namespace kite
