// A Lua scene of 10,000 sprites, each moved and rotated from Lua every
// frame, drawn by the director headless with a fixed step: milliseconds per
// frame and draw calls (the script-driven twin of the sprites scene).
#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <chrono>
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

constexpr int kWidth = 960;
constexpr int kHeight = 640;
constexpr double kFixedStep = 1.0 / 60.0;

const char* const kScene = R"(
  local sprites = {}
  local w, h = ...
  function build(n)
    local scene = kt.Scene:create()
    for i = 1, n do
      local s = kt.Sprite:create("/bench/sprite.png")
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
  test::OffscreenTarget target(kWidth, kHeight);
  if (!target.isComplete()) {
    state.SkipWithError("no off-screen frame buffer");
    return;
  }
  Director* director = Director::getInstance();
  director->setOpenGLView(test::TestGLView::create(kWidth, kHeight));

  // a 16 x 16 opaque texture under the name the script uses
  std::vector<unsigned char> pixels(16 * 16 * 4, 0xC0);
  auto* image = new Image();
  image->initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), 16, 16, 8, false);
  director->getTextureCache()->addImage(image, "/bench/sprite.png");
  image->release();

  auto* engine = LuaEngine::getInstance();
  ScriptEngineManager::getInstance()->setScriptEngine(engine);
  lua_State* L = engine->getStack()->getState();
  Scene* scene = nullptr;
  if (luaL_loadstring(L, kScene) == 0) {
    lua_pushnumber(L, kWidth);
    lua_pushnumber(L, kHeight);
    if (lua_pcall(L, 2, 0, 0) == 0) {
      lua_getglobal(L, "build");
      lua_pushnumber(L, static_cast<lua_Number>(state.range(0)));
      if (lua_pcall(L, 1, 1, 0) == 0) luaval_to_object(L, -1, "kt.Scene", &scene);
    }
  }
  lua_settop(L, 0);
  if (!scene) {
    state.SkipWithError("the script built no scene");
    return;
  }
  director->runWithScene(scene);
  director->mainLoop();  // warm: the scene enters, lists reach their capacity

  Renderer* renderer = director->getRenderer();
  int64_t frames = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    if (!callStep(L, kFixedStep)) {
      state.SkipWithError("step failed");
      break;
    }
    director->mainLoop();
    ++frames;
  }
  glFinish();
  const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
  state.counters["ms_per_frame"] = frames ? spent.count() / static_cast<double>(frames) : 0.0;
  state.counters["draw_calls"] = static_cast<double>(renderer->getDrawnBatches());
  state.counters["sprites"] = static_cast<double>(state.range(0));
  state.counters["frames"] = static_cast<double>(frames);

  director->end();
  director->mainLoop();
  ScriptEngineManager::getInstance()->removeScriptEngine();
  PoolManager::getInstance()->getCurrentPool()->clear();
}
BENCHMARK(BM_LuaSpritesFrame)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
