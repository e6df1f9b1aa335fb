// An interval action that records every update and stop.
#pragma once

#include <functional>
#include <vector>

#include "actions/ActionInterval.h"

namespace kite::test {

class Probe : public ActionInterval {
 public:
  // The log is only pushed into, never owned, so the vector must outlive this probe and every
  // clone or reverse of it.
  static Probe* create(float d, std::vector<float>* log = nullptr) {
    auto* p = new Probe();
    p->initWithDuration(d);
    p->_log = log;
    p->autorelease();
    return p;
  }
  Probe* clone() const override { return create(_duration, _log); }
  // Clones and reverses share the duration and log, so their updates land in the same vector;
  // onUpdate and stops start fresh.
  Probe* reverse() const override { return create(_duration, _log); }
  void update(float t) override {
    if (_log) _log->push_back(t);
    if (onUpdate) onUpdate(t);
  }
  void stop() override {
    ++stops;
    ActionInterval::stop();
  }
  std::function<void(float)> onUpdate;
  int stops = 0;

 private:
  std::vector<float>* _log = nullptr;
};

}  // namespace kite::test
