// The host's stand-in for the phone's application object: it owns the main
// loop, runs the app controller's lifecycle calls and turns SIGINT and
// SIGTERM into a request to terminate.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace kite {
namespace host {

class RunLoop;

// The application delegate's lifecycle, as the phone calls it.
class AppController {
 public:
  virtual ~AppController() = default;
  // False stops the launch; the loop does not run.
  virtual bool didFinishLaunching() = 0;
  virtual void didBecomeActive() {}
  virtual void willResignActive() {}
  virtual void didEnterBackground() {}
  virtual void willEnterForeground() {}
  virtual void didReceiveMemoryWarning() {}
  virtual void willTerminate() {}
};

class Application {
 public:
  struct Options {
    // Stop after this many ticks of the main loop; 0 runs until terminated.
    uint64_t frames = 0;
    // Above 0: fixed-step mode with this delta in seconds.
    double fixedDelta = 0.0;
  };

  enum class Idiom { PHONE, PAD };

  // The running host application, or null outside run().
  static Application* getInstance();

  explicit Application(const Options& options);
  ~Application();

  // Launches the controller and runs the main loop until terminate(), the
  // frame limit or until no display link is left. 0 on a normal end, 1 when
  // the launch fails or the options are refused.
  int run(AppController* controller);

  // Safe from any thread and from signal handlers.
  void terminate() { _terminateRequested.store(true); }
  bool isTerminateRequested() const { return _terminateRequested.load(); }

  uint64_t getFrameCount() const { return _frameCount; }
  RunLoop* getMainRunLoop() const;
  Idiom getUserInterfaceIdiom() const { return Idiom::PHONE; }

  // Hands an http, https or mailto URL to the desktop's opener (xdg-open, run
  // with the URL as its one argument, no shell); true when it started. Other
  // schemes are refused with a log line.
  static bool openURL(const std::string& url);

 private:
  static void keepFreedHeapMemory();
  Options _options;
  std::atomic<bool> _terminateRequested{false};
  uint64_t _frameCount = 0;
};

}  // namespace host
}  // namespace kite
