#include "platform/host/Application.h"

#include <fcntl.h>
#include <malloc.h>
#include <strings.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "foundation/Log.h"
#include "platform/host/DisplayLink.h"

namespace kite {
namespace host {

namespace {

Application* s_running = nullptr;

bool hasScheme(const std::string& url, const char* scheme) {
  const size_t n = strlen(scheme);
  return url.size() > n && url[n] == ':' && strncasecmp(url.c_str(), scheme, n) == 0;
}

// Runs argv detached (a grandchild, so nothing is left to reap); true when
// its program started. The exec's failure comes back through a pipe that a
// successful exec closes.
bool launchDetached(const char* const argv[]) {
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return false;
  const pid_t child = fork();
  if (child < 0) {
    close(report[0]);
    close(report[1]);
    return false;
  }
  if (child == 0) {
    if (fork() == 0) {
      const int devnull = open("/dev/null", O_RDWR);
      if (devnull >= 0) {
        dup2(devnull, 0);
        dup2(devnull, 1);
        dup2(devnull, 2);
      }
      execvp(argv[0], const_cast<char* const*>(argv));
      const int error = errno;
      ssize_t ignored = write(report[1], &error, sizeof error);
      (void)ignored;
      _exit(127);
    }
    _exit(0);
  }
  close(report[1]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  int error = 0;
  ssize_t got;
  do {
    got = read(report[0], &error, sizeof error);
  } while (got < 0 && errno == EINTR);
  close(report[0]);
  return got == 0;
}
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

bool Application::openURL(const std::string& url) {
  if (!hasScheme(url, "http") && !hasScheme(url, "https") && !hasScheme(url, "mailto")) {
    log("Application: not opening %s: only http, https and mailto URLs are opened", url.c_str());
    return false;
  }
  const char* const argv[] = {"xdg-open", url.c_str(), nullptr};
  if (!launchDetached(argv)) {
    log("Application: cannot start xdg-open for %s", url.c_str());
    return false;
  }
  return true;
}

}  // namespace host
}  // namespace kite
