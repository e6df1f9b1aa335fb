// Building, sorting and batching a frame of sprite-sized triangle commands
// with one texture; reports draw calls and heap allocations per warm frame.
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "app/Director.h"
#include "platform/host/GLContext.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/Renderer.h"
#include "renderer/TrianglesCommand.h"

namespace {

using namespace kite;

void BM_RenderFrame(benchmark::State& state) {
  // Static, so the headless context is created once and shared by both arguments. If creation
  // fails, every run is skipped.
  static std::unique_ptr<host::GLContext> context = host::GLContext::createHeadless();
  if (!context || !context->makeCurrent()) {
    state.SkipWithError("no headless GL context");
    return;
  }
  Renderer* renderer = Director::getInstance()->getRenderer();
  renderer->initGLView();
  GLProgramState* program = GLProgramState::getOrCreateWithGLProgram(
      GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_COLOR_NO_MVP));
  const auto count = static_cast<size_t>(state.range(0));
  V3F_C4B_T2F_Quad quad{};
  // Two triangles from the quad's four vertices: 0,1,2 and 3,2,1.
  unsigned short indices[6] = {0, 1, 2, 3, 2, 1};
  // Sized once and never resized, so the pointers handed to addCommand stay valid until render
  // consumes them.
  std::vector<TrianglesCommand> commands(count);
  auto frame = [&] {
    for (size_t i = 0; i < count; ++i) {
      // Every command gets identical arguments and the identity matrix, so the renderer can merge
      // them. draw_calls shows how many batches that leaves.
      commands[i].init(0, 1, program, BlendFunc::ALPHA_PREMULTIPLIED,
                       TrianglesCommand::Triangles{&quad.tl, indices, 4, 6}, Mat4::IDENTITY, 0);
      renderer->addCommand(&commands[i]);
    }
    // Stats are cleared just before render, so getDrawnBatches after the loop counts only the last
    // frame's batches.
    renderer->clearDrawStats();
    renderer->render();
  };
  frame();  // warm: lists reach their capacity
  long allocations = 0;
  int64_t frames = 0;
  for (auto _ : state) {
    // Only allocations made during a frame are counted: the global counter is read before and
    // after each frame and the difference is summed.
    const long before = kite::bench::g_allocations.load();
    frame();
    allocations += kite::bench::g_allocations.load() - before;
    ++frames;
  }
  state.counters["draw_calls"] = static_cast<double>(renderer->getDrawnBatches());
  // Guards the division when the loop ran no iterations.
  state.counters["allocs_per_frame"] =
      frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0.0;
}
BENCHMARK(BM_RenderFrame)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
