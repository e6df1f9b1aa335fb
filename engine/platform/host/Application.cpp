#include "platform/host/Application.h"

#include <malloc.h>

#include <csignal>
#include <cstring>

#include "foundation/Log.h"
#include "platform/host/DisplayLink.h"

namespace kite {
namespace host {

namespace {

Application* s_running = nullptr;
volatile std::sig_atomic_t s_signalled = 0;

void onTerminateSignal(int) { s_signalled = 1; }

// Installs the terminate handlers for the length of a run.
class SignalScope {
 public:
  SignalScope() {
    struct sigaction action;
    memset(&action, 0, sizeof(action));
    action.sa_handler = onTerminateSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &_oldInt);
    sigaction(SIGTERM, &action, &_oldTerm);
  }
  ~SignalScope() {
    sigaction(SIGINT, &_oldInt, nullptr);
    sigaction(SIGTERM, &_oldTerm, nullptr);
  }

 private:
  struct sigaction _oldInt;
  struct sigaction _oldTerm;
};

}  // namespace

Application* Application::getInstance() { return s_running; }

Application::Application(const Options& options) : _options(options) {}

Application::~Application() {
  if (s_running == this) s_running = nullptr;
}

RunLoop* Application::getMainRunLoop() const { return RunLoop::getMain(); }

// A frame frees and remakes buffers of a few megabytes (the GL driver's
// vertex copies among them). With glibc's default trim threshold, which
// follows the largest block freed so far, the heap top goes back to the
// system after such a frame and faults in again in the next: hundreds of
// page faults a frame. A fixed threshold keeps up to 64 MiB of freed heap.
// Fixing it also fixes glibc's mmap threshold at 128 KiB, so blocks up to
// 32 MiB (the most glibc itself would raise it to) come from the heap too
// instead of fresh pages mapped and unmapped each frame.
void Application::keepFreedHeapMemory() {
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
}

int Application::run(AppController* controller) {
  if (!controller) {
    log("host::Application: run needs an app controller");
    return 1;
  }
  if (s_running) {
    log("host::Application: already running");
    return 1;
  }
  RunLoop* loop = getMainRunLoop();
  if (!loop->setFixedStep(_options.fixedDelta)) return 1;
  keepFreedHeapMemory();

  s_running = this;
  _frameCount = 0;
  _terminateRequested.store(false);
  s_signalled = 0;
  SignalScope signals;

  int result = 0;
  if (!controller->didFinishLaunching()) {
    log("host::Application: launch failed");
    result = 1;
  } else {
    controller->didBecomeActive();
    while (!isTerminateRequested()) {
      if (s_signalled) {
        log("host::Application: terminate signal received");
        break;
      }
      if (_options.frames > 0 && _frameCount >= _options.frames) break;
      if (!loop->runOnce()) break;
      ++_frameCount;
    }
    controller->willResignActive();
  }
  controller->willTerminate();

  loop->setFixedStep(0.0);
  s_running = nullptr;
  return result;
}

}  // namespace host
}  // namespace kite
