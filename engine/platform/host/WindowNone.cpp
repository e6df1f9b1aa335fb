// The window of a build without X11: there is no display to connect to.
#include "platform/host/Window.h"

namespace kite::host {

// Gives the window interface for a build without X11. connect always fails with its reason and
// returns null. Every other member reports nothing: no current or shown window, key code 0, null
// or zero native handles, and no shared frames. Native is empty, but the constructor still
// allocates one.
struct Window::Native {};

Window::Window() : _native(new Native()) {}
Window::~Window() = default;

std::unique_ptr<Window> Window::connect(std::string& error) {
  error = "this build has no window output (built without X11)";
  return nullptr;
}

Window* Window::getCurrent() { return nullptr; }
int Window::keyCodeOfKeysym(unsigned long) { return 0; }
bool Window::show(const std::string&, int, int) { return false; }
bool Window::isShown() const { return false; }
void Window::pollEvents(Listener&) {}
void* Window::getNativeDisplay() const { return nullptr; }
unsigned long Window::getNativeWindow() const { return 0; }
unsigned long Window::getNativeVisualId() const { return 0; }
bool Window::offersSharedFrames() const { return false; }
unsigned char* Window::beginSharedFrame(int, int, FrameLayout) { return nullptr; }
bool Window::putSharedFrame() { return false; }
void Window::drainSharedFrames() {}

}  // namespace kite::host
