// A node's pointer to a node that draws for it, held.
#pragma once

#include "foundation/Macros.h"
#include "foundation/Ref.h"

namespace kite {

// Holds the renderer it points to: the renderer stays valid when a script
// takes it out of its owner's children.
template <class T>
class HeldRenderer {
 public:
  HeldRenderer() = default;
  HeldRenderer(const HeldRenderer& other) { *this = other._renderer; }
  HeldRenderer& operator=(const HeldRenderer& other) { return *this = other._renderer; }
  ~HeldRenderer() { KT_SAFE_RELEASE(_held); }
  HeldRenderer& operator=(T* renderer) {
    Ref* held = renderer;
    KT_SAFE_RETAIN(held);
    KT_SAFE_RELEASE(_held);
    _held = held;
    _renderer = renderer;
    return *this;
  }
  operator T*() const { return _renderer; }  // NOLINT: stands in for a plain pointer
  T* operator->() const { return _renderer; }

 private:
  T* _renderer = nullptr;
  Ref* _held = nullptr;  // the same object, released without T's definition
};

}  // namespace kite
