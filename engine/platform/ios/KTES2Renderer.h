// Owns the GL context and the frame buffer with its colour and depth render
// buffers that the EAGL view draws into.
#pragma once

#include <memory>
#include <string>

#include "foundation/Geometry.h"

namespace kite {

namespace host {
class GLContext;
}

class KTES2Renderer {
 public:
  // Null (logged) when no context can be made current.
  static std::unique_ptr<KTES2Renderer> create(unsigned int depthFormat, unsigned int pixelFormat,
                                               void* sharegroup, bool multiSampling,
                                               unsigned int requestedSamples);
  ~KTES2Renderer();

  // Re-allocates the buffers for a layer of that size in pixels; true when
  // the frame buffer is complete.
  bool resizeFromLayer(int layerWidth, int layerHeight);

  Size backingSize() const {
    return Size(static_cast<float>(_backingWidth), static_cast<float>(_backingHeight));
  }
  std::string description() const;

  unsigned int colorRenderBuffer() const { return _colorRenderbuffer; }
  unsigned int defaultFrameBuffer() const { return _defaultFramebuffer; }
  unsigned int msaaFrameBuffer() const { return _msaaFramebuffer; }
  unsigned int msaaColorBuffer() const { return _msaaColorbuffer; }
  unsigned int depthBuffer() const { return _depthBuffer; }
  unsigned int depthFormat() const { return _depthFormat; }
  host::GLContext* context() const { return _context.get(); }
  // Whether a live view owns the context.
  static bool isViewContext(host::GLContext* context);

 private:
  KTES2Renderer() = default;
  bool init(unsigned int depthFormat, unsigned int pixelFormat, bool multiSampling,
            unsigned int requestedSamples);

  int _backingWidth = 0;
  int _backingHeight = 0;
  bool _multiSampling = false;
  unsigned int _depthFormat = 0;
  unsigned int _pixelFormat = 0;
  unsigned int _defaultFramebuffer = 0;
  unsigned int _colorRenderbuffer = 0;
  unsigned int _depthBuffer = 0;
  unsigned int _msaaFramebuffer = 0;
  unsigned int _msaaColorbuffer = 0;
  std::unique_ptr<host::GLContext> _context;
};

}  // namespace kite
