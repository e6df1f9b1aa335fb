// Frame buffers: the view's default one and off-screen targets.
#pragma once

#include "foundation/Ref.h"
#include "foundation/Types.h"

namespace kite {

class GLView;

namespace experimental {

class FrameBuffer : public Ref {
 public:
  // The view's default frame buffer, made on first use; null without a view.
  static FrameBuffer* getOrCreateDefaultFBO(GLView* view);
  // Clears every frame buffer that asks for it at the start of a frame.
  static void clearAllFBOs();

  ~FrameBuffer() override;

  void setClearColor(const Color4F& color) { _clearColor = color; }
  const Color4F& getClearColor() const { return _clearColor; }
  bool isDefaultFBO() const { return _isDefault; }

 private:
  FrameBuffer() = default;

  Color4F _clearColor{0.0f, 0.0f, 0.0f, 1.0f};
  bool _isDefault = false;

  static FrameBuffer* s_defaultFBO;
};

}  // namespace experimental
}  // namespace kite
