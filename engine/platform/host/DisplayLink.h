// The main thread's frame clock. A display link calls its callback once per
// tick of the run loop it was added to; the run loop wakes at the link's
// interval in real time, or, in fixed-step mode, ticks at once and moves its
// clock by a fixed delta.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "foundation/Ref.h"

namespace kite {
namespace host {

class RunLoop;

class DisplayLink : public Ref {
 public:
  using Callback = std::function<void(DisplayLink*)>;

  // Refreshes per second of the screen the interval counts in.
  static constexpr int REFRESH_RATE = 60;

  // Autoreleased.
  static DisplayLink* create(const Callback& callback);

  // Fires on every interval-th refresh; below 1 counts as 1.
  void setFrameInterval(int interval);
  int getFrameInterval() const { return _frameInterval; }

  // The run loop retains the link until it is invalidated.
  void addToRunLoop(RunLoop* loop);
  void invalidate();
  bool isValid() const { return _runLoop != nullptr; }

  // Clock time of the last tick, in seconds.
  double getTimestamp() const { return _timestamp; }
  double getPeriod() const { return static_cast<double>(_frameInterval) / REFRESH_RATE; }

 private:
  friend class RunLoop;
  explicit DisplayLink(const Callback& callback) : _callback(callback) {}

  Callback _callback;
  int _frameInterval = 1;
  RunLoop* _runLoop = nullptr;
  double _timestamp = 0.0;
  double _nextFire = 0.0;
};

class RunLoop {
 public:
  static RunLoop* getMain();

  RunLoop();
  ~RunLoop();

  // A delta above 0 switches to fixed-step mode: ticks come at once and the
  // clock (also the engine's time of day) advances by the delta per tick.
  // 0 returns to real time. Negative or non-finite deltas are refused.
  bool setFixedStep(double delta);
  double getFixedStep() const { return _fixedStep; }
  bool isFixedStep() const { return _fixedStep > 0.0; }

  // One tick: waits for the earliest due link (real time) and fires every
  // link that is due. False when no link is registered.
  bool runOnce();

  size_t getDisplayLinkCount() const { return _links.size(); }
  // The loop's clock in seconds.
  double now() const;

 private:
  friend class DisplayLink;
  void add(DisplayLink* link);
  void remove(DisplayLink* link);

  std::vector<DisplayLink*> _links;
  double _fixedStep = 0.0;
  int64_t _virtualMicros = 0;
};

}  // namespace host
}  // namespace kite
