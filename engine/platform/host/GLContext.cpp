#include "platform/host/GLContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "foundation/Log.h"
#include "platform/GL.h"
#include "platform/GLDraw.h"
#include "platform/host/Window.h"

namespace kite::host {

namespace {

thread_local GLContext* t_current = nullptr;

// Turns width × height RGBA rows upside down in place.
void flipRows(unsigned char* pixels, int width, int height, std::vector<unsigned char>& scratch) {
  const size_t row = static_cast<size_t>(width) * 4;
  scratch.resize(row);
  for (int y = 0; y < height / 2; ++y) {
    unsigned char* top = pixels + row * static_cast<size_t>(y);
    unsigned char* bottom = pixels + row * static_cast<size_t>(height - 1 - y);
    std::memcpy(scratch.data(), top, row);
    std::memcpy(top, bottom, row);
    std::memcpy(bottom, scratch.data(), row);
  }
}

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

// The first configuration of the surface type (and, for a window, of its X
// visual); the context asks for OpenGL ES 2 either way.
bool chooseConfig(EGLDisplay display, EGLint surfaceType, EGLint visualId, EGLConfig& out) {
  if (!eglBindAPI(EGL_OPENGL_ES_API)) {
    log("EGL: OpenGL ES is not available (0x%04X)", eglGetError());
    return false;
  }
  const EGLint configAttribs[] = {EGL_SURFACE_TYPE, surfaceType, EGL_RENDERABLE_TYPE,
                                  EGL_OPENGL_ES2_BIT, EGL_NONE};
  EGLConfig configs[64];
  EGLint count = 0;
  if (!eglChooseConfig(display, configAttribs, configs, 64, &count) || count < 1) {
    log("EGL: no OpenGL ES 2 configuration (0x%04X)", eglGetError());
    return false;
  }
  out = configs[0];
  if (visualId == 0) return true;
  for (EGLint i = 0; i < count; ++i) {
    EGLint id = 0;
    if (eglGetConfigAttrib(display, configs[i], EGL_NATIVE_VISUAL_ID, &id) && id == visualId) {
      out = configs[i];
      return true;
    }
  }
  log("EGL: no configuration for the window's visual 0x%x", visualId);
  return false;
}

EGLContext createES2Context(EGLDisplay display, EGLConfig config) {
  const EGLint contextAttribs[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
  EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttribs);
  if (context == EGL_NO_CONTEXT)
    log("EGL: cannot create an OpenGL ES 2 context (0x%04X)", eglGetError());
  return context;
}

}  // namespace

std::unique_ptr<GLContext> GLContext::createHeadless() {
  EGLDisplay display = openSurfacelessDisplay();
  if (display == EGL_NO_DISPLAY) return nullptr;
  EGLConfig config = nullptr;
  if (!chooseConfig(display, EGL_PBUFFER_BIT, 0, config)) return nullptr;
  EGLContext context = createES2Context(display, config);
  if (context == EGL_NO_CONTEXT) return nullptr;

  std::unique_ptr<GLContext> result(new GLContext());
  result->_display = display;
  result->_context = context;
  if (!result->makeCurrent()) return nullptr;
  return result;
}

bool GLContext::parsePathSetting(const std::string& text, PathSetting* setting) {
  if (text.empty() || text == "auto") {
    *setting = PathSetting::Auto;
  } else if (text == "shared") {
    *setting = PathSetting::SharedImages;
  } else if (text == "surface") {
    *setting = PathSetting::WindowSurface;
  } else {
    return false;
  }
  return true;
}

GLContext::PathSetting GLContext::pathSettingFromEnvironment() {
  const char* text = std::getenv("KITE_WINDOW_PRESENT");
  PathSetting setting = PathSetting::Auto;
  if (text && !parsePathSetting(text, &setting))
    log("host::GLContext: KITE_WINDOW_PRESENT=%s is not auto, shared or surface; choosing by the renderer", text);
  return setting;
}

bool GLContext::isSoftwareRenderer(const std::string& renderer) {
  return renderer.find("llvmpipe") != std::string::npos || renderer.find("softpipe") != std::string::npos;
}

GLContext::WindowPath GLContext::chooseWindowPath(const std::string& renderer, PathSetting setting) {
  switch (setting) {
    case PathSetting::SharedImages: return WindowPath::SharedImages;
    case PathSetting::WindowSurface: return WindowPath::WindowSurface;
    case PathSetting::Auto: break;
  }
  return isSoftwareRenderer(renderer) ? WindowPath::SharedImages : WindowPath::WindowSurface;
}

std::unique_ptr<GLContext> GLContext::createForWindow(const Window& window) {
  const PathSetting setting = pathSettingFromEnvironment();
  if (setting != PathSetting::WindowSurface && window.offersSharedFrames()) {
    std::unique_ptr<GLContext> headless = createHeadless();
    if (!headless) return nullptr;
    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const std::string renderer = name ? name : "";
    if (chooseWindowPath(renderer, setting) == WindowPath::WindowSurface) {
      if (std::unique_ptr<GLContext> onWindow = createWithWindowSurface(window)) {
        log("host::GLContext: frames go to an EGL window surface (renderer %s)", renderer.c_str());
        return onWindow;
      }
      if (!headless->makeCurrent()) return nullptr;
      log("host::GLContext: no window surface; frames go through shared images (renderer %s)", renderer.c_str());
    } else {
      log("host::GLContext: frames go through shared images (renderer %s)", renderer.c_str());
    }
    headless->_sharedFrames = true;
    return headless;
  }
  if (setting == PathSetting::SharedImages)
    log("host::GLContext: KITE_WINDOW_PRESENT=shared, but the X server shares no images");
  std::unique_ptr<GLContext> onWindow = createWithWindowSurface(window);
  if (onWindow) {
    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    log("host::GLContext: frames go to an EGL window surface (renderer %s)", name ? name : "");
  }
  return onWindow;
}

std::unique_ptr<GLContext> GLContext::createWithWindowSurface(const Window& window) {
  auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
      eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (!getPlatformDisplay || !window.isShown()) {
    log("EGL: no display for the window");
    return nullptr;
  }
  EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_X11_KHR, window.getNativeDisplay(), nullptr);
  EGLint major = 0, minor = 0;
  if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) {
    log("EGL: cannot use the X display %s (0x%04X)", window.getDisplayName().c_str(),
        eglGetError());
    return nullptr;
  }
  EGLConfig config = nullptr;
  if (!chooseConfig(display, EGL_WINDOW_BIT, static_cast<EGLint>(window.getNativeVisualId()),
                    config))
    return nullptr;
  EGLContext context = createES2Context(display, config);
  if (context == EGL_NO_CONTEXT) return nullptr;

  std::unique_ptr<GLContext> result(new GLContext());
  result->_display = display;
  result->_context = context;
  unsigned long nativeWindow = window.getNativeWindow();
  EGLSurface surface = eglCreatePlatformWindowSurface(display, config, &nativeWindow, nullptr);
  if (surface == EGL_NO_SURFACE) {
    log("EGL: cannot make a surface on the window (0x%04X)", eglGetError());
    return nullptr;
  }
  result->_surface = surface;
  // GLES 2 has no blit of its own; Mesa's contexts offer the ES 3 one.
  result->_blitFramebuffer = reinterpret_cast<decltype(result->_blitFramebuffer)>(
      eglGetProcAddress("glBlitFramebuffer"));
  if (!result->makeCurrent()) return nullptr;
  if (!result->_blitFramebuffer) {
    log("EGL: the window needs glBlitFramebuffer, which this GL lacks");
    return nullptr;
  }
  // The display link paces the frames, not the swap.
  eglSwapInterval(display, 0);
  return result;
}

std::unique_ptr<GLContext> GLContext::create() {
  if (Window* window = Window::getCurrent()) return createForWindow(*window);
  return createHeadless();
}

GLContext* GLContext::getCurrent() { return t_current; }

GLContext::~GLContext() {
  if (!_context) return;
  releaseFrameFence(false);
  clearCurrent();
  if (_surface) eglDestroySurface(_display, _surface);
  eglDestroyContext(_display, _context);
  // The display stays initialised: EGL shares it between all contexts of the
  // process and terminating it would end the others too.
}

bool GLContext::makeCurrent() {
  if (!eglMakeCurrent(_display, _surface, _surface, _context)) {
    log("EGL: cannot make the context current (0x%04X)", eglGetError());
    return false;
  }
  // Another context's buffer names are other buffers.
  if (t_current != this) GL::forgetDepthStencil();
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
  // The window's swap chain gives the frame buffer its own colour buffer back
  // first: the frame is of a new size now.
  if (_sharedFrames) endSwapChain();
  GL::renderbufferStorage(GL_RENDERBUFFER, format, width, height);
  return glGetError() == GL_NO_ERROR;
}

bool GLContext::presentRenderbuffer(int width, int height) {
  if (!_captureHook) {
    if (_sharedFrames) return presentSharedFrame(width, height);
    if (_surface) return blitToWindow(width, height);
    paceHeadlessFrame();
    return true;
  }
  if (width <= 0 || height <= 0) return false;
  const size_t row = static_cast<size_t>(width) * 4;
  std::vector<unsigned char> pixels(row * static_cast<size_t>(height));
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  if (glGetError() != GL_NO_ERROR) return false;
  // GL rows run bottom-up; the hook gets the top row first.
  flipRows(pixels.data(), width, height, _rowBuffer);
  _captureHook(width, height, pixels.data());
  if (_sharedFrames) return presentSharedFrame(width, height);
  return _surface ? blitToWindow(width, height) : true;
}

namespace {

// The EGL fence entry points, looked up once; null where the driver lacks them.
struct FenceCalls {
  PFNEGLCREATESYNCKHRPROC create =
      reinterpret_cast<PFNEGLCREATESYNCKHRPROC>(eglGetProcAddress("eglCreateSyncKHR"));
  PFNEGLCLIENTWAITSYNCKHRPROC wait =
      reinterpret_cast<PFNEGLCLIENTWAITSYNCKHRPROC>(eglGetProcAddress("eglClientWaitSyncKHR"));
  PFNEGLDESTROYSYNCKHRPROC destroy =
      reinterpret_cast<PFNEGLDESTROYSYNCKHRPROC>(eglGetProcAddress("eglDestroySyncKHR"));
};

const FenceCalls& fenceCalls() {
  static const FenceCalls calls;
  return calls;
}

}  // namespace

void GLContext::paceHeadlessFrame() {
  // As a swap chain does: this frame goes to the GL now and is drawn while
  // the next one is built; presenting that one waits for this one. Left to
  // itself the driver would queue many frames and draw them later.
  void* fence = submitFrame();
  releaseFrameFence(true);
  _frameFence = fence;
}

void* GLContext::submitFrame() {
  const FenceCalls& calls = fenceCalls();
  EGLSyncKHR fence = EGL_NO_SYNC_KHR;
  if (calls.create && calls.wait && calls.destroy)
    fence = calls.create(_display, EGL_SYNC_FENCE_KHR, nullptr);
  if (fence == EGL_NO_SYNC_KHR) {
    glFinish();
    return nullptr;
  }
  glFlush();
  return fence;
}

void GLContext::releaseFrameFence(bool wait) {
  if (!_frameFence) return;
  // A fence exists only where all three calls do.
  const FenceCalls& calls = fenceCalls();
  if (wait) calls.wait(_display, _frameFence, 0, EGL_FOREVER_KHR);
  calls.destroy(_display, _frameFence);
  _frameFence = nullptr;
}

namespace {

// GLES 3's framebuffer targets.
constexpr GLenum kReadFramebuffer = 0x8CA8;
constexpr GLenum kDrawFramebuffer = 0x8CA9;
constexpr GLenum kReadFramebufferBinding = 0x8CAA;

}  // namespace

bool GLContext::startSwapChain(int framebuffer, int renderbuffer, int width, int height) {
  if (framebuffer == 0 || renderbuffer == 0) {
    log("GLContext: the window's frame has no colour render buffer");
    return false;
  }
  GLint bound = 0, format = 0;
  glGetIntegerv(GL_RENDERBUFFER_BINDING, &bound);
  glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(renderbuffer));
  glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_INTERNAL_FORMAT, &format);
  glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(bound));
  if (!_readFramebuffer) glGenFramebuffers(1, &_readFramebuffer);
  // 8-bit RGBA frames are drawn into BGRA textures, which GL reads as the
  // window's pixels already; other formats into render buffers of their own.
  _swapTextures = format == GL_RGBA8_OES && offersBGRATextures();
  _swapWidth = width;
  _swapHeight = height;
  std::fill(_swapBuffers, _swapBuffers + kSwapBuffers, 0u);
  constexpr int kSpare = kSwapBuffers - 1;  // render buffers beside the frame buffer's own
  GLuint made[kSpare] = {};
  if (!_swapTextures) {
    glGenRenderbuffers(kSpare, made);
    for (GLuint name : made) {
      glBindRenderbuffer(GL_RENDERBUFFER, name);
      GL::renderbufferStorage(GL_RENDERBUFFER, static_cast<GLenum>(format), width, height);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(bound));
  }
  // The next frame's buffer; the textures after it come as they are needed.
  const bool madeNext = _swapTextures ? makeSwapBuffer(0) : glGetError() == GL_NO_ERROR;
  if (!madeNext || !_readFramebuffer || (!_swapTextures && std::find(made, made + kSpare, 0u) != made + kSpare)) {
    log("GLContext: no spare %dx%d colour buffers for the window", width, height);
    _swapTextures ? glDeleteTextures(kSwapBuffers, _swapBuffers) : GL::deleteRenderbuffers(kSpare, made);
    std::fill(_swapBuffers, _swapBuffers + kSwapBuffers, 0u);
    _swapWidth = _swapHeight = 0;
    return false;
  }
  _swapLayout = _swapTextures           ? Window::FrameLayout::BGRA
                : format == GL_RGB565 ? Window::FrameLayout::RGB565
                                      : Window::FrameLayout::RGBA;
  _swapFramebuffer = static_cast<unsigned int>(framebuffer);
  _layerBuffer = static_cast<unsigned int>(renderbuffer);
  _layerFormat = format;
  _layerEmptied = false;
  // Render buffers take turns with the frame buffer's own.
  if (!_swapTextures) {
    _swapBuffers[0] = _layerBuffer;
    std::copy(made, made + kSpare, _swapBuffers + 1);
  }
  return true;
}

bool GLContext::offersBGRATextures() {
  if (_bgraTextures < 0) {
    const auto* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    _bgraTextures =
        extensions && std::strstr(extensions, "GL_EXT_texture_format_BGRA8888") ? 1 : 0;
  }
  return _bgraTextures == 1;
}

bool GLContext::makeSwapBuffer(int index) {
  if (!_swapTextures || _swapBuffers[index]) return true;
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_BGRA_EXT, _swapWidth, _swapHeight, 0, GL_BGRA_EXT,
               GL_UNSIGNED_BYTE, nullptr);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
  if (glGetError() != GL_NO_ERROR || name == 0) {
    glDeleteTextures(1, &name);
    return false;
  }
  _swapBuffers[index] = name;
  return true;
}

void GLContext::attachSwapBuffer(unsigned int target, int index) {
  if (index == kLayerFrame) {
    glFramebufferRenderbuffer(target, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, _layerBuffer);
  } else if (_swapTextures) {
    glFramebufferTexture2D(target, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _swapBuffers[index], 0);
  } else {
    glFramebufferRenderbuffer(target, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                              _swapBuffers[index]);
  }
}

void GLContext::resizeLayerBuffer(bool empty) {
  if (!glIsRenderbuffer(_layerBuffer)) return;
  GLint bound = 0;
  glGetIntegerv(GL_RENDERBUFFER_BINDING, &bound);
  glBindRenderbuffer(GL_RENDERBUFFER, _layerBuffer);
  GL::renderbufferStorage(GL_RENDERBUFFER, static_cast<GLenum>(_layerFormat), empty ? 1 : _swapWidth,
                          empty ? 1 : _swapHeight);
  glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(bound));
  _layerEmptied = empty;
  // The heap keeps what is freed (the host application's setting); these
  // pages go back to the system before the next texture is made.
  if (empty) malloc_trim(0);
}

bool GLContext::endSwapChain() {
  bool shown = true;
  if (_pendingBuffer >= 0) {
    // The last frame drawn is the one the window keeps.
    releaseFrameFence(true);
    shown = showSwapBuffer(_pendingBuffer);
    _pendingBuffer = _olderBuffer = -1;
  }
  // Shown means on the window: the worker has put it.
  if (Window* window = Window::getCurrent()) window->drainSharedFrames();
  if (!_layerBuffer) return shown;
  if (_swapTextures) {
    glDeleteTextures(kSwapBuffers, _swapBuffers);  // names not made yet are 0, which it skips
  } else {
    GL::deleteRenderbuffers(kSwapBuffers - 1, _swapBuffers + 1);
  }
  std::fill(_swapBuffers, _swapBuffers + kSwapBuffers, 0u);
  // The frame buffer gets its own colour buffer back, of the frame's size
  // (after the textures went: their memory serves it).
  if (_layerEmptied) resizeLayerBuffer(false);
  GLint bound = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
  if (glIsFramebuffer(_swapFramebuffer) && glIsRenderbuffer(_layerBuffer)) {
    glBindFramebuffer(GL_FRAMEBUFFER, _swapFramebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, _layerBuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(bound));
  }
  _swapFramebuffer = _layerBuffer = 0;
  _swapWidth = _swapHeight = 0;
  return shown;
}

bool GLContext::showSwapBuffer(int index) {
  Window* window = Window::getCurrent();
  // The frame buffer's own buffer beside textures is 8-bit RGBA.
  using Layout = Window::FrameLayout;
  const Layout layout = index == kLayerFrame ? Layout::RGBA : _swapLayout;
  unsigned char* pixels = window ? window->beginSharedFrame(_swapWidth, _swapHeight, layout) : nullptr;
  if (!pixels) return false;
  // Bound for reading only: a frame buffer bound for drawing counts as
  // written to, and llvmpipe would wait for every frame in flight first.
  GLint bound = 0;
  glGetIntegerv(kReadFramebufferBinding, &bound);
  glBindFramebuffer(kReadFramebuffer, _readFramebuffer);
  attachSwapBuffer(kReadFramebuffer, index);
  // Read in the buffer's own layout, which the driver copies as it is (into
  // another layout it converts pixel by pixel, several times slower), into
  // the window's shared image; the present worker turns it upright.
  GLint alignment = 4;
  glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  const GLenum format = layout == Layout::BGRA   ? GL_BGRA_EXT
                        : layout == Layout::RGBA ? GL_RGBA
                                                 : GL_RGB;
  glReadPixels(0, 0, _swapWidth, _swapHeight, format,
               layout == Layout::RGB565 ? GL_UNSIGNED_SHORT_5_6_5 : GL_UNSIGNED_BYTE, pixels);
  glPixelStorei(GL_PACK_ALIGNMENT, alignment);
  glBindFramebuffer(kReadFramebuffer, static_cast<GLuint>(bound));
  return window->putSharedFrame();
}

bool GLContext::presentSharedFrame(int width, int height) {
  if (!Window::getCurrent() || width <= 0 || height <= 0) return false;
  GLint framebuffer = 0, type = 0, attached = 0;
  const auto attachment = [&type, &attached] {
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                          GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                          GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &attached);
  };
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
  attachment();
  bool shown = true;
  const auto name = static_cast<unsigned int>(attached);
  int drawn = static_cast<int>(std::find(_swapBuffers, _swapBuffers + kSwapBuffers, name) - _swapBuffers);
  if (static_cast<unsigned int>(framebuffer) != _swapFramebuffer || width != _swapWidth ||
      height != _swapHeight ||
      type != static_cast<GLint>(_swapTextures ? GL_TEXTURE : GL_RENDERBUFFER) || name == 0 ||
      drawn == kSwapBuffers) {
    // The frame in flight is shown at its own size first, and the frame
    // buffer has its own colour buffer back.
    shown = endSwapChain();
    attachment();
    if (type != GL_RENDERBUFFER) attached = 0;
    if (!startSwapChain(framebuffer, attached, width, height)) return false;
    drawn = _swapTextures ? kLayerFrame : 0;
  }
  const int next = drawn == kLayerFrame ? 0 : (drawn + 1) % kSwapBuffers;
  void* fence = submitFrame();
  // The frame drawn two presents back (finished: the last present waited for
  // it) is read while this one and the one before are drawing; then, as
  // headless, this present waits for the one before. The next frame is drawn
  // into the buffer the frame read leaves.
  if (_olderBuffer >= 0) {
    shown = showSwapBuffer(_olderBuffer) && shown;
    // Shown, the frame buffer's own buffer has done its part beside textures.
    if (_olderBuffer == kLayerFrame) resizeLayerBuffer(true);
  }
  releaseFrameFence(true);
  _frameFence = fence;
  _olderBuffer = _pendingBuffer;
  _pendingBuffer = drawn;
  if (!makeSwapBuffer(next)) {
    log("GLContext: no spare %dx%d colour buffer for the window", _swapWidth, _swapHeight);
    // The frames drawn are shown; the next present starts a new chain.
    endSwapChain();
    return false;
  }
  attachSwapBuffer(GL_FRAMEBUFFER, next);
  return shown;
}

bool GLContext::blitToWindow(int width, int height) {
  // A window that is gone takes its surface with it.
  Window* window = Window::getCurrent();
  if (!window || width <= 0 || height <= 0) return false;
  // The size the window's ConfigureNotify gave: no round trip to the server.
  const EGLint surfaceHeight = window->getHeight();
  GLint frameBuffer = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &frameBuffer);
  const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
  if (scissor) glDisable(GL_SCISSOR_TEST);
  // GL_READ_FRAMEBUFFER and GL_DRAW_FRAMEBUFFER of GLES 3.
  glBindFramebuffer(kReadFramebuffer, static_cast<GLuint>(frameBuffer));
  glBindFramebuffer(kDrawFramebuffer, 0);
  // Rows count from the bottom on both sides: the frame's top row goes to
  // the window's top row.
  _blitFramebuffer(0, 0, width, height, 0, surfaceHeight - height, width, surfaceHeight,
                   GL_COLOR_BUFFER_BIT, GL_NEAREST);
  const bool swapped = eglSwapBuffers(_display, _surface) == EGL_TRUE;
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(frameBuffer));
  if (scissor) glEnable(GL_SCISSOR_TEST);
  if (!swapped) log("EGL: the frame did not reach the window (0x%04X)", eglGetError());
  return swapped;
}

}  // namespace kite::host
