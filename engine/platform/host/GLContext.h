// Host stand-in for the phone's GL context: an OpenGL ES 2 context from EGL.
// Headless, it lives on the surfaceless platform and draws only into frame
// buffer objects; "presenting" reads the bound frame buffer back and hands
// the pixels to the capture hook (without one, it submits the frame and waits
// for the one before). With the host's window presenting also shows the
// frame there: through memory the X server shares (the frame buffer drawing
// into the colour buffers of a swap chain by turns: a frame drawn before is
// read into the window's shared image while the next ones are drawn, and the
// window's present worker puts it), or, where the server shares none,
// blitted to the window's EGL surface and swapped.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/Window.h"

namespace kite::host {

class GLContext {
 public:
  // How a window's frames reach it: read back into the window's shared
  // images (what a software renderer does best, its frames being in memory
  // anyway), or drawn on an EGL window surface and swapped (what a GPU does
  // best: no read-back, no frames of latency).
  enum class WindowPath { SharedImages, WindowSurface };
  // KITE_WINDOW_PRESENT: "auto" (or unset) chooses by the renderer;
  // "shared" or "surface" force either.
  enum class PathSetting { Auto, SharedImages, WindowSurface };
  // The setting's text; false for any other text.
  static bool parsePathSetting(const std::string& text, PathSetting* setting);
  // The setting from the environment; an unknown value is logged and taken
  // as auto.
  static PathSetting pathSettingFromEnvironment();
  // Whether a GL_RENDERER string names a software renderer (llvmpipe, softpipe).
  static bool isSoftwareRenderer(const std::string& renderer);
  // The path for the renderer under the setting.
  static WindowPath chooseWindowPath(const std::string& renderer, PathSetting setting);

  // Receives a presented frame: width, height and width × height RGBA pixels,
  // the top row first.
  using CaptureHook = std::function<void(int width, int height, const unsigned char* rgba)>;

  // A new headless context made current on the calling thread, or null
  // (logged) when EGL cannot make one.
  static std::unique_ptr<GLContext> createHeadless();
  // A new context that shows its frames on the window (the same context
  // attributes), made current; null (logged) when EGL refuses. The path is
  // chosen by the renderer and the setting (logged once): headless with the
  // window's shared frames where the X server offers them, or on the X
  // display with a surface on the window (also where it offers none, and
  // where the surface is refused the shared frames after all).
  static std::unique_ptr<GLContext> createForWindow(const Window& window);
  // On the host's window when one is shown, else headless.
  static std::unique_ptr<GLContext> create();

  // The context current on this thread, or null.
  static GLContext* getCurrent();

  ~GLContext();
  GLContext(const GLContext&) = delete;
  GLContext& operator=(const GLContext&) = delete;

  bool makeCurrent();
  bool isCurrent() const;
  // Leaves no context current when this one is.
  void clearCurrent();

  // Gives the bound render buffer storage of the layer's size in the given
  // colour format (the layer is the frame the view shows, in pixels).
  bool renderbufferStorageFromLayer(unsigned int format, int width, int height);

  // Hands the bound frame buffer's colour image (width × height) to the capture
  // hook; without a hook nothing is read. With a window surface the image is
  // then blitted to the window's top left and shown.
  bool presentRenderbuffer(int width, int height);
  bool hasWindowSurface() const { return _surface != nullptr; }
  // Frames reach the window through shared memory.
  bool presentsSharedFrames() const { return _sharedFrames; }

  void setCaptureHook(CaptureHook hook) { _captureHook = std::move(hook); }
  const CaptureHook& getCaptureHook() const { return _captureHook; }

 private:
  GLContext() = default;

  // On the X display with a surface on the window; null (logged) when refused.
  static std::unique_ptr<GLContext> createWithWindowSurface(const Window& window);
  bool blitToWindow(int width, int height);
  // Headless presenting: at most one frame drawing while the next is built.
  void paceHeadlessFrame();
  // Sends the frame to the GL and returns its fence (null: it was finished).
  void* submitFrame();
  void releaseFrameFence(bool wait);
  // Shared frames: the bound frame buffer draws into the swap chain's colour
  // buffers by turns; the one drawn two presents back is shown.
  bool presentSharedFrame(int width, int height);
  // Makes the chain around the frame just drawn into the frame buffer's own
  // colour buffer: that buffer is the chain's first (of render buffers), or
  // is shown once as it is, before three BGRA textures take turns. Textures
  // are made as the frames first need them: nothing is copied or compiled.
  bool startSwapChain(int framebuffer, int renderbuffer, int width, int height);
  bool offersBGRATextures();
  // Makes the chain's texture at the index when it has none yet.
  bool makeSwapBuffer(int index);
  // Attaches the swap chain's buffer (or kLayerFrame: the frame buffer's
  // own) as the colour image of the frame buffer bound to the target.
  void attachSwapBuffer(unsigned int target, int index);
  // Shows the frame in flight and gives the frame buffer its buffer back.
  bool endSwapChain();
  bool showSwapBuffer(int index);
  // The frame buffer's own colour buffer, idle beside textures once its
  // frame was shown, keeps no pixels (resized: true) or its size again.
  void resizeLayerBuffer(bool empty);

  void* _display = nullptr;
  void* _context = nullptr;
  void* _surface = nullptr;
  void (*_blitFramebuffer)(int, int, int, int, int, int, int, int, unsigned int, unsigned int) =
      nullptr;
  CaptureHook _captureHook;
  void* _frameFence = nullptr;  // the last frame's EGL fence
  bool _sharedFrames = false;
  Window::FrameLayout _swapLayout = Window::FrameLayout::RGBA;
  unsigned int _swapFramebuffer = 0;
  unsigned int _layerBuffer = 0;  // the frame buffer's own colour buffer
  int _layerFormat = 0;
  bool _layerEmptied = false;     // its storage given up while textures take turns
  bool _swapTextures = false;     // the swap chain is of BGRA textures
  int _bgraTextures = -1;         // whether the GL offers them; -1 not asked yet
  // The colour buffers drawn into by turns: three BGRA textures, or the
  // frame buffer's own render buffer and two more of its format. llvmpipe
  // waits for the frame in flight before reading a buffer its last frame
  // drew into, so the window is shown the frame drawn two presents back.
  static constexpr int kSwapBuffers = 3;
  // The index of the frame buffer's own colour buffer beside textures.
  static constexpr int kLayerFrame = kSwapBuffers;
  unsigned int _swapBuffers[kSwapBuffers] = {};
  unsigned int _readFramebuffer = 0;
  int _swapWidth = 0;
  int _swapHeight = 0;
  int _pendingBuffer = -1;  // the last drawn, not yet shown
  int _olderBuffer = -1;    // drawn the present before it, not yet shown
  std::vector<unsigned char> _rowBuffer;
};

}  // namespace kite::host
