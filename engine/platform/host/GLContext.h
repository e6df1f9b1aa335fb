// Host stand-in for the phone's GL context: an OpenGL ES 2 context from EGL.
// Headless, it lives on the surfaceless platform and draws only into frame
// buffer objects; "presenting" reads the bound frame buffer back and hands
// the pixels to the capture hook.
#pragma once

#include <functional>
#include <memory>

namespace kite::host {

class GLContext {
 public:
  // Receives a presented frame: width, height and width × height RGBA pixels,
  // the top row first.
  using CaptureHook = std::function<void(int width, int height, const unsigned char* rgba)>;

  // A new headless context made current on the calling thread, or null
  // (logged) when EGL cannot make one.
  static std::unique_ptr<GLContext> createHeadless();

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
  // hook; without a hook nothing is read.
  bool presentRenderbuffer(int width, int height);

  void setCaptureHook(CaptureHook hook) { _captureHook = std::move(hook); }
  const CaptureHook& getCaptureHook() const { return _captureHook; }

 private:
  GLContext() = default;

  void* _display = nullptr;
  void* _context = nullptr;
  CaptureHook _captureHook;
};

}  // namespace kite::host
