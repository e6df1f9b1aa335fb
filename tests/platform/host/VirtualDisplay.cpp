/*
 * Starts a private Xvfb server, runs programs against it and inspects its windows for tests.
 * Processes are spawned with a chosen DISPLAY, stdin from /dev/null, and stdout and stderr
 * appended to one file. Each wait polls and gives up after kPatience. VirtualDisplay reads the
 * server's display number from a pipe, keeps its own Xlib connection for finding, grabbing,
 * focusing and closing windows, and stops the server when destroyed. Child owns one spawned
 * process: its output is read back from the file, and it is killed on destruction unless wait()
 * already reaped it.
 */
#include "VirtualDisplay.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace windowtest {

namespace {

// Guards against a hung child or server, not a speed target.
constexpr auto kPatience = std::chrono::seconds(60);

Display* dpy(void* p) { return static_cast<Display*>(p); }

// Every inherited DISPLAY entry is dropped, and one is added only for a non-empty name, so an
// empty display runs the child with no DISPLAY at all.
std::vector<std::string> environmentWith(const std::string& display) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    if (strncmp(*e, "DISPLAY=", 8) != 0) env.push_back(*e);
  }
  if (!display.empty()) env.push_back("DISPLAY=" + display);
  return env;
}

std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (auto& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

pid_t spawn(std::vector<std::string> argv, const std::string& display, const std::string& output,
            int keepFd = -1) {
  std::vector<std::string> env = environmentWith(display);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child gets stdin from /dev/null. Its stdout is appended to the output file, and stderr is
  // made a copy of stdout, so both streams land in one file in the order they were written.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                   0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  (void)keepFd;  // inherited as it is: it has no close-on-exec flag
  pid_t pid = -1;
  auto args = pointers(argv);
  auto envp = pointers(env);
  // posix_spawnp searches PATH for args[0]. Any spawn failure is reported as pid -1, which callers
  // treat as not started.
  if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

int waitFor(pid_t pid) {
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  int status = 0;
  // Polls every 20 ms instead of blocking. Past the deadline the child is killed, reaped and
  // reported as -1.
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // A signal death maps past 128 as shells do: SIGKILL (9) gives 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

bool haveProgram(const std::string& name) {
  const char* path = getenv("PATH");
  // An unset PATH falls back to /usr/bin:/bin.
  std::istringstream dirs(path ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    if (access((dir + "/" + name).c_str(), X_OK) == 0) return true;
  }
  return false;
}

VirtualDisplay::VirtualDisplay(bool overTcp) {
  if (!haveProgram("Xvfb")) return;
  int fds[2];
  if (pipe(fds) != 0) return;
  _server = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "640x480x24",
                   overTcp ? "-listen" : "-nolisten", "tcp", "-noreset"},
                  "", "/dev/null", fds[1]);
  // The parent's copy of the write end must be closed, or the read below would never see
  // end-of-file if Xvfb exits without writing a number.
  close(fds[1]);
  std::string number;
  char c;
  while (_server > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  if (number.empty()) return;
  _display = XOpenDisplay((":" + number).c_str());
  if (_display) _name = (overTcp ? "127.0.0.1:" : ":") + number;
}

VirtualDisplay::~VirtualDisplay() {
  if (_display) XCloseDisplay(dpy(_display));
  if (_server > 0) {
    kill(_server, SIGTERM);
    waitFor(_server);
  }
}

// Only the root's direct children are searched, and a window counts only once it has the exact
// title and is viewable. The search polls every 50 ms and returns 0 after kPatience.
unsigned long VirtualDisplay::findWindow(const std::string& title) const {
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (std::chrono::steady_clock::now() < deadline) {
    ::Window root = DefaultRootWindow(dpy(_display)), parent = 0, *children = nullptr;
    unsigned count = 0;
    ::Window found = 0;
    if (XQueryTree(dpy(_display), root, &root, &parent, &children, &count)) {
      for (unsigned i = 0; i < count && !found; ++i) {
        char* name = nullptr;
        XWindowAttributes attrs;
        if (XFetchName(dpy(_display), children[i], &name) && name) {
          if (title == name && XGetWindowAttributes(dpy(_display), children[i], &attrs) &&
              attrs.map_state == IsViewable)
            found = children[i];
          XFree(name);
        }
      }
      if (children) XFree(children);
    }
    if (found) return found;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return 0;
}

bool VirtualDisplay::grab(unsigned long window, int width, int height,
                          std::vector<unsigned char>& rgb) const {
  XImage* image = XGetImage(dpy(_display), window, 0, 0, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (!image) return false;
  rgb.resize(static_cast<size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const unsigned long pixel = XGetPixel(image, x, y);
      unsigned char* out = &rgb[(static_cast<size_t>(y) * width + x) * 3];
      // The shifts assume red in bits 16..23, green in 8..15 and blue in 0..7, as on the 24-bit
      // screen the constructor asks for. Rows come out top first.
      out[0] = static_cast<unsigned char>((pixel & image->red_mask) >> 16);
      out[1] = static_cast<unsigned char>((pixel & image->green_mask) >> 8);
      out[2] = static_cast<unsigned char>(pixel & image->blue_mask);
    }
  }
  XDestroyImage(image);
  return true;
}

bool VirtualDisplay::size(unsigned long window, int& width, int& height) const {
  XWindowAttributes attrs;
  if (!XGetWindowAttributes(dpy(_display), window, &attrs)) return false;
  width = attrs.width;
  height = attrs.height;
  return true;
}

// Sends the same WM_PROTOCOLS / WM_DELETE_WINDOW message a window manager sends for a close
// button. XSync makes sure it has gone out before this returns.
void VirtualDisplay::requestClose(unsigned long window) const {
  XEvent event = {};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(dpy(_display), "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy(_display), "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(dpy(_display), window, False, NoEventMask, &event);
  XSync(dpy(_display), False);
}

void VirtualDisplay::focus(unsigned long window) const {
  // A window of 0 becomes None, which takes focus from every window.
  XSetInputFocus(dpy(_display), window ? window : None, RevertToNone, CurrentTime);
  XSync(dpy(_display), False);
}

bool VirtualDisplay::addKey(const std::string& keysym) const {
  const KeySym sym = XStringToKeysym(keysym.c_str());
  if (sym == NoSymbol) return false;
  int low = 0, high = 0, perCode = 0;
  XDisplayKeycodes(dpy(_display), &low, &high);
  KeySym* map = XGetKeyboardMapping(dpy(_display), static_cast<KeyCode>(low), high - low + 1,
                                    &perCode);
  if (!map) return false;
  int free = 0;
  // Looks for the highest keycode with no keysyms at all. Both of its first two columns get the
  // symbol, so it types the same with or without Shift.
  for (int code = high; code >= low && !free; --code) {
    bool empty = true;
    for (int i = 0; i < perCode; ++i) empty = empty && map[(code - low) * perCode + i] == NoSymbol;
    if (empty) free = code;
  }
  XFree(map);
  if (!free) return false;
  KeySym syms[2] = {sym, sym};
  XChangeKeyboardMapping(dpy(_display), free, 2, syms, 1);
  XSync(dpy(_display), False);
  return true;
}

bool VirtualDisplay::xdotool(const std::vector<std::string>& args) const {
  std::vector<std::string> argv = {"xdotool"};
  argv.insert(argv.end(), args.begin(), args.end());
  // xdotool talks to this server through its DISPLAY. Its output is discarded, and only exit
  // status 0 counts as success.
  const pid_t pid = spawn(argv, _name, "/dev/null");
  return pid > 0 && waitFor(pid) == 0;
}

Child::Child(const std::vector<std::string>& argv, const std::string& display,
             const std::string& outputFile)
    : _pid(spawn(argv, display, outputFile)), _outputFile(outputFile) {}

Child::~Child() {
  if (_pid > 0) {
    kill(_pid, SIGKILL);
    waitFor(_pid);
  }
}

// _pid is cleared so the destructor does not kill or wait again. A child that never started
// returns -1.
int Child::wait() {
  if (_pid <= 0) return -1;
  const int code = waitFor(_pid);
  _pid = -1;
  return code;
}

bool Child::waitForOutput(const std::string& text) const {
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (std::chrono::steady_clock::now() < deadline) {
    // The whole output file is read again on every poll, so text that a previous call already
    // found still matches.
    if (output().find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

std::string Child::output() const { return readFile(_outputFile); }

}  // namespace windowtest
