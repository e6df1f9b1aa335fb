// Bodies and messages of 1 and 8 MB handed to Lua: an XMLHttpRequest
// "response" as a byte array and a binary WebSocket message, end to end
// against the servers on 127.0.0.1, beside the pushes alone (one byte array,
// one plain string). Counter lua_MB: what the value holds on the Lua heap.
// Target: time and memory linear, 8 MB within 9x of 1 MB.
#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <chrono>
#include <string>
#include <thread>

#include "app/Director.h"
#include "foundation/Scheduler.h"
#include "foundation/ScriptSupport.h"
#include "network/HttpClient.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/network/LuaNetworkEvents.h"
#include "scripting/lua-bindings/manual/network/lua_web_socket.h"
#include "servers/HttpTestServer.h"
#include "servers/WebSocketTestServer.h"

namespace {

std::string netBenchBytes(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = char(i * 131 + (i >> 9));
  return bytes;
}

// The engine's Lua state with the network module, installed as the script engine.
lua_State* netBenchLua() {
  static lua_State* L = [] {
    auto* engine = kite::LuaEngine::getInstance();
    kite::ScriptEngineManager::getInstance()->setScriptEngine(engine);
    lua_State* state = engine->getStack()->getState();
    lua_pushvalue(state, LUA_GLOBALSINDEX);
    register_network_module(state);
    lua_settop(state, 0);
    return state;
  }();
  return L;
}

void netBenchRun(lua_State* L, const std::string& code) {
  if (luaL_dostring(L, code.c_str()) != 0) std::fprintf(stderr, "%s\n", lua_tostring(L, -1));
  lua_settop(L, 0);
}

bool netBenchTrue(lua_State* L, const char* expression) {
  luaL_dostring(L, expression);
  const bool yes = lua_toboolean(L, -1) != 0;
  lua_settop(L, 0);
  return yes;
}

// Frames until the Lua expression holds (false after about 30 s).
bool netBenchPump(lua_State* L, const char* expression) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!netBenchTrue(L, expression)) {
    if (std::chrono::steady_clock::now() > end) return false;
    kite::Director::getInstance()->getScheduler()->update(1.0f / 60);
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}

double netBenchLuaMB(lua_State* L) { return lua_gc(L, LUA_GCCOUNT, 0) / 1024.0 + lua_gc(L, LUA_GCCOUNTB, 0) / 1048576.0; }

// The Lua heap a value adds: measured with the collector stopped; the full
// collection before it is left out of the time.
struct NetBenchHeap {
  NetBenchHeap(lua_State* state, benchmark::State& timing) : L(state) {
    timing.PauseTiming();
    lua_gc(L, LUA_GCCOLLECT, 0);
    lua_gc(L, LUA_GCSTOP, 0);
    before = netBenchLuaMB(L);
    timing.ResumeTiming();
  }
  double grown() const { return netBenchLuaMB(L) - before; }
  ~NetBenchHeap() { lua_gc(L, LUA_GCRESTART, 0); }
  lua_State* L;
  double before;
};

void netBenchPushArray(lua_State* L, const std::string& bytes) {
  kite::luaPushByteArray(L, bytes.data(), bytes.size());
}
void netBenchPushString(lua_State* L, const std::string& bytes) { lua_pushlstring(L, bytes.data(), bytes.size()); }

// The push alone: one byte array, or one plain string of the same bytes.
template <void (*Push)(lua_State*, const std::string&)>
void BM_Push(benchmark::State& state) {
  lua_State* L = netBenchLua();
  const std::string bytes = netBenchBytes(size_t(state.range(0)) << 20);
  double mb = 0;
  for (auto _ : state) {
    NetBenchHeap heap(L, state);
    Push(L, bytes);
    mb = heap.grown();
    lua_settop(L, 0);
  }
  state.counters["lua_MB"] = mb;
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

kite::test::HttpTestServer& netBenchHttp() {
  static kite::test::HttpTestServer* server = [] {
    auto* s = new kite::test::HttpTestServer();
    s->start();
    s->serve("/1", {netBenchBytes(1u << 20)});
    s->serve("/8", {netBenchBytes(8u << 20)});
    return s;
  }();
  return *server;
}

// One request per iteration: send, the response arrives, "response" read as bytes.
void BM_XhrByteArrayResponse(benchmark::State& state) {
  lua_State* L = netBenchLua();
  const std::string url = netBenchHttp().url("/" + std::to_string(state.range(0)));
  double mb = 0;
  for (auto _ : state) {
    netBenchRun(L, "done = false xhr = kt.XMLHttpRequest:new() xhr.responseType = 1 xhr:open('GET', '" + url +
                       "') xhr:registerScriptHandler(function() done = true end) xhr:send()");
    if (!netBenchPump(L, "return done")) {
      state.SkipWithError("no response");
      break;
    }
    NetBenchHeap heap(L, state);
    netBenchRun(L, "bytes = xhr.response");
    mb = heap.grown();
    netBenchRun(L, "bytes = nil xhr = nil");
  }
  state.counters["lua_MB"] = mb;
  state.SetBytesProcessed(int64_t(state.iterations()) * (int64_t(state.range(0)) << 20));
}

// One binary message per iteration: sent from Lua, echoed, delivered to the handler as bytes.
void BM_WebSocketBinaryMessage(benchmark::State& state) {
  lua_State* L = netBenchLua();
  kite::test::WebSocketTestServer echo;
  echo.start();
  lua_pushlstring(L, netBenchBytes(size_t(state.range(0)) << 20).data(), size_t(state.range(0)) << 20);
  lua_setglobal(L, "payload");
  netBenchRun(L, "got = nil opened = false s = kt.WebSocket:create('" + echo.url("/") +
                     "') s:registerScriptHandler(function() opened = true end, 0)\n"
                     "s:registerScriptHandler(function(m) got = m end, 1)");
  double mb = 0;
  if (!netBenchPump(L, "return opened")) state.SkipWithError("no connection");
  for (auto _ : state) {
    NetBenchHeap heap(L, state);
    netBenchRun(L, "got = nil s:sendString(payload)");
    if (!netBenchPump(L, "return got ~= nil")) {
      state.SkipWithError("no echo");
      break;
    }
    mb = heap.grown();
    netBenchRun(L, "got = nil");
  }
  state.counters["lua_MB"] = mb;
  state.SetBytesProcessed(int64_t(state.iterations()) * (int64_t(state.range(0)) << 20));
  netBenchRun(L, "s:close() s = nil payload = nil collectgarbage()");
}

}  // namespace

BENCHMARK_TEMPLATE(BM_Push, netBenchPushArray)->Name("BM_PushByteArray")->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Push, netBenchPushString)->Name("BM_PushString")->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XhrByteArrayResponse)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_WebSocketBinaryMessage)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
