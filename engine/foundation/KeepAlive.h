// Holds objects alive over a call that may release them: a listener, a callback, a
// script, or a step of a container's own animation.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "foundation/Ref.h"

namespace kite {

// Retains each object it is given and releases them all, in the reverse order,
// when it goes out of scope, on every way out. Null is skipped, and so is an
// object being destroyed (no reference left): holding it would delete it twice.
//   KeepAlive hold(this, _innerContainer, getParent());
//   hold.add(camera);
class KeepAlive {
 public:
  KeepAlive() = default;
  template <class... T>
  explicit KeepAlive(T*... refs) {
    (add(refs), ...);
  }
  ~KeepAlive() {
    for (size_t i = _more.size(); i > 0; --i) _more[i - 1]->release();
    for (size_t i = _count; i > 0; --i) _refs[i - 1]->release();
  }
  KeepAlive(const KeepAlive&) = delete;
  KeepAlive& operator=(const KeepAlive&) = delete;

  // Holds one more object until this goes out of scope.
  void add(Ref* ref) {
    if (!ref || ref->getReferenceCount() == 0) return;
    ref->retain();
    if (_count < _refs.size()) {
      _refs[_count++] = ref;
    } else {
      _more.push_back(ref);
    }
  }

 private:
  std::array<Ref*, 6> _refs;  // the first _count are set
  size_t _count = 0;
  std::vector<Ref*> _more;
};

}  // namespace kite
