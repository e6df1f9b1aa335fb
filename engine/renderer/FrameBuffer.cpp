#include "renderer/FrameBuffer.h"

#include <new>

namespace kite {
namespace experimental {

FrameBuffer* FrameBuffer::s_defaultFBO = nullptr;

FrameBuffer* FrameBuffer::getOrCreateDefaultFBO(GLView* view) {
  if (!view) return nullptr;
  if (!s_defaultFBO) {
    s_defaultFBO = new (std::nothrow) FrameBuffer();
    if (!s_defaultFBO) return nullptr;
    s_defaultFBO->_isDefault = true;
    s_defaultFBO->autorelease();
  }
  return s_defaultFBO;
}

void FrameBuffer::clearAllFBOs() {
  // Off-screen frame buffers register here once they exist; the default one
  // is cleared by the renderer.
}

FrameBuffer::~FrameBuffer() {
  if (s_defaultFBO == this) s_defaultFBO = nullptr;
}

}  // namespace experimental
}  // namespace kite
