// The host's input feed: timed touches, keys and accelerometer samples from a
// text file (format in README.md) or from code, delivered as the host clock
// reaches their times. It also stands in for the phone's motion manager:
// samples flow only between start and stop of accelerometer updates.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace kite::host {

enum class TouchPhase { BEGAN = 0, MOVED = 1, ENDED = 2, CANCELLED = 3 };

struct TouchPoint {
  int id;   // identity of the finger, as the platform hands it to the view
  float x;  // view points, origin top left
  float y;
};

struct AccelerometerData {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
  double timestamp = 0.0;  // seconds
};

class InputSource {
 public:
  using TouchHandler = std::function<void(TouchPhase, const std::vector<TouchPoint>&)>;
  using KeyHandler = std::function<void(int keyCode, bool pressed)>;
  using AccelerometerHandler = std::function<void(const AccelerometerData&)>;
  using TextHandler = std::function<void(const std::string& utf8)>;
  using BackspaceHandler = std::function<void()>;

  static InputSource* getInstance();

  InputSource();

  // Adds every entry of the file or text; on the first bad line nothing is
  // added and the line is logged.
  bool loadFile(const std::string& path);
  bool loadText(const std::string& text, const std::string& origin = "input");

  void addTouch(double time, TouchPhase phase, int id, float x, float y);
  void addKey(double time, int keyCode, bool pressed);
  void addAcceleration(double time, double x, double y, double z);
  // Typed text (UTF-8) and the keyboard's backspace.
  void addText(double time, const std::string& utf8);
  void addBackspace(double time);

  // Delivers, in time order (ties in the order added), every entry due at
  // `now`. Consecutive touches of one time and phase arrive as one call.
  void advanceTo(double now);
  size_t getPendingCount() const { return _entries.size(); }
  void clear() { _entries.clear(); }

  void setTouchHandler(TouchHandler handler) { _touchHandler = std::move(handler); }
  void setKeyHandler(KeyHandler handler) { _keyHandler = std::move(handler); }
  void setTextHandler(TextHandler handler) { _textHandler = std::move(handler); }
  void setBackspaceHandler(BackspaceHandler handler) { _backspaceHandler = std::move(handler); }

  // Motion-manager side. The interval is kept and reported; scripted samples
  // arrive at their own times.
  void startAccelerometerUpdates(AccelerometerHandler handler);
  void stopAccelerometerUpdates();
  bool isAccelerometerActive() const { return static_cast<bool>(_accelerometerHandler); }
  void setAccelerometerUpdateInterval(double seconds) { _accelerometerInterval = seconds; }
  double getAccelerometerUpdateInterval() const { return _accelerometerInterval; }

 private:
  enum class Kind { TOUCH, KEY, ACCELERATION, TEXT, BACKSPACE };
  struct Entry {
    double time;
    Kind kind;
    TouchPhase phase;
    TouchPoint point;
    int keyCode;
    bool pressed;
    AccelerometerData sample;
    std::string text;
  };

  void insert(const Entry& entry);
  static bool parseLine(const std::string& line, Entry& entry, std::string& error);

  std::vector<Entry> _entries;  // sorted by time, stable
  TouchHandler _touchHandler;
  KeyHandler _keyHandler;
  TextHandler _textHandler;
  BackspaceHandler _backspaceHandler;
  AccelerometerHandler _accelerometerHandler;
  double _accelerometerInterval = 0.0;
};

}  // namespace kite::host
