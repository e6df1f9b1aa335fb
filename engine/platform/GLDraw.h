// Draws and clears. Every draw and clear goes through these (GL.h poisons
// the plain calls). They keep a record of what the bound frame buffer's
// depth and stencil render buffers hold since their last full clear: a clear
// that would write what they already hold skips that buffer, which spares a
// software rasteriser a write of the whole buffer in each frame that draws
// without depth or stencil. A draw with the depth or stencil test on, a
// partial clear to another value, new storage or a deleted render buffer,
// other attachments, an incomplete frame buffer, another context made
// current and the gl table's calls that make images or attachments (GL
// takes attachments of different sizes, so a clear covers only the
// smallest) all end the record; a clear GL refuses records nothing. The
// engine's own frame buffers attach buffers of one size.
#pragma once

#include <cstdint>

namespace kite {
namespace GL {

void drawArrays(uint32_t mode, int first, int count);
void drawElements(uint32_t mode, int count, uint32_t type, const void* indices);
void clear(uint32_t mask);
void renderbufferStorage(uint32_t target, uint32_t format, int width, int height);
void deleteRenderbuffers(int count, const uint32_t* renderbuffers);
// Ends the record (a new context, or GL calls made around these functions).
void forgetDepthStencil();
// Clears skipped (a buffer at a time) since the process started.
int depthStencilClearsSkipped();

}  // namespace GL
}  // namespace kite
