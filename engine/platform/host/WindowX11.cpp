// The window over Xlib. Kept out of unity batches: the X headers define
// short macros (None, Bool, Status) other sources would see.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/keysym.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "foundation/EventKeyboard.h"
#include "foundation/Log.h"
#include "foundation/StringUtils.h"
#include "platform/host/Window.h"

namespace kite::host {

namespace {

Window* s_current = nullptr;

using Key = EventKeyboard::KeyCode;

// Protocol errors (a request on a window the server already destroyed) are
// logged; Xlib's default handler would end the process.
int onXError(Display* display, XErrorEvent* event) {
  char text[128] = {};
  XGetErrorText(display, event->error_code, text, sizeof text);
  log("host::Window: X error: %s (request %d)", text, event->request_code);
  return 0;
}

// The text of a key symbol, when the input method gives none: Latin-1 symbols are
// their code points, Unicode symbols carry theirs.
std::string utf8OfKeysym(KeySym keysym) {
  unsigned long cp = 0;
  if ((keysym >= 0x20 && keysym <= 0x7e) || (keysym >= 0xa0 && keysym <= 0xff)) {
    cp = keysym;
  } else if ((keysym & 0xff000000UL) == 0x01000000UL) {
    cp = keysym & 0x00ffffffUL;
  }
  std::string out;
  if (cp == 0 || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return out;
  std::u16string units;
  if (cp < 0x10000) {
    units += static_cast<char16_t>(cp);
  } else {
    units += static_cast<char16_t>(0xd800 + ((cp - 0x10000) >> 10));
    units += static_cast<char16_t>(0xdc00 + ((cp - 0x10000) & 0x3ff));
  }
  StringUtils::UTF16ToUTF8(units, out);
  return out;
}

// Typed text without control characters; Enter types "\n".
std::string typedText(const std::string& text, KeySym keysym) {
  if (keysym == XK_Return || keysym == XK_KP_Enter) return "\n";
  std::string out;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7f) out += c;
  }
  return out;
}

// Errors of a request whose failure the caller checks itself (XShmAttach).
std::atomic<bool> s_trapped{false};
int trapXError(Display*, XErrorEvent*) {
  s_trapped = true;
  return 0;
}

using FrameLayout = Window::FrameLayout;

// GL's pixels as the window's, 32-bit BGRX, in the same order: in place for
// the 32-bit layouts, from a buffer of their own for RGB565.
void toWindowPixels(const unsigned char* gl, FrameLayout layout, size_t count,
                    unsigned char* window) {
  switch (layout) {
    case FrameLayout::BGRA:
      return;
    case FrameLayout::RGBA:
      for (size_t x = 0; x < count; ++x) {
        uint32_t rgba;
        std::memcpy(&rgba, gl + 4 * x, 4);
        const uint32_t pixel =
            (rgba & 0xff00ff00u) | ((rgba >> 16) & 0xffu) | ((rgba & 0xffu) << 16);
        std::memcpy(window + 4 * x, &pixel, 4);
      }
      return;
    case FrameLayout::RGB565:
      for (size_t x = 0; x < count; ++x) {
        uint16_t texel;
        std::memcpy(&texel, gl + 2 * x, 2);
        const uint32_t r = texel >> 11, g = (texel >> 5) & 63u, b = texel & 31u;
        const uint32_t pixel = 0xff000000u | ((r << 3 | r >> 2) << 16) |
                               ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
        std::memcpy(window + 4 * x, &pixel, 4);
      }
      return;
  }
}

// Frames through memory shared with the X server, shown by a worker thread.
// The main thread reads each frame into one of two shared images (an RGB565
// frame into a buffer of its own) and hands it over. The worker converts it
// to the window's pixels and puts it, flipping GL's bottom-up rows. It then
// waits until the server has read them; meanwhile the main thread reads the
// next frame into the other image. The worker has an X
// connection of its own (its puts and their completions never meet the main
// thread's events) and touches only pixels, its connection and the images.
// The main thread uses that connection (the images, the segments) only while
// the worker has nothing to do.
class SharedFrames {
 public:
  enum class State { UNPROBED, OFFERED, REFUSED };
  State state = State::UNPROBED;

  // Opens the worker's connection, makes the shared images of the window's
  // size and starts the worker; false with the reason.
  bool start(const char* displayName, ::Window target, unsigned long visualId, int width,
             int height, std::string& why) {
    _display = XOpenDisplay(displayName);
    if (!_display) {
      why = "no second connection to the X server";
      return false;
    }
    XVisualInfo wanted = {};
    wanted.visualid = visualId;
    int count = 0;
    XVisualInfo* found = XGetVisualInfo(_display, VisualIDMask, &wanted, &count);
    if (found && count > 0) {
      _visual = found->visual;
      _depth = found->depth;
    }
    if (found) XFree(found);
    if (!XShmQueryExtension(_display)) {
      why = "the X server has no MIT-SHM";
    } else if (!_visual) {
      why = "the window's visual is not on the server's list";
    } else if (createImages(width, height, false, why)) {
      _gc = XCreateGC(_display, target, 0, nullptr);
      _window = target;
      _touched = false;
      _worker = std::thread([this] { run(); });
      return true;
    }
    XCloseDisplay(_display);
    _display = nullptr;
    return false;
  }

  // Stops the worker once it has put what it was handed; the images, the
  // segments and the connection go after it.
  void stop() {
    if (!_display) return;
    {
      std::lock_guard<std::mutex> lock(_mutex);
      _stopping = true;
    }
    _wake.notify_one();
    if (_worker.joinable()) _worker.join();
    dropImages();
    if (_gc) XFreeGC(_display, _gc);
    _gc = nullptr;
    XCloseDisplay(_display);
    _display = nullptr;
  }

  // The memory for the next frame in GL's layout, once the worker is no
  // longer on the frame handed before the last; null when there are no
  // images of that size.
  unsigned char* begin(int width, int height, FrameLayout layout) {
    if (!_display) return nullptr;
    if (!_images[0].image || _images[0].image->width != width ||
        _images[0].image->height != height) {
      dropImages();
      std::string why;
      if (!createImages(width, height, true, why)) {
        log("host::Window: no shared frame: %s", why.c_str());
        return nullptr;
      }
    }
    std::unique_lock<std::mutex> lock(_mutex);
    _done.wait(lock, [this] { return _touched && _handed - _shown < 2; });
    Frame& frame = _frames[_handed % 2];
    frame.layout = layout;
    if (layout != FrameLayout::RGB565)
      return reinterpret_cast<unsigned char*>(_images[_handed % 2].image->data);
    frame.pixels.resize(2 * static_cast<size_t>(width) * static_cast<size_t>(height));
    return frame.pixels.data();
  }

  // Hands the frame begun to the worker.
  bool put() {
    if (!_images[0].image) return false;
    {
      std::lock_guard<std::mutex> lock(_mutex);
      ++_handed;
    }
    _wake.notify_one();
    return true;
  }

  // Returns once the server has read every frame handed to the worker.
  void drain() {
    {
      std::unique_lock<std::mutex> lock(_mutex);
      _done.wait(lock, [this] { return _touched && _shown == _handed; });
    }
    if (_display) XSync(_display, False);
  }

  // The window is gone: frames handed are no longer put.
  void forgetWindow() {
    std::lock_guard<std::mutex> lock(_mutex);
    _window = 0;
  }

 private:
  struct Frame {
    FrameLayout layout = FrameLayout::RGBA;
    std::vector<unsigned char> pixels;  // an RGB565 frame's
  };
  struct Image {
    XShmSegmentInfo info = {};
    XImage* image = nullptr;
    unsigned long putRequest = 0;  // the request number of its last put, 0 when read
  };

  void run() {
    // The first images' pages are touched here, beside the main thread's
    // start, not in its first frames; it reads into them once they are.
    for (Image& image : _images) touch(image);
    std::unique_lock<std::mutex> lock(_mutex);
    _touched = true;
    _done.notify_all();
    for (;;) {
      _wake.wait(lock, [this] { return _stopping || _shown < _handed; });
      if (_shown == _handed) return;
      const Frame& frame = _frames[_shown % 2];
      Image& to = _images[_shown % 2];
      const ::Window target = _window;
      lock.unlock();
      XImage* image = to.image;
      auto* pixels = reinterpret_cast<unsigned char*>(image->data);
      toWindowPixels(frame.layout == FrameLayout::RGB565 ? frame.pixels.data() : pixels,
                     frame.layout,
                     static_cast<size_t>(image->width) * static_cast<size_t>(image->height),
                     pixels);
      if (target) {
        // One put per row turns the frame upright: the server copies rows as
        // they are. Only the last put asks for its completion.
        const auto width = static_cast<unsigned>(image->width);
        for (int row = 0, last = image->height - 1; row <= last; ++row) {
          if (row == last) to.putRequest = NextRequest(_display);
          XShmPutImage(_display, target, _gc, image, 0, row, 0, last - row, width, 1,
                       row == last ? True : False);
        }
        XFlush(_display);
      }
      // The image is the main thread's again once the server has read it.
      waitForRead(to);
      lock.lock();
      ++_shown;
      _done.notify_all();
    }
  }

  // Returns once the server has read the image's last put: its completion,
  // or its error, has come back. Bounded: a server that answers neither in a
  // second has the image written over.
  void waitForRead(Image& image) {
    for (int waited = 0; image.putRequest;) {
      while (XPending(_display) > 0) {
        XEvent event;
        XNextEvent(_display, &event);  // completions only: this connection asks for no others
      }
      if (LastKnownRequestProcessed(_display) >= image.putRequest) break;
      pollfd fd = {ConnectionNumber(_display), POLLIN, 0};
      if (poll(&fd, 1, 20) == 0 && (waited += 20) >= 1000) {
        log("host::Window: the X server has not read the last frame; writing over it");
        break;
      }
    }
    image.putRequest = 0;
  }

  // Shared images of the window's pixel layout, their pages touched now or
  // left to the worker; false with the reason.
  bool createImages(int width, int height, bool touchNow, std::string& why) {
    for (Image& image : _images) {
      if (!createImage(image, width, height, why)) {
        dropImages();
        return false;
      }
      if (touchNow) touch(image);
    }
    return true;
  }

  // Black; a page fault each page now, not while a frame is read in.
  static void touch(Image& to) {
    std::memset(to.info.shmaddr, 0, static_cast<size_t>(to.image->bytes_per_line) * to.image->height);
  }

  bool createImage(Image& to, int width, int height, std::string& why) {
    XShmSegmentInfo& info = to.info;
    info = {};
    to.putRequest = 0;
    to.image = XShmCreateImage(_display, _visual, static_cast<unsigned>(_depth), ZPixmap, nullptr,
                               &info, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XImage* image = to.image;
    if (!image) {
      why = "no shared image of " + std::to_string(width) + "x" + std::to_string(height);
      return false;
    }
    if (image->bits_per_pixel != 32 || image->red_mask != 0xff0000 ||
        image->green_mask != 0xff00 || image->blue_mask != 0xff ||
        image->byte_order != LSBFirst || image->bytes_per_line != width * 4) {
      why = "the window's pixels are not 32-bit BGRX";
      destroyImage(to);
      return false;
    }
    info.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(image->bytes_per_line) * height,
                        IPC_CREAT | 0600);
    if (info.shmid < 0) {
      why = std::string("shmget: ") + strerror(errno);
      destroyImage(to);
      return false;
    }
    void* address = shmat(info.shmid, nullptr, 0);
    if (address == reinterpret_cast<void*>(-1)) {
      why = std::string("shmat: ") + strerror(errno);
      shmctl(info.shmid, IPC_RMID, nullptr);
      destroyImage(to);
      return false;
    }
    info.shmaddr = image->data = static_cast<char*>(address);
    info.readOnly = False;
    // A server on another machine cannot attach the segment: it answers
    // with an error, which the round trip brings back.
    s_trapped = false;
    XErrorHandler previous = XSetErrorHandler(trapXError);
    const Bool attached = XShmAttach(_display, &info);
    XSync(_display, False);
    XSetErrorHandler(previous);
    // Freed once both sides detach.
    shmctl(info.shmid, IPC_RMID, nullptr);
    if (!attached || s_trapped) {
      why = "the X server cannot attach this client's memory";
      shmdt(info.shmaddr);
      destroyImage(to);
      return false;
    }
    return true;
  }

  void destroyImage(Image& to) {
    if (!to.image) return;
    to.image->data = nullptr;  // the segment's, not the image's
    XDestroyImage(to.image);
    to.image = nullptr;
  }

  // After every put was read; images that are not attached are only freed.
  void dropImages() {
    drain();
    for (Image& to : _images) {
      if (!to.image) continue;
      if (to.info.shmaddr) {
        XShmDetach(_display, &to.info);
        shmdt(to.info.shmaddr);
      }
      destroyImage(to);
    }
  }

  Display* _display = nullptr;  // the worker's connection
  Visual* _visual = nullptr;
  int _depth = 0;
  GC _gc = nullptr;
  Image _images[2];
  std::thread _worker;
  // Guarded by the mutex: the counts, the flag, the window.
  std::mutex _mutex;
  std::condition_variable _wake;  // the worker: a frame handed, or stop
  std::condition_variable _done;  // the main thread: a frame put
  // Frames handed to the worker (frame k in _frames[k % 2] and _images[k % 2])
  // and those it has put.
  uint64_t _handed = 0;
  uint64_t _shown = 0;
  bool _stopping = false;
  bool _touched = true;  // false until the worker has touched the first images' pages
  ::Window _window = 0;
  Frame _frames[2];
};

}  // namespace

struct Window::Native {
  Display* display = nullptr;
  ::Window window = 0;
  Atom deleteWindow = 0;
  XIM im = nullptr;
  XIC ic = nullptr;
  bool pressed = false;  // the left button is down inside the window
  bool focused = true;
  SharedFrames shared;
};

Window::Window() : _native(new Native()) {}

Window::~Window() {
  if (s_current == this) s_current = nullptr;
  _native->shared.stop();
  if (_native->ic) XDestroyIC(_native->ic);
  if (_native->im) XCloseIM(_native->im);
  if (_native->window) XDestroyWindow(_native->display, _native->window);
  if (_native->display) XCloseDisplay(_native->display);
}

std::unique_ptr<Window> Window::connect(std::string& error) {
  const char* name = getenv("DISPLAY");
  if (!name || !*name) {
    error = "no X display: DISPLAY is not set";
    return nullptr;
  }
  Display* display = XOpenDisplay(name);
  if (!display) {
    error = std::string("cannot open the X display \"") + name + "\"";
    return nullptr;
  }
  XSetErrorHandler(onXError);
  std::unique_ptr<Window> window(new Window());
  window->_native->display = display;
  window->_displayName = name;
  return window;
}

Window* Window::getCurrent() { return s_current; }

bool Window::isShown() const { return _native->window != 0; }

void* Window::getNativeDisplay() const { return _native->display; }

unsigned long Window::getNativeWindow() const { return _native->window; }

unsigned long Window::getNativeVisualId() const {
  XWindowAttributes attrs;
  if (!_native->window || !XGetWindowAttributes(_native->display, _native->window, &attrs))
    return 0;
  return XVisualIDFromVisual(attrs.visual);
}

bool Window::offersSharedFrames() const {
  Native& n = *_native;
  SharedFrames& shared = n.shared;
  if (shared.state != SharedFrames::State::UNPROBED) return shared.state == SharedFrames::State::OFFERED;
  shared.state = SharedFrames::State::REFUSED;
  std::string why;
  XWindowAttributes attrs;
  if (!n.window || !XGetWindowAttributes(n.display, n.window, &attrs)) {
    why = "no window";
  } else if (shared.start(_displayName.c_str(), n.window, XVisualIDFromVisual(attrs.visual),
                          _width, _height, why)) {
    shared.state = SharedFrames::State::OFFERED;
    return true;
  }
  log("host::Window: frames go through the X socket (%s)", why.c_str());
  return false;
}

unsigned char* Window::beginSharedFrame(int width, int height, FrameLayout layout) {
  if (!_native->window || width <= 0 || height <= 0 || !offersSharedFrames()) return nullptr;
  return _native->shared.begin(width, height, layout);
}

bool Window::putSharedFrame() { return _native->window && _native->shared.put(); }

void Window::drainSharedFrames() { _native->shared.drain(); }

bool Window::show(const std::string& title, int width, int height) {
  Native& n = *_native;
  if (n.window) return true;
  if (width <= 0 || height <= 0) {
    log("host::Window: no window of %dx%d", width, height);
    return false;
  }
  const int screen = DefaultScreen(n.display);
  XSetWindowAttributes attrs = {};
  attrs.background_pixel = BlackPixel(n.display, screen);
  attrs.event_mask = ExposureMask | StructureNotifyMask | KeyPressMask | KeyReleaseMask |
                     ButtonPressMask | ButtonReleaseMask | Button1MotionMask |
                     LeaveWindowMask | FocusChangeMask;
  n.window = XCreateWindow(n.display, RootWindow(n.display, screen), 0, 0,
                           static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
                           CopyFromParent, InputOutput, CopyFromParent,
                           CWBackPixel | CWEventMask, &attrs);
  if (!n.window) {
    log("host::Window: the X server made no window");
    return false;
  }
  XStoreName(n.display, n.window, title.c_str());
  const Atom utf8 = XInternAtom(n.display, "UTF8_STRING", False);
  XChangeProperty(n.display, n.window, XInternAtom(n.display, "_NET_WM_NAME", False), utf8, 8,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(title.data()),
                  static_cast<int>(title.size()));
  XClassHint hint;
  char resName[] = "tovarn";
  char resClass[] = "Tovarn";
  hint.res_name = resName;
  hint.res_class = resClass;
  XSetClassHint(n.display, n.window, &hint);
  n.deleteWindow = XInternAtom(n.display, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(n.display, n.window, &n.deleteWindow, 1);
  // Held keys repeat as presses only, not as release-press pairs.
  XkbSetDetectableAutoRepeat(n.display, True, nullptr);

  XSetLocaleModifiers("");
  n.im = XOpenIM(n.display, nullptr, nullptr, nullptr);
  if (n.im) {
    n.ic = XCreateIC(n.im, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow,
                     n.window, XNFocusWindow, n.window, nullptr);
  }
  if (!n.ic) log("host::Window: no input method; typed text follows the key symbols");

  XMapWindow(n.display, n.window);
  XFlush(n.display);
  _width = width;
  _height = height;
  s_current = this;
  return true;
}

int Window::keyCodeOfKeysym(unsigned long keysym) {
  if (keysym >= XK_a && keysym <= XK_z) return static_cast<int>(Key::KEY_A) + int(keysym - XK_a);
  if (keysym >= XK_A && keysym <= XK_Z) return static_cast<int>(Key::KEY_A) + int(keysym - XK_A);
  if (keysym >= XK_0 && keysym <= XK_9) return static_cast<int>(Key::KEY_0) + int(keysym - XK_0);
  if (keysym >= XK_KP_0 && keysym <= XK_KP_9)
    return static_cast<int>(Key::KEY_0) + int(keysym - XK_KP_0);
  Key key = Key::KEY_NONE;
  switch (keysym) {
    case XK_Escape: key = Key::KEY_BACK; break;
    case XK_Menu: key = Key::KEY_MENU; break;
    case XK_Left: case XK_KP_Left: key = Key::KEY_DPAD_LEFT; break;
    case XK_Right: case XK_KP_Right: key = Key::KEY_DPAD_RIGHT; break;
    case XK_Up: case XK_KP_Up: key = Key::KEY_DPAD_UP; break;
    case XK_Down: case XK_KP_Down: key = Key::KEY_DPAD_DOWN; break;
    case XK_Return: case XK_KP_Enter: key = Key::KEY_ENTER; break;
    case XK_BackSpace: key = Key::KEY_BACKSPACE; break;
    case XK_space: case XK_KP_Space: key = Key::KEY_SPACE; break;
    case XK_Tab: case XK_ISO_Left_Tab: case XK_KP_Tab: key = Key::KEY_TAB; break;
    case XK_Shift_L: case XK_Shift_R: key = Key::KEY_SHIFT; break;
    case XK_Control_L: case XK_Control_R: key = Key::KEY_CTRL; break;
    case XK_Alt_L: case XK_Alt_R: case XK_Meta_L: case XK_Meta_R: key = Key::KEY_ALT; break;
    default: break;
  }
  return static_cast<int>(key);
}

void Window::pollEvents(Listener& listener) {
  Native& n = *_native;
  if (!n.window) return;
  bool resized = false;
  while (n.window && XPending(n.display) > 0) {
    XEvent event;
    XNextEvent(n.display, &event);
    // The input method may take a key for itself (composing).
    if (XFilterEvent(&event, None)) continue;
    switch (event.type) {
      case MappingNotify:
        // A new keyboard layout: the key symbols are looked up afresh.
        XRefreshKeyboardMapping(&event.xmapping);
        break;
      case ClientMessage:
        if (static_cast<Atom>(event.xclient.data.l[0]) == n.deleteWindow) listener.onWindowClose();
        break;
      case DestroyNotify:
        if (event.xdestroywindow.window == n.window) {
          // The surface is gone with it: nothing is drawn there any more.
          n.window = 0;
          n.shared.forgetWindow();
          if (s_current == this) s_current = nullptr;
          listener.onWindowClose();
        }
        break;
      case ConfigureNotify:
        if (event.xconfigure.width != _width || event.xconfigure.height != _height) {
          _width = event.xconfigure.width;
          _height = event.xconfigure.height;
          resized = true;
        }
        break;
      case FocusIn:
      case FocusOut: {
        const XFocusChangeEvent& focus = event.xfocus;
        if (focus.mode == NotifyGrab || focus.mode == NotifyUngrab) break;
        // Only the focus given to a window counts; without a window manager
        // the focus follows the pointer (NotifyPointer), which does not.
        if (focus.detail == NotifyInferior || focus.detail == NotifyPointer) break;
        const bool focused = event.type == FocusIn;
        if (n.ic) (focused ? XSetICFocus : XUnsetICFocus)(n.ic);
        if (focused != n.focused) {
          n.focused = focused;
          listener.onWindowFocus(focused);
        }
        break;
      }
      case ButtonPress:
        if (event.xbutton.button == Button1 && !n.pressed) {
          n.pressed = true;
          listener.onWindowTouch(TouchPhase::BEGAN, static_cast<float>(event.xbutton.x),
                                 static_cast<float>(event.xbutton.y));
        }
        break;
      case MotionNotify:
        if (n.pressed) {
          const int x = event.xmotion.x, y = event.xmotion.y;
          // Dragged out of the window: the touch left the screen.
          const bool outside = x < 0 || y < 0 || x >= _width || y >= _height;
          n.pressed = !outside;
          listener.onWindowTouch(outside ? TouchPhase::CANCELLED : TouchPhase::MOVED,
                                 static_cast<float>(x), static_cast<float>(y));
        }
        break;
      case ButtonRelease:
        if (event.xbutton.button == Button1 && n.pressed) {
          n.pressed = false;
          listener.onWindowTouch(TouchPhase::ENDED, static_cast<float>(event.xbutton.x),
                                 static_cast<float>(event.xbutton.y));
        }
        break;
      case LeaveNotify:
        if (n.pressed && event.xcrossing.mode == NotifyNormal) {
          n.pressed = false;
          listener.onWindowTouch(TouchPhase::CANCELLED, static_cast<float>(event.xcrossing.x),
                                 static_cast<float>(event.xcrossing.y));
        }
        break;
      case KeyPress:
      case KeyRelease: {
        const bool pressed = event.type == KeyPress;
        char buffer[64] = {};
        KeySym keysym = NoSymbol;
        std::string text;
        if (pressed && n.ic) {
          Status status = 0;
          const int length =
              Xutf8LookupString(n.ic, &event.xkey, buffer, sizeof buffer - 1, &keysym, &status);
          if (status == XLookupChars || status == XLookupBoth) text.assign(buffer, length);
          // A locale without the character gives the symbol alone.
          if (status == XLookupKeySym) text = utf8OfKeysym(keysym);
          if (status != XLookupKeySym && status != XLookupBoth) keysym = NoSymbol;
          if (keysym == NoSymbol) keysym = XLookupKeysym(&event.xkey, 0);
        } else {
          XLookupString(&event.xkey, buffer, sizeof buffer - 1, &keysym, nullptr);
          if (pressed) text = utf8OfKeysym(keysym);
        }
        // Key identity, not the character: shifted letters are the letter's key.
        const int code = keyCodeOfKeysym(XLookupKeysym(&event.xkey, 0));
        const int keyCode = code ? code : keyCodeOfKeysym(keysym);
        if (keyCode) listener.onWindowKey(keyCode, pressed);
        if (!pressed) break;
        if (keysym == XK_BackSpace) {
          listener.onWindowBackspace();
        } else {
          text = typedText(text, keysym);
          if (!text.empty()) listener.onWindowText(text);
        }
        break;
      }
    }
  }
  if (resized && n.window) listener.onWindowResize(_width, _height);
}

}  // namespace kite::host
