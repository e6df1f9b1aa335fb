#include "platform/host/GLContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstring>
#include <vector>

#include "foundation/Log.h"
#include "platform/GL.h"

namespace kite::host {

namespace {

thread_local GLContext* t_current = nullptr;

EGLDisplay openSurfacelessDisplay() {
  auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
      eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (!getPlatformDisplay) {
    log("EGL: eglGetPlatformDisplayEXT is not available");
    return EGL_NO_DISPLAY;
  }
  EGLDisplay display =
      getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (display == EGL_NO_DISPLAY) {
    log("EGL: no surfaceless display (0x%04X)", eglGetError());
    return EGL_NO_DISPLAY;
  }
  EGLint major = 0, minor = 0;
  if (!eglInitialize(display, &major, &minor)) {
    log("EGL: eglInitialize failed (0x%04X)", eglGetError());
    return EGL_NO_DISPLAY;
  }
  return display;
}

}  // namespace

std::unique_ptr<GLContext> GLContext::createHeadless() {
  EGLDisplay display = openSurfacelessDisplay();
  if (display == EGL_NO_DISPLAY) return nullptr;
  if (!eglBindAPI(EGL_OPENGL_ES_API)) {
    log("EGL: OpenGL ES is not available (0x%04X)", eglGetError());
    return nullptr;
  }

  const EGLint configAttribs[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE,
                                  EGL_OPENGL_ES2_BIT, EGL_NONE};
  EGLConfig config = nullptr;
  EGLint count = 0;
  if (!eglChooseConfig(display, configAttribs, &config, 1, &count) || count < 1) {
    log("EGL: no OpenGL ES 2 configuration (0x%04X)", eglGetError());
    return nullptr;
  }
  const EGLint contextAttribs[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
  EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttribs);
  if (context == EGL_NO_CONTEXT) {
    log("EGL: cannot create an OpenGL ES 2 context (0x%04X)", eglGetError());
    return nullptr;
  }

  std::unique_ptr<GLContext> result(new GLContext());
  result->_display = display;
  result->_context = context;
  if (!result->makeCurrent()) return nullptr;
  return result;
}

GLContext* GLContext::getCurrent() { return t_current; }

GLContext::~GLContext() {
  if (!_context) return;
  clearCurrent();
  eglDestroyContext(_display, _context);
  // The display stays initialised: EGL shares it between all contexts of the
  // process and terminating it would end the others too.
}

bool GLContext::makeCurrent() {
  if (!eglMakeCurrent(_display, EGL_NO_SURFACE, EGL_NO_SURFACE, _context)) {
    log("EGL: cannot make the context current (0x%04X)", eglGetError());
    return false;
  }
  t_current = this;
  return true;
}

bool GLContext::isCurrent() const { return t_current == this && eglGetCurrentContext() == _context; }

void GLContext::clearCurrent() {
  if (t_current != this) return;
  eglMakeCurrent(_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  t_current = nullptr;
}

bool GLContext::renderbufferStorageFromLayer(unsigned int format, int width, int height) {
  if (width <= 0 || height <= 0) {
    log("GLContext: the layer has no pixels (%dx%d)", width, height);
    return false;
  }
  glRenderbufferStorage(GL_RENDERBUFFER, format, width, height);
  return glGetError() == GL_NO_ERROR;
}

bool GLContext::presentRenderbuffer(int width, int height) {
  if (!_captureHook) return true;
  if (width <= 0 || height <= 0) return false;
  const size_t row = static_cast<size_t>(width) * 4;
  std::vector<unsigned char> pixels(row * static_cast<size_t>(height));
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  if (glGetError() != GL_NO_ERROR) return false;
  // GL rows run bottom-up; the hook gets the top row first.
  std::vector<unsigned char> flipped(row);
  for (int y = 0; y < height / 2; ++y) {
    unsigned char* top = pixels.data() + row * static_cast<size_t>(y);
    unsigned char* bottom = pixels.data() + row * static_cast<size_t>(height - 1 - y);
    std::memcpy(flipped.data(), top, row);
    std::memcpy(top, bottom, row);
    std::memcpy(bottom, flipped.data(), row);
  }
  _captureHook(width, height, pixels.data());
  return true;
}

}  // namespace kite::host
