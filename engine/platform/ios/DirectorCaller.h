// Owns the display link that drives the director: at every tick it runs the
// director's main loop.
#pragma once

namespace kite {

namespace host {
class DisplayLink;
}

class KTDirectorCaller {
 public:
  static KTDirectorCaller* sharedDirectorCaller();
  // Stops the main loop and forgets the shared caller.
  static void destroy();

  // Replaces any running display link by a new one at the current interval.
  void startMainLoop();
  void stopMainLoop();
  // interval = 60 × seconds, truncated; then the display link is replaced.
  void setAnimationInterval(double seconds);

  void doCaller(host::DisplayLink* sender);

  int interval() const { return _interval; }
  void setInterval(int interval) { _interval = interval; }
  host::DisplayLink* displayLink() const { return _displayLink; }

 private:
  KTDirectorCaller() = default;
  ~KTDirectorCaller();

  host::DisplayLink* _displayLink = nullptr;  // retained
  int _interval = 1;

  static KTDirectorCaller* s_sharedDirectorCaller;
};

}  // namespace kite
