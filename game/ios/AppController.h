// The application controller on the host: builds the "window" (the EAGL view
// and the root view controller, shown in the host's window when there is
// one), hands the view to the director, starts the engine application, and
// carries the host's lifecycle, input, frame limit and capture into the engine.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "ios/HostOptions.h"
#include "platform/host/Application.h"
#include "platform/host/Window.h"

namespace kite {
class KTEAGLView;
namespace host {
class DisplayLink;
}
}  // namespace kite

class AppDelegate;
class FrameCapture;
class RootViewController;

class AppController : public kite::host::AppController, private kite::host::Window::Listener {
 public:
  // The delegate, when given, is asked after the launch whether its entry
  // script failed: a headless run then ends at once, a window run when the
  // window closes, and either is marked failed.
  explicit AppController(const HostOptions& options, const AppDelegate* delegate = nullptr);
  ~AppController() override;

  // The connected display the launch shows the game on; without one the run
  // is headless.
  void setWindow(std::unique_ptr<kite::host::Window> window);

  bool didFinishLaunching() override;
  void willResignActive() override;
  void didBecomeActive() override;
  void didEnterBackground() override;
  void willEnterForeground() override;
  void didReceiveMemoryWarning() override;
  void willTerminate() override;

  // Where the last frame was written at exit; empty without --capture.
  const std::string& getLastCapturePath() const { return _lastCapturePath; }
  // With --stats: frames drawn, mean milliseconds per frame after the first,
  // the last frame's draw calls and vertices, and the main thread's mean CPU
  // milliseconds per frame (its work, without the wait); empty otherwise.
  std::string getStatsLine() const;
  // With --stats: the real-time clock (CLOCK_REALTIME, ns) right after the
  // first frame was presented, for start-up times measured from outside; 0
  // before that or without --stats.
  int64_t getFirstFrameRealTimeNs() const { return _firstFrameRealTimeNs; }
  bool isInBackground() const { return _inBackground.load(); }
  // The launch's entry script did not run to its end.
  bool entryScriptFailed() const { return _entryScriptFailed; }

 private:
  // Once per run-loop tick: signals, input, and the end of the director.
  void pump();
  void shutDownEngine();
  // Seconds since launch on the run loop's clock (the input file's times).
  double runTime() const;

  void onWindowTouch(kite::host::TouchPhase phase, float x, float y) override;
  void onWindowKey(int keyCode, bool pressed) override;
  void onWindowText(const std::string& utf8) override;
  void onWindowBackspace() override;
  void onWindowFocus(bool focused) override;
  void onWindowResize(int width, int height) override;
  void onWindowClose() override;

  HostOptions _options;
  const AppDelegate* _delegate = nullptr;
  bool _entryScriptFailed = false;
  std::unique_ptr<kite::host::Window> _window;
  kite::KTEAGLView* _eaglView = nullptr;  // retained
  std::unique_ptr<RootViewController> _viewController;
  std::unique_ptr<FrameCapture> _capture;
  kite::host::DisplayLink* _pumpLink = nullptr;  // retained
  void onFrameDrawn();

  uint64_t _framesDrawn = 0;
  double _statsStart = 0.0;       // steady seconds at launch
  double _firstFrameEnd = 0.0;
  int64_t _firstFrameRealTimeNs = 0;
  double _lastFrameEnd = 0.0;
  double _statsStartCpu = 0.0;  // the main thread's CPU seconds, at the same times
  double _firstFrameCpu = 0.0;
  double _lastFrameCpu = 0.0;
  int64_t _lastDrawCalls = 0;
  int64_t _lastVertices = 0;
  int64_t _lastHiddenVertices = 0;
  double _startTime = 0.0;
  std::atomic<bool> _inBackground{false};
  bool _active = false;  // between didBecomeActive and willResignActive
  std::string _lastCapturePath;
};
