// What the window tests share: a virtual X server of their own on a free
// display, child processes with their output in a file, xdotool, and the
// window's contents read back from the server.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace windowtest {

// Xvfb on a display number the server picks itself (-displayfd); stopped
// with the object. available() is false when Xvfb is not installed. Over TCP
// the server also listens on its port and name() reaches it there
// (127.0.0.1:N), as a remote display is reached: it shares no memory then.
class VirtualDisplay {
 public:
  explicit VirtualDisplay(bool overTcp = false);
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  bool available() const { return !_name.empty(); }
  const std::string& name() const { return _name; }  // ":N" or "127.0.0.1:N"

  // The top-level window with this title, or 0 when none shows up in time.
  unsigned long findWindow(const std::string& title) const;
  // Width × height RGB pixels of the window's top left, the top row first.
  bool grab(unsigned long window, int width, int height, std::vector<unsigned char>& rgb) const;
  // The window's size now.
  bool size(unsigned long window, int& width, int& height) const;
  // What a window manager sends when the user closes the window.
  void requestClose(unsigned long window) const;
  // Keyboard focus to the window, or away from every window (0).
  void focus(unsigned long window) const;
  // Puts the key symbol (an X name such as "eacute") on a free key of the
  // server's keyboard layout.
  bool addKey(const std::string& keysym) const;
  // Runs xdotool with the arguments on this display; true on exit code 0.
  bool xdotool(const std::vector<std::string>& args) const;

 private:
  pid_t _server = -1;
  void* _display = nullptr;
  std::string _name;
};

// A child process with stdout and stderr in one file.
class Child {
 public:
  // DISPLAY is set to `display`, or removed when it is empty.
  Child(const std::vector<std::string>& argv, const std::string& display,
        const std::string& outputFile);
  ~Child();
  bool started() const { return _pid > 0; }
  // The exit code, or -1 when it has not ended in time (it is then killed).
  int wait();
  // Whether the output holds the text within the time limit.
  bool waitForOutput(const std::string& text) const;
  std::string output() const;

 private:
  pid_t _pid = -1;
  std::string _outputFile;
};

// True when a program of that name is on PATH.
bool haveProgram(const std::string& name);

}  // namespace windowtest
