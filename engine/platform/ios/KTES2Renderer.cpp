/*
 * Owns one host GL context per view together with the frame buffer and the colour and optional
 * depth buffers in it. It records every live context in a main-thread registry, so view creation
 * and teardown can tell view contexts from foreign ones when restoring the current context. create
 * runs init, which makes the context and buffers. resizeFromLayer then allocates storage at a
 * given pixel size and may be called again on each layout. The destructor deletes the GL objects
 * in the renderer's own context and then makes current again the context of another live view, if
 * one was current.
 */
#include "platform/ios/KTES2Renderer.h"

#include <cstdio>
#include <set>

#include "foundation/Log.h"
#include "platform/GL.h"
#include "platform/GLDraw.h"
#include "platform/host/GLContext.h"

namespace kite {

namespace {

void checkGLError(const char* operation, int line) {
  const GLenum error = glGetError();
  // Errors are only logged; the caller carries on.
  if (error != GL_NO_ERROR) log("OpenGL error 0x%04X in %s %d\n", error, operation, line);
}

// The contexts views own (main thread only).
std::set<host::GLContext*>& viewContexts() {
  static std::set<host::GLContext*> contexts;
  return contexts;
}

}  // namespace

// Null is never registered, so it yields false.
bool KTES2Renderer::isViewContext(host::GLContext* context) { return viewContexts().count(context) != 0; }

std::unique_ptr<KTES2Renderer> KTES2Renderer::create(unsigned int depthFormat,
                                                     unsigned int pixelFormat, void* sharegroup,
                                                     bool multiSampling,
                                                     unsigned int requestedSamples) {
  (void)sharegroup;  // one context per process here
  std::unique_ptr<KTES2Renderer> renderer(new KTES2Renderer());
  // An early return destroys the renderer, and its destructor removes the context from the
  // registry.
  if (!renderer->init(depthFormat, pixelFormat, multiSampling, requestedSamples)) return nullptr;
  return renderer;
}

bool KTES2Renderer::init(unsigned int depthFormat, unsigned int pixelFormat, bool multiSampling,
                         unsigned int requestedSamples) {
  _context = host::GLContext::create();
  if (!_context) return false;
  // The context is registered only after it exists, so the registry never holds null.
  viewContexts().insert(_context.get());
  (void)requestedSamples;
  _depthFormat = depthFormat;
  _pixelFormat = pixelFormat;
  // No multisample resolve on this GL: frames are drawn single-sampled.
  if (multiSampling) log("KTES2Renderer: multisampling is not available; drawing single-sampled");
  // The request is only logged, and multisampling is always off.
  _multiSampling = false;

  // A zero name counts as failure for both buffers.
  glGenFramebuffers(1, &_defaultFramebuffer);
  if (!_defaultFramebuffer) {
    log("Can't create default frame buffer");
    return false;
  }
  glGenRenderbuffers(1, &_colorRenderbuffer);
  if (!_colorRenderbuffer) {
    log("Can't create default render buffer");
    return false;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, _defaultFramebuffer);
  glBindRenderbuffer(GL_RENDERBUFFER, _colorRenderbuffer);
  // The colour buffer is attached without storage; it first gets a size in resizeFromLayer.
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                            _colorRenderbuffer);
  checkGLError(__func__, __LINE__);
  return true;
}

bool KTES2Renderer::resizeFromLayer(int layerWidth, int layerHeight) {
  // The storage call applies to the bound renderbuffer, so the colour buffer is bound first.
  glBindRenderbuffer(GL_RENDERBUFFER, _colorRenderbuffer);
  if (!_context->renderbufferStorageFromLayer(_pixelFormat, layerWidth, layerHeight)) {
    log("KTES2Renderer: cannot allocate a %dx%d colour buffer", layerWidth, layerHeight);
    return false;
  }
  // The actual size is read back, and the depth buffer is sized from it, not from the request.
  glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &_backingWidth);
  glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &_backingHeight);
  checkGLError(__func__, __LINE__);

  // A depth format of 0 means no depth buffer is made.
  if (_depthFormat) {
    if (!_depthBuffer) {
      glGenRenderbuffers(1, &_depthBuffer);
      if (!_depthBuffer) log("Can't create depth buffer");
    }
    glBindRenderbuffer(GL_RENDERBUFFER, _depthBuffer);
    GL::renderbufferStorage(GL_RENDERBUFFER, _depthFormat, _backingWidth, _backingHeight);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, _depthBuffer);
    // A combined depth-stencil format is attached at both points.
    if (_depthFormat == GL_DEPTH24_STENCIL8_OES) {
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                _depthBuffer);
    }
    // The colour buffer is left bound, as it was before the depth step.
    glBindRenderbuffer(GL_RENDERBUFFER, _colorRenderbuffer);
  }
  checkGLError(__func__, __LINE__);
  // The result is false when allocation fails and otherwise reports whether the frame buffer is
  // complete.
  return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

std::string KTES2Renderer::description() const {
  char text[96];
  // The address is cut to 32 bits and printed in hexadecimal.
  std::snprintf(text, sizeof(text), "<%s = %08X | size = %ix%i>", "KTES2Renderer",
                static_cast<unsigned int>(reinterpret_cast<uintptr_t>(this)), _backingWidth,
                _backingHeight);
  return text;
}

KTES2Renderer::~KTES2Renderer() {
  // Another view's context that was current stays current.
  host::GLContext* previous = host::GLContext::getCurrent();
  // The context is erased first, so a current context that is this renderer's own is not restored
  // below.
  if (_context) viewContexts().erase(_context.get());
  if (previous == _context.get() || !isViewContext(previous)) previous = nullptr;
  // Deleting needs this renderer's own context current; if that fails, the names are only zeroed.
  if (_context && _context->makeCurrent()) {
    if (_defaultFramebuffer) glDeleteFramebuffers(1, &_defaultFramebuffer);
    if (_colorRenderbuffer) GL::deleteRenderbuffers(1, &_colorRenderbuffer);
    if (_depthBuffer) GL::deleteRenderbuffers(1, &_depthBuffer);
    if (_msaaColorbuffer) GL::deleteRenderbuffers(1, &_msaaColorbuffer);
    if (_msaaFramebuffer) glDeleteFramebuffers(1, &_msaaFramebuffer);
  }
  _defaultFramebuffer = _colorRenderbuffer = _depthBuffer = _msaaColorbuffer = _msaaFramebuffer = 0;
  _context.reset();
  // Only another live view's context is made current again.
  if (previous) previous->makeCurrent();
}

}  // namespace kite
