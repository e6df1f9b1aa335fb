// The script table gl against the same GL calls made from C++ with a ready
// array (10,000-entry tables for uniform4fv and bufferData; the ratio is the
// Lua time over the C++ time; bufferData is also set against C++ converting
// the same count of doubles before its upload), and a GL node's draw-handler
// call against a bare Lua call.
#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <chrono>
#include <cstddef>
#include <type_traits>
#include <memory>
#include <vector>

#include "app/Director.h"
#include "foundation/AutoreleasePool.h"
#include "platform/GL.h"
#include "platform/host/GLContext.h"
#include "scripting/lua-bindings/manual/GLNode.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaStack.h"
#include "scripting/lua-bindings/manual/ScriptHandlerMgr.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"
#include "support/GLTestContext.h"
#include "support/TestGLView.h"

namespace {

using namespace kite;
using Clock = std::chrono::steady_clock;

constexpr int kEntries = 10000;

const char* const kSetup = R"(
  local function shader(kind, src)
    local s = gl._createShader(kind) gl._shaderSource(s, src) gl._compileShader(s) return s
  end
  program = gl._createProgram()
  gl._attachShader(program, shader(0x8B31, "uniform vec4 u_a[64]; void main() { gl_Position = u_a[63]; }"))
  gl._attachShader(program, shader(0x8B30, "void main() { gl_FragColor = vec4(1.0); }"))
  gl._linkProgram(program)
  gl._useProgram(program)
  location = gl._getUniformLocation(program, "u_a")
  buffer = gl._createBuffer()
  gl._bindBuffer(0x8892, buffer)
  values = {}
  for i = 1, 10000 do values[i] = i * 0.001 end
  function uniforms() gl.uniform4fv(location, 64, 10000, values) end
  function upload() gl.bufferData(0x8892, 10000, values, 0x88E8) end
  function bare() end
)";

// A GL context, an off-screen target and the Lua engine with the setup run.
struct Fixture {
  explicit Fixture(benchmark::State& state) {
    host::GLContext* context = test::glTestContext();
    if (!context || !context->makeCurrent()) {
      state.SkipWithError("no headless GL context");
      return;
    }
    target = std::make_unique<test::OffscreenTarget>(64, 64);
    Director::getInstance()->setOpenGLView(test::TestGLView::create(64, 64));
    auto* engine = LuaEngine::getInstance();
    ScriptEngineManager::getInstance()->setScriptEngine(engine);
    stack = engine->getStack();
    L = stack->getState();
    if (luaL_dostring(L, kSetup) != 0) {
      state.SkipWithError(lua_tostring(L, -1));
      L = nullptr;
    }
    lua_settop(L ? L : stack->getState(), 0);
  }
  ~Fixture() {
    if (stack) ScriptEngineManager::getInstance()->removeScriptEngine();
    PoolManager::getInstance()->getCurrentPool()->clear();
  }
  GLint number(const char* global) {
    lua_getglobal(L, global);
    const auto v = static_cast<GLint>(lua_tonumber(L, -1));
    lua_pop(L, 1);
    return v;
  }
  bool call(const char* global) {
    lua_getglobal(L, global);
    const bool ok = lua_pcall(L, 0, 0, 0) == 0;
    if (!ok) lua_pop(L, 1);
    return ok;
  }

  std::unique_ptr<test::OffscreenTarget> target;
  LuaStack* stack = nullptr;
  lua_State* L = nullptr;
};

// Runs the Lua function and the C++ call (and a second C++ form, when
// given) alternately; counters in microseconds per call and the ratios of
// the Lua time over each C++ time ("ratio", "ratio_convert").
template <class NativeCall, class SecondCall = std::nullptr_t>
void compare(benchmark::State& state, Fixture& f, const char* luaFunction, NativeCall native,
             SecondCall second = nullptr) {
  Clock::duration luaTime{};
  Clock::duration nativeTime{};
  Clock::duration secondTime{};
  int64_t calls = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    if (!f.call(luaFunction)) {
      state.SkipWithError("the Lua call failed");
      break;
    }
    glFinish();
    auto t1 = Clock::now();
    native();
    glFinish();
    auto t2 = Clock::now();
    if constexpr (!std::is_same_v<SecondCall, std::nullptr_t>) {
      second();
      glFinish();
    }
    auto t3 = Clock::now();
    luaTime += t1 - t0;
    nativeTime += t2 - t1;
    secondTime += t3 - t2;
    ++calls;
  }
  if (!calls) return;
  const auto perCall = [calls](Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count() / static_cast<double>(calls);
  };
  const double lua = perCall(luaTime);
  const double cpp = perCall(nativeTime);
  state.counters["lua_us"] = lua;
  state.counters["cpp_us"] = cpp;
  state.counters["ratio"] = cpp > 0 ? lua / cpp : 0;
  if constexpr (!std::is_same_v<SecondCall, std::nullptr_t>) {
    const double converting = perCall(secondTime);
    state.counters["convert_us"] = converting;
    state.counters["ratio_convert"] = converting > 0 ? lua / converting : 0;
  }
}

void BM_Uniform4fv(benchmark::State& state) {
  Fixture f(state);
  if (!f.L) return;
  std::vector<GLfloat> values(kEntries);
  for (int i = 0; i < kEntries; ++i) values[static_cast<size_t>(i)] = static_cast<float>(i + 1) * 0.001f;
  const GLint location = f.number("location");
  compare(state, f, "uniforms", [&] { glUniform4fv(location, 64, values.data()); });
}
BENCHMARK(BM_Uniform4fv);

void BM_BufferData(benchmark::State& state) {
  Fixture f(state);
  if (!f.L) return;
  std::vector<GLfloat> values(kEntries);
  for (int i = 0; i < kEntries; ++i) values[static_cast<size_t>(i)] = static_cast<float>(i + 1) * 0.001f;
  // The second form converts the numbers as the binding must (doubles, as
  // Lua holds them, to the GL element type) before the same upload.
  std::vector<double> numbers(values.begin(), values.end());
  std::vector<GLfloat> converted(kEntries);
  compare(
      state, f, "upload", [&] { glBufferData(GL_ARRAY_BUFFER, kEntries * 4, values.data(), GL_DYNAMIC_DRAW); },
      [&] {
        const double* from = numbers.data();
        benchmark::DoNotOptimize(from);
        for (size_t i = 0; i < numbers.size(); ++i) converted[i] = static_cast<GLfloat>(from[i]);
        glBufferData(GL_ARRAY_BUFFER, kEntries * 4, converted.data(), GL_DYNAMIC_DRAW);
      });
}
BENCHMARK(BM_BufferData);

// The GL node's command callback with an empty handler, against pcall of an
// empty Lua function.
void BM_GLNodeHandler(benchmark::State& state) {
  Fixture f(state);
  if (!f.L) return;
  GLNode* node = GLNode::create();
  lua_getglobal(f.L, "bare");
  const int handler = toluafix_ref_function(f.L, 1, 0);
  lua_settop(f.L, 0);
  ScriptHandlerMgr::getInstance()->addObjectHandler(node, handler, ScriptHandlerMgr::HandlerType::GL_NODE_DRAW);
  const Mat4 transform;
  compare(state, f, "bare", [&] { node->onDraw(transform, 0); });
  // here the ratio is the bare call over the handler call
}
BENCHMARK(BM_GLNodeHandler);

}  // namespace
