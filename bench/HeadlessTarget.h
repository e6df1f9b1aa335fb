// The headless GL context, an off-screen target and a surfaceless view of one
// size for the director, as the drawing benchmarks use them.
#pragma once

#include <benchmark/benchmark.h>

#include "app/Director.h"
#include "platform/host/GLContext.h"
#include "support/GLTestContext.h"
#include "support/TestGLView.h"

namespace kite::bench {

// The drawing benchmarks' view size.
constexpr int kViewWidth = 960;
constexpr int kViewHeight = 640;

// Null (and the benchmark skipped) without a context or a complete target.
inline test::OffscreenTarget* openHeadlessTarget(benchmark::State& state, int width, int height) {
  host::GLContext* context = test::glTestContext();
  if (!context || !context->makeCurrent()) {
    state.SkipWithError("no headless GL context");
    return nullptr;
  }
  auto* target = new test::OffscreenTarget(width, height);
  if (!target->isComplete()) {
    state.SkipWithError("no off-screen frame buffer");
    delete target;
    return nullptr;
  }
  Director::getInstance()->setOpenGLView(test::TestGLView::create(width, height));
  return target;
}

// Ends the director and frees the target.
inline void closeHeadlessTarget(test::OffscreenTarget* target) {
  delete target;
  if (Director::hasInstance()) {
    Director::getInstance()->end();
    Director::getInstance()->mainLoop();
  }
}

// One 64 x 64 target kept for the process, made on first use (then firstUse
// runs); the context made current on every call. False, and the benchmark
// skipped, without GL.
inline bool glReady(benchmark::State& state, void (*firstUse)() = nullptr) {
  static test::OffscreenTarget* target = nullptr;
  if (!target) {
    target = openHeadlessTarget(state, 64, 64);
    if (!target) return false;
    if (firstUse) firstUse();
    return true;
  }
  host::GLContext* context = test::glTestContext();
  if (!context || !context->makeCurrent()) {
    state.SkipWithError("no headless GL context");
    return false;
  }
  return true;
}

}  // namespace kite::bench
