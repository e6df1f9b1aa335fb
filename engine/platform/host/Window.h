// The host's window on an X display: it shows the presented frames (put from
// memory the X server shares by a present worker thread, or drawn to an EGL
// window surface where it shares none) and turns the mouse and keyboard
// into the phone's touch, keys and typed text. Headless runs have none.
#pragma once

#include <memory>
#include <string>

#include "platform/host/InputSource.h"

namespace kite::host {

class Window {
 public:
  // Receives the window's input and life events, on the main thread, from
  // pollEvents().
  class Listener {
   public:
    virtual ~Listener() = default;
    // The left mouse button as one touch, in view points (origin top left).
    virtual void onWindowTouch(TouchPhase phase, float x, float y) = 0;
    // Engine key codes (EventKeyboard::KeyCode); unmapped keys send nothing.
    virtual void onWindowKey(int keyCode, bool pressed) = 0;
    // Typed text in UTF-8 ("\n" for Enter) and the Backspace key.
    virtual void onWindowText(const std::string& utf8) = 0;
    virtual void onWindowBackspace() = 0;
    virtual void onWindowFocus(bool focused) = 0;
    // The new size in pixels.
    virtual void onWindowResize(int width, int height) = 0;
    // The user closed the window (or it was destroyed).
    virtual void onWindowClose() = 0;
  };

  // Connects to the X display that DISPLAY names. Null, with a one-line
  // reason naming the display, when it is not set or refuses.
  static std::unique_ptr<Window> connect(std::string& error);

  // The window frames go to (connected and shown, not yet closed), or null.
  static Window* getCurrent();

  // The engine key code of an X key symbol, 0 for keys the engine has none for.
  static int keyCodeOfKeysym(unsigned long keysym);

  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Creates and maps a window of that size in pixels with the title; false
  // (logged) when the server refuses.
  bool show(const std::string& title, int width, int height);
  bool isShown() const;
  const std::string& getDisplayName() const { return _displayName; }

  // Hands every pending event to the listener; never blocks. Resizes are
  // reported once per call, with the last size.
  void pollEvents(Listener& listener);

  int getWidth() const { return _width; }
  int getHeight() const { return _height; }
  // The X display and window, for EGL.
  void* getNativeDisplay() const;
  unsigned long getNativeWindow() const;
  // The X visual id of the window, which the EGL configuration must match.
  unsigned long getNativeVisualId() const;

  // Frames through shared memory (MIT-SHM): whether the server attaches a
  // segment of this client's and the window's pixels are 32-bit BGRX, so
  // that a frame reaches it without the socket. Probed once, on the X
  // connection of the window's present worker; the first refusal is logged.
  bool offersSharedFrames() const;
  // How GL reads a frame: width x height pixels, the bottom row first, each
  // BGRA or RGBA bytes or an RGB565 texel.
  enum class FrameLayout { BGRA, RGBA, RGB565 };
  // Memory for the next frame as GL reads it (for 32-bit pixels, the shared
  // image itself). Waits while the present worker is still on the frame
  // handed before the last; null when no shared image of that size can be
  // had.
  unsigned char* beginSharedFrame(int width, int height, FrameLayout layout);
  // Hands the frame begun to the present worker, which turns it into the
  // window's rows (top row first, BGRX) and puts it at the window's top left.
  bool putSharedFrame();
  // Returns once the X server has read every frame handed to the worker.
  void drainSharedFrames();

 private:
  struct Native;
  Window();

  std::unique_ptr<Native> _native;
  std::string _displayName;
  int _width = 0;
  int _height = 0;
};

}  // namespace kite::host
