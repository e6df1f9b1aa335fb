// A Lua scene of N sprites, each moved and rotated from Lua every frame,
// drawn by the director headless with a fixed step: milliseconds per frame,
// draw calls and heap allocations per warm frame (the script-driven twin of
// the sprites scene). Arguments: sprite count, texture side in pixels.
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"

#include <lua.hpp>

#include <chrono>
#include <string>
#include <vector>

#include "app/Director.h"
#include "foundation/AutoreleasePool.h"
#include "foundation/Image.h"
#include "nodes/Scene.h"
#include "platform/GL.h"
#include "platform/host/GLContext.h"
#include "renderer/Renderer.h"
#include "renderer/TextureCache.h"
#include "scripting/lua-bindings/manual/LuaConversions.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaStack.h"
#include "support/GLTestContext.h"
#include "support/TestGLView.h"

namespace {

using namespace kite;

// These match the TestGLView, the off-screen target and the w and h the script wraps positions by.
constexpr int kSpritesWidth = 960;
constexpr int kSpritesHeight = 640;
// A fixed step advances the script's clock by the same amount each frame, whatever the wall time.
constexpr double kFixedStep = 1.0 / 60.0;

// The chunk receives w and h as varargs and defines the globals build and step. Sprite 10 starts
// at (370 % 960, 910 % 640) = (370, 270). step moves x by 60 units a second plus a sway of up to
// ±2, and turns each sprite 90 degrees a second.
const char* const kScene = R"(
  local sprites = {}
  local w, h = ...
  function build(n, texture)
    sprites = {}
    local scene = kt.Scene:create()
    for i = 1, n do
      local s = kt.Sprite:create(texture)
      s:setPosition((i * 37) % w, (i * 91) % h)
      scene:addChild(s)
      sprites[i] = s
    end
    return scene
  end
  local t = 0
  function step(dt)
    t = t + dt
    local dx = math.sin(t) * 2
    for i = 1, #sprites do
      local s = sprites[i]
      s:setPosition((i * 37 + t * 60) % w + dx, (i * 91) % h)
      s:setRotation(t * 90 + i)
    end
  end
)";

// Calls the global step. On failure it pops the error message that lua_pcall leaves, so the stack
// stays level, and returns false.
bool callStep(lua_State* L, double dt) {
  lua_getglobal(L, "step");
  lua_pushnumber(L, dt);
  if (lua_pcall(L, 1, 0, 0) == 0) return true;
  lua_pop(L, 1);
  return false;
}

void BM_LuaSpritesFrame(benchmark::State& state) {
  host::GLContext* context = test::glTestContext();
  if (!context || !context->makeCurrent()) {
    state.SkipWithError("no headless GL context");
    return;
  }
  test::OffscreenTarget target(kSpritesWidth, kSpritesHeight);
  if (!target.isComplete()) {
    state.SkipWithError("no off-screen frame buffer");
    return;
  }
  Director* director = Director::getInstance();
  director->setOpenGLView(test::TestGLView::create(kSpritesWidth, kSpritesHeight));

  // an opaque square texture of the asked side, one name per side
  const int side = static_cast<int>(state.range(1));
  // The side is part of the name, so the 2-pixel and 32-pixel textures are cached under separate
  // keys.
  const std::string textureName = "/bench/sprite" + std::to_string(side) + ".png";
  // Every byte is 0xC0. For side 32 that is 32 * 32 * 4 = 4096 bytes.
  std::vector<unsigned char> pixels(static_cast<size_t>(side * side * 4), 0xC0);
  auto* image = new Image();
  image->initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), side, side, 8, false);
  director->getTextureCache()->addImage(image, textureName);
  // Drops the reference that came from new once the image has been handed to the texture cache.
  image->release();

  auto* engine = LuaEngine::getInstance();
  // Installs the Lua engine as the script engine. It is removed again at the end of the benchmark.
  ScriptEngineManager::getInstance()->setScriptEngine(engine);
  lua_State* L = engine->getStack()->getState();
  Scene* scene = nullptr;
  // Runs the chunk with w and h, then calls build(sprite count, texture name) and converts its one
  // result to a Scene.
  if (luaL_loadstring(L, kScene) == 0) {
    lua_pushnumber(L, kSpritesWidth);
    lua_pushnumber(L, kSpritesHeight);
    if (lua_pcall(L, 2, 0, 0) == 0) {
      lua_getglobal(L, "build");
      lua_pushnumber(L, static_cast<lua_Number>(state.range(0)));
      lua_pushstring(L, textureName.c_str());
      // scene stays null unless the conversion succeeds, and a null scene makes the benchmark
      // skip.
      if (lua_pcall(L, 2, 1, 0) == 0) luaval_to_object(L, -1, "kt.Scene", &scene);
    }
  }
  // Clears whatever results or error messages the calls above left on the stack.
  lua_settop(L, 0);
  if (!scene) {
    state.SkipWithError("the script built no scene");
    return;
  }
  director->runWithScene(scene);
  // warm: the scene enters, lists reach their capacity
  for (int i = 0; i < 2; ++i) {
    callStep(L, kFixedStep);
    director->mainLoop();
  }

  Renderer* renderer = director->getRenderer();
  int64_t frames = 0;
  long allocations = 0;
  const auto start = std::chrono::steady_clock::now();
  // The quickest frame too: on a shared machine it is the least disturbed one.
  double best = 0.0;
  for (auto _ : state) {
    const auto frameStart = std::chrono::steady_clock::now();
    // Allocations are counted across both the Lua step and the director's frame.
    const long before = kite::bench::g_allocations.load(std::memory_order_relaxed);
    if (!callStep(L, kFixedStep)) {
      state.SkipWithError("step failed");
      break;
    }
    director->mainLoop();
    allocations += kite::bench::g_allocations.load(std::memory_order_relaxed) - before;
    const std::chrono::duration<double, std::milli> frame = std::chrono::steady_clock::now() - frameStart;
    if (frames == 0 || frame.count() < best) best = frame.count();
    ++frames;
  }
  // glFinish makes spent include GL work still queued from the last frames. For example, 500 ms
  // over 250 frames gives 2 ms per frame.
  glFinish();
  const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
  state.counters["ms_per_frame"] = frames ? spent.count() / static_cast<double>(frames) : 0.0;
  // Read once after the loop, so it is the renderer's count as it stands after the last frame.
  state.counters["draw_calls"] = static_cast<double>(renderer->getDrawnBatches());
  state.counters["sprites"] = static_cast<double>(state.range(0));
  state.counters["frames"] = static_cast<double>(frames);
  state.counters["best_ms_per_frame"] = best;
  state.counters["allocs_per_frame"] =
      frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0.0;
  // Time spread over every sprite. For example, 2 ms per frame with 10,000 sprites gives 2 * 1000
  // / 10000 = 0.2 µs.
  state.counters["us_per_sprite"] =
      frames ? spent.count() * 1000.0 / static_cast<double>(frames * state.range(0)) : 0.0;

  // After end, one more mainLoop lets the director act on it. Then the script engine is removed
  // and the pool cleared.
  director->end();
  director->mainLoop();
  ScriptEngineManager::getInstance()->removeScriptEngine();
  PoolManager::getInstance()->getCurrentPool()->clear();
}
// ArgsProduct runs four cases: 10,000 and 50,000 sprites, each with 2- and 32-pixel textures.
BENCHMARK(BM_LuaSpritesFrame)
    ->ArgNames({"sprites", "side"})
    ->ArgsProduct({{10000, 50000}, {2, 32}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
