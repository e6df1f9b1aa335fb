/*
 * Drives display links from a run loop: add() retains a link and schedules its first fire,
 * runOnce() picks the due links and calls their callbacks, and remove() releases them. In real
 * time the loop sleeps until the earliest scheduled fire. In fixed-step mode it advances a
 * microsecond counter each tick, fires every link, and installs fixedTimeOfDay so the engine's
 * time of day follows that counter through s_fixedTimeOfDayMicros.
 */
#include "platform/host/DisplayLink.h"

#include <sys/time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <new>
#include <thread>

#include "foundation/Log.h"
#include "foundation/Utils.h"

namespace kite {
namespace host {

namespace {

double steadySeconds() {
  using namespace std::chrono;
  return duration_cast<duration<double>>(steady_clock::now().time_since_epoch()).count();
}

// The fixed-step clock the engine reads as its time of day.
int64_t s_fixedTimeOfDayMicros = 0;

// Splits the counter into seconds and microseconds, e.g. 1500000 gives 1 s and 500000 µs; it
// always reports success.
int fixedTimeOfDay(struct timeval* tv) {
  tv->tv_sec = static_cast<time_t>(s_fixedTimeOfDayMicros / 1000000);
  tv->tv_usec = static_cast<suseconds_t>(s_fixedTimeOfDayMicros % 1000000);
  return 0;
}

}  // namespace

DisplayLink* DisplayLink::create(const Callback& callback) {
  auto* link = new (std::nothrow) DisplayLink(callback);
  if (link) link->autorelease();
  return link;
}

void DisplayLink::setFrameInterval(int interval) { _frameInterval = std::max(1, interval); }

// Adding a link to the loop it is already on does nothing; a link on another loop is taken off
// that one first.
void DisplayLink::addToRunLoop(RunLoop* loop) {
  if (!loop || _runLoop == loop) return;
  if (_runLoop) invalidate();
  loop->add(this);
}

void DisplayLink::invalidate() {
  if (_runLoop) _runLoop->remove(this);
}

RunLoop* RunLoop::getMain() {
  static RunLoop mainLoop;
  return &mainLoop;
}

RunLoop::RunLoop() = default;

RunLoop::~RunLoop() {
  while (!_links.empty()) remove(_links.back());
  if (isFixedStep()) utils::setTimeOfDaySource(nullptr);
}

bool RunLoop::setFixedStep(double delta) {
  // Written as !(delta >= 0.0) so that NaN, which fails every comparison, is refused too.
  if (!(delta >= 0.0) || std::isinf(delta)) {
    log("RunLoop: fixed step %g refused", delta);
    return false;
  }
  // Entering fixed-step mode seeds the virtual clock from the system time of day; changing one
  // positive delta to another keeps the counter running.
  if (delta > 0.0 && !isFixedStep()) {
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    _virtualMicros = static_cast<int64_t>(tv.tv_sec) * 1000000 + tv.tv_usec;
    s_fixedTimeOfDayMicros = _virtualMicros;
    utils::setTimeOfDaySource(fixedTimeOfDay);
  } else if (delta == 0.0 && isFixedStep()) {
    utils::setTimeOfDaySource(nullptr);
  }
  _fixedStep = delta;
  return true;
}

double RunLoop::now() const {
  return isFixedStep() ? static_cast<double>(_virtualMicros) / 1e6 : steadySeconds();
}

void RunLoop::add(DisplayLink* link) {
  link->retain();
  link->_runLoop = this;
  link->_nextFire = now() + (isFixedStep() ? 0.0 : link->getPeriod());
  _links.push_back(link);
}

void RunLoop::remove(DisplayLink* link) {
  auto it = std::find(_links.begin(), _links.end(), link);
  if (it == _links.end()) return;
  _links.erase(it);
  link->_runLoop = nullptr;
  link->release();
}

bool RunLoop::runOnce() {
  if (_links.empty()) return false;

  std::vector<DisplayLink*> due;
  if (isFixedStep()) {
    // A delta of 1/60 s adds llround(16666.67) = 16667 µs per tick.
    _virtualMicros += static_cast<int64_t>(std::llround(_fixedStep * 1e6));
    s_fixedTimeOfDayMicros = _virtualMicros;
    due = _links;
  } else {
    double earliest = _links.front()->_nextFire;
    for (DisplayLink* link : _links) earliest = std::min(earliest, link->_nextFire);
    double wait = earliest - now();
    if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
    double t = now();
    for (DisplayLink* link : _links) {
      if (link->_nextFire <= t) due.push_back(link);
    }
  }

  // A callback may invalidate links (its own too) or add new ones.
  for (DisplayLink* link : due) link->retain();
  double t = now();
  for (DisplayLink* link : due) {
    // Skips links that an earlier callback in this tick invalidated or moved to another loop; the
    // retain above keeps them alive until the release below.
    if (link->_runLoop != this) continue;
    link->_timestamp = t;
    link->_nextFire += link->getPeriod();
    // A link that fell more than a period behind starts again from now.
    if (link->_nextFire < t) link->_nextFire = t + link->getPeriod();
    if (link->_callback) link->_callback(link);
  }
  for (DisplayLink* link : due) link->release();
  return true;
}

}  // namespace host
}  // namespace kite
