// GL for benchmarks that draw: the tests' headless context made current,
// with a 64 x 64 target and view made on first use (then firstUse runs).
// False, and the benchmark skipped, without GL.
#pragma once

#include <benchmark/benchmark.h>

#include <memory>

#include "app/Director.h"
#include "platform/host/GLContext.h"
#include "support/GLTestContext.h"
#include "support/TestGLView.h"

namespace kite::bench {

inline bool glReady(benchmark::State& state, void (*firstUse)() = nullptr) {
  static std::unique_ptr<test::OffscreenTarget> target;
  host::GLContext* context = test::glTestContext();
  if (!context || !context->makeCurrent()) {
    state.SkipWithError("no headless GL context");
    return false;
  }
  if (!target) {
    target = std::make_unique<test::OffscreenTarget>(64, 64);
    Director::getInstance()->setOpenGLView(test::TestGLView::create(64, 64));
    if (firstUse) firstUse();
  }
  return true;
}

}  // namespace kite::bench
