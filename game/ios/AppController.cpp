#include "ios/AppController.h"

#include <signal.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <thread>
#include <vector>

#include "app/Director.h"
#include "classes/AppDelegate.h"
#include "classes/GameServices.h"
#include "foundation/EventDispatcher.h"
#include "foundation/EventKeyboard.h"
#include "foundation/Log.h"
#include "ios/FrameCapture.h"
#include "ios/RootViewController.h"
#include "platform/host/DisplayLink.h"
#include "platform/host/InputSource.h"
#include "platform/host/NotificationCenter.h"
#include "platform/host/Screen.h"
#include "platform/host/TextControl.h"
#include "platform/ios/Application.h"
#include "platform/ios/DirectorCaller.h"
#include "platform/ios/GLViewImpl.h"
#include "platform/ios/KTEAGLView.h"
#include "renderer/Renderer.h"
#include "runtime/ConfigParser.h"

using namespace kite;

namespace {

// SIGTSTP and SIGCONT stand in for the phone's background and foreground: the
// process keeps running, idle, until it is continued.
std::atomic<int> s_backgroundRequests{0};
std::atomic<int> s_foregroundRequests{0};

void onStop(int) { s_backgroundRequests.fetch_add(1); }
void onContinue(int) { s_foregroundRequests.fetch_add(1); }

void installLifecycleSignals() {
  struct sigaction action = {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = onStop;
  sigaction(SIGTSTP, &action, nullptr);
  action.sa_handler = onContinue;
  sigaction(SIGCONT, &action, nullptr);
}

void restoreLifecycleSignals() {
  signal(SIGTSTP, SIG_DFL);
  signal(SIGCONT, SIG_DFL);
}

int64_t realTimeNs() {
  timespec now{};
  if (clock_gettime(CLOCK_REALTIME, &now) != 0) return 0;
  return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

double steadySeconds() {
  using namespace std::chrono;
  return duration_cast<duration<double>>(steady_clock::now().time_since_epoch()).count();
}

// The calling thread's CPU seconds: what it worked, not what it waited.
double threadCpuSeconds() {
  timespec now{};
  if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now) != 0) return 0.0;
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

std::vector<KTEAGLView::RawTouch> rawTouches(const std::vector<host::TouchPoint>& points) {
  std::vector<KTEAGLView::RawTouch> touches;
  touches.reserve(points.size());
  for (const auto& p : points) touches.push_back({static_cast<intptr_t>(p.id), p.x, p.y});
  return touches;
}

}  // namespace

// The mouse's finger, apart from the ids an input file uses.
constexpr int kMouseTouchId = 1 << 30;

AppController::AppController(const HostOptions& options, const AppDelegate* delegate)
    : _options(options), _delegate(delegate) {}

AppController::~AppController() {
  shutDownEngine();
  // After the GL context: its surface lives on the window.
  _window.reset();
}

void AppController::setWindow(std::unique_ptr<host::Window> window) { _window = std::move(window); }

bool AppController::didFinishLaunching() {
  Application* app = Application::getInstance();
  if (!app) {
    log("AppController: no application object");
    return false;
  }
  app->initGLContextAttrs();
  GLViewImpl::convertAttrs();

  // The root view controller's orientation question is the configuration's
  // first read, before the app delegate changes the search paths.
  _viewController.reset(new RootViewController());
  const bool landscape = _viewController->shouldAutorotate();
  host::Screen::getInstance()->setOrientation(landscape ? host::InterfaceOrientation::LANDSCAPE_RIGHT
                                                        : host::InterfaceOrientation::PORTRAIT);
  // The host's screen is the configured view, tall when portrait.
  const Size size = ConfigParser::getInstance()->getInitViewSize();
  const Rect bounds = landscape ? Rect(0, 0, size.width, size.height)
                                : Rect(0, 0, size.height, size.width);

  // The view's context draws to the window once it is shown.
  if (_window && !_window->show(ConfigParser::getInstance()->getInitViewName(),
                                static_cast<int>(bounds.size.width),
                                static_cast<int>(bounds.size.height))) {
    log("AppController: cannot show the window on %s", _window->getDisplayName().c_str());
    return false;
  }

  _eaglView = KTEAGLView::viewWithFrame(bounds, GLViewImpl::getPixelFormat(),
                                        GLViewImpl::getDepthFormat(), false, nullptr, false, 0);
  if (!_eaglView) {
    log("AppController: cannot create the GL surface");
    return false;
  }
  _eaglView->retain();
  _eaglView->setMultipleTouchEnabled(true);

  if (!_options.captureDir.empty()) {
    _capture.reset(new FrameCapture(_options.captureDir, _options.captureEvery));
    FrameCapture* capture = _capture.get();
    _eaglView->setCaptureHook(
        [capture](int w, int h, const unsigned char* rgba) { capture->onFrame(w, h, rgba); });
  }

  GLViewImpl* glview = GLViewImpl::createWithEAGLView(_eaglView);
  if (!glview) {
    log("AppController: cannot create the GL view");
    return false;
  }
  Director* director = Director::getInstance();
  director->setOpenGLView(glview);

  if (_options.frames > 0 || _options.stats) {
    _statsStart = steadySeconds();
    _statsStartCpu = threadCpuSeconds();
    _eaglView->setPresentHook([this] { onFrameDrawn(); });
  }

  host::InputSource* input = host::InputSource::getInstance();
  input->setTouchHandler([this](host::TouchPhase phase, const std::vector<host::TouchPoint>& pts) {
    if (!_eaglView) return;
    const auto touches = rawTouches(pts);
    switch (phase) {
      case host::TouchPhase::BEGAN: _eaglView->touchesBegan(touches); break;
      case host::TouchPhase::MOVED: _eaglView->touchesMoved(touches); break;
      case host::TouchPhase::ENDED: _eaglView->touchesEnded(touches); break;
      case host::TouchPhase::CANCELLED: _eaglView->touchesCancelled(touches); break;
    }
  });
  // Keys reach the native text field holding the focus, else the view's text input.
  input->setTextHandler([this](const std::string& text) {
    if (host::TextControl* field = host::TextControl::firstResponder())
      field->typeKeys(text);
    else if (_eaglView)
      _eaglView->insertText(text);
  });
  input->setBackspaceHandler([this] {
    if (host::TextControl* field = host::TextControl::firstResponder())
      field->deleteBackward();
    else if (_eaglView)
      _eaglView->deleteBackward();
  });
  input->setKeyHandler([](int keyCode, bool pressed) {
    if (!Director::hasInstance()) return;
    EventKeyboard event(static_cast<EventKeyboard::KeyCode>(keyCode), pressed);
    Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
  });

  host::RunLoop* loop = host::RunLoop::getMain();
  _startTime = loop->now();
  _pumpLink = host::DisplayLink::create([this](host::DisplayLink*) { pump(); });
  _pumpLink->retain();
  _pumpLink->setFrameInterval(2);
  _pumpLink->addToRunLoop(loop);
  installLifecycleSignals();

  app->run();
  _entryScriptFailed = _delegate && _delegate->entryScriptFailed();
  // Headless, no one sees what the failed script left: the run ends at once.
  if (_entryScriptFailed && !_window) {
    if (auto* host = host::Application::getInstance()) host->terminate();
  }
  return true;
}

void AppController::onFrameDrawn() {
  ++_framesDrawn;
  if (_options.stats) {
    if (_framesDrawn == 1) _firstFrameRealTimeNs = realTimeNs();
    // Real time, not the fixed-step clock.
    _lastFrameEnd = steadySeconds();
    _lastFrameCpu = threadCpuSeconds();
    if (_framesDrawn == 1) {
      _firstFrameEnd = _lastFrameEnd;
      _firstFrameCpu = _lastFrameCpu;
    }
    Renderer* renderer = Director::getInstance()->getRenderer();
    _lastDrawCalls = renderer->getDrawnBatches();
    _lastVertices = renderer->getDrawnVertices();
    _lastHiddenVertices = renderer->getHiddenVertices();
  }
  if (_options.frames > 0 && _framesDrawn >= _options.frames) {
    if (auto* host = host::Application::getInstance()) host->terminate();
  }
}

std::string AppController::getStatsLine() const {
  if (!_options.stats) return std::string();
  // Wall time a frame (in a paced window, the pacing period) and the main
  // thread's CPU time a frame (its own work, without the wait).
  double ms = 0.0;
  double cpuMs = 0.0;
  if (_framesDrawn > 1) {
    ms = (_lastFrameEnd - _firstFrameEnd) * 1000.0 / static_cast<double>(_framesDrawn - 1);
    cpuMs = (_lastFrameCpu - _firstFrameCpu) * 1000.0 / static_cast<double>(_framesDrawn - 1);
  } else if (_framesDrawn == 1) {
    ms = (_firstFrameEnd - _statsStart) * 1000.0;
    cpuMs = (_firstFrameCpu - _statsStartCpu) * 1000.0;
  }
  char line[192];
  snprintf(line, sizeof line,
           "frames %llu, %.3f ms/frame, draw calls %lld, vertices %lld, hidden %lld, work %.3f CPU-ms/frame",
           static_cast<unsigned long long>(_framesDrawn), ms,
           static_cast<long long>(_lastDrawCalls), static_cast<long long>(_lastVertices),
           static_cast<long long>(_lastHiddenVertices), cpuMs);
  return line;
}

void AppController::pump() {
  if (s_backgroundRequests.exchange(0) > 0 && !_inBackground) {
    // A continue sent before this stop does not count; one sent once the
    // game is in the background must not be lost.
    s_foregroundRequests.store(0);
    didEnterBackground();
  }
  if (s_foregroundRequests.exchange(0) > 0 && _inBackground) willEnterForeground();

  host::RunLoop* loop = host::RunLoop::getMain();
  if (_window) _window->pollEvents(*this);
  host::InputSource::getInstance()->advanceTo(runTime());

  // A director that ended (a script may end it) ends the run.
  if (!Director::hasInstance() || !Director::getInstance()->getOpenGLView()) {
    if (auto* host = host::Application::getInstance()) host->terminate();
    return;
  }
  // In fixed-step mode a backgrounded run would spin; it idles instead.
  if (_inBackground.load() && loop->isFixedStep())
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

double AppController::runTime() const { return host::RunLoop::getMain()->now() - _startTime; }

// The window's input joins the input file's at the current time.
void AppController::onWindowTouch(host::TouchPhase phase, float x, float y) {
  host::InputSource::getInstance()->addTouch(runTime(), phase, kMouseTouchId, x, y);
}

void AppController::onWindowKey(int keyCode, bool pressed) {
  host::InputSource::getInstance()->addKey(runTime(), keyCode, pressed);
}

void AppController::onWindowText(const std::string& utf8) {
  host::InputSource::getInstance()->addText(runTime(), utf8);
}

void AppController::onWindowBackspace() { host::InputSource::getInstance()->addBackspace(runTime()); }

// Focus stands in for the phone's foreground, as SIGTSTP and SIGCONT do.
void AppController::onWindowFocus(bool focused) {
  if (!focused && !_inBackground) {
    didEnterBackground();
  } else if (focused && _inBackground) {
    willEnterForeground();
  }
}

// A resize is the phone's rotation: a new frame size, the design resolution
// policy applied again, new buffers and one frame at once.
void AppController::onWindowResize(int width, int height) {
  if (!_eaglView || !Director::hasInstance()) return;
  GLView* glview = Director::getInstance()->getOpenGLView();
  if (!glview) return;
  _eaglView->setFrame(Rect(0, 0, static_cast<float>(width), static_cast<float>(height)));
  const Size design = glview->getDesignResolutionSize();
  const ResolutionPolicy policy = glview->getResolutionPolicy();
  glview->setFrameSize(static_cast<float>(_eaglView->getWidth()),
                       static_cast<float>(_eaglView->getHeight()));
  glview->setDesignResolutionSize(design.width, design.height, policy);
  _eaglView->layoutSubviews();
  if (_viewController) _viewController->didRotateFromInterfaceOrientation(0);
}

void AppController::onWindowClose() {
  log("AppController: the window was closed");
  if (auto* host = host::Application::getInstance()) host->terminate();
}

// Each lifecycle step is followed by the application notice the phone posts
// after it (the audio manager's resign behaviours listen for them).
void AppController::willResignActive() {
  if (!_active) return;
  _active = false;
  if (Director::hasInstance()) Director::getInstance()->pause();
  host::NotificationCenter::getInstance()->postNotification("UIApplicationWillResignActiveNotification");
}

void AppController::didBecomeActive() {
  if (_active) return;
  _active = true;
  if (Director::hasInstance()) Director::getInstance()->resume();
  host::NotificationCenter::getInstance()->postNotification("UIApplicationDidBecomeActiveNotification");
}

// As on the phone: the game resigns before it goes to the background and
// becomes active again after it came back.
void AppController::didEnterBackground() {
  willResignActive();
  _inBackground = true;
  if (Application* app = Application::getInstance()) app->applicationDidEnterBackground();
}

void AppController::willEnterForeground() {
  _inBackground = false;
  if (Application* app = Application::getInstance()) app->applicationWillEnterForeground();
  didBecomeActive();
}

void AppController::didReceiveMemoryWarning() {
  if (Director::hasInstance()) Director::getInstance()->purgeCachedData();
}

void AppController::willTerminate() {
  host::NotificationCenter::getInstance()->postNotification("UIApplicationWillTerminateNotification");
  if (_capture) {
    _lastCapturePath = _capture->writeLastFrame();
    if (!_lastCapturePath.empty()) log("capture: last frame written to %s", _lastCapturePath.c_str());
  }
  shutDownEngine();
}

void AppController::shutDownEngine() {
  restoreLifecycleSignals();
  if (_pumpLink) {
    _pumpLink->invalidate();
    _pumpLink->release();
    _pumpLink = nullptr;
  }
  host::InputSource* input = host::InputSource::getInstance();
  input->setTouchHandler(nullptr);
  input->setKeyHandler(nullptr);
  input->setTextHandler(nullptr);
  input->setBackspaceHandler(nullptr);
  // The game services end while the scripts and the director live; the
  // director's purge ends the scripts before its scheduler goes.
  shutDownGameServices();
  if (Director::hasInstance()) {
    Director* director = Director::getInstance();
    // The host ends the engine at exit: the purge runs on the next loop.
    director->end();
    director->mainLoop();
  }
  KTDirectorCaller::destroy();
  if (_eaglView) {
    _eaglView->setPresentHook(nullptr);
    _eaglView->release();
    _eaglView = nullptr;
  }
}
