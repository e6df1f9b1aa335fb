/*
 * Sets up the shared fixture for the net tests. SetUp gets the Lua engine and registers the
 * message and service bindings. It defines a Lua recorder, points the service's relogin,
 * net-broken and tips handlers and the message handler at it, and each call appends a "name args"
 * string to the global events table. Tests drive the service with frame, which steps the
 * director's scheduler, and read what happened with events. TearDown destroys the service, clears
 * the name lookup and message handler, and drains the current autorelease pool so one test's
 * messages do not outlive it.
 */
#include "game/classes/net/NetFixture.h"
#include "support/LuaEval.h"

#include <lua.hpp>

#include <chrono>
#include <thread>

#include "app/Director.h"
#include "classes/LuaTools.h"
#include "classes/lua_braskclasses.h"
#include "classes/net/SocketMsgService.h"
#include "classes/net/lua_game_net.h"
#include "foundation/AutoreleasePool.h"
#include "foundation/Scheduler.h"
#include "foundation/ScriptSupport.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

namespace kite::test {

void NetTest::SetUp() {
  engine = LuaEngine::getInstance();
  ScriptEngineManager::getInstance()->setScriptEngine(engine);
  stack = engine->getStack();
  L = stack->getState();
  register_all_braskclasses(L);
  tolua_SocketMsgService_open(L);
  // rec(name) returns a closure that tags each entry with its name; for example rec('broken')
  // called with 4 records "broken 4".
  run("events = {}\n"
      "function rec(name) return function(...) local t = {name}\n"
      "  for i = 1, select('#', ...) do t[#t + 1] = tostring((select(i, ...))) end\n"
      "  events[#events + 1] = table.concat(t, ' ') end end\n"
      // The message handler reads the id and one string field.
      "function onMessage(m) events[#events + 1] = 'msg ' .. m:readShort() .. ' ' .. m:readString() end");
  service = SocketMsgService::getInstance();
  service->registerReloginScriptHandler(refFunction("rec('relogin')"));
  service->registerNetBrokenScriptHandler(refFunction("rec('broken')"));
  service->registerMsgTipsScriptHandler(refFunction("rec('tips')"));
  LuaTools::setMsgHandler(refFunction("onMessage"));
}

void NetTest::TearDown() {
  SocketMsgService::destroyInstance();
  SocketMsgService::setNameLookup(nullptr);
  LuaTools::setMsgHandler(0);
  ScriptEngineManager::getInstance()->removeScriptEngine();
  PoolManager::getInstance()->getCurrentPool()->clear();
}

void NetTest::run(const char* code) {
  const std::string e = error(code);
  if (!e.empty()) ADD_FAILURE() << e << "\nin: " << code;
}

std::string NetTest::error(const char* code) {
  const int top = lua_gettop(L);
  std::string out;
  if (luaL_dostring(L, code) != 0) out = lua_tostring(L, -1) ? lua_tostring(L, -1) : "error";
  // Restoring the saved height drops the error message or any chunk results, so repeated calls
  // never grow the stack.
  lua_settop(L, top);
  return out;
}

std::string NetTest::eval(const char* expr) { return luaEvalToString(L, expr); }

int NetTest::refFunction(const char* expr) { return luaRefFunction(L, expr); }

std::string NetTest::events() {
  const std::string out = eval("table.concat(events, '; ')");
  // Clearing after reading means each check sees only what happened since the previous call.
  run("events = {}");
  return out;
}

void NetTest::frame(float dt) { Director::getInstance()->getScheduler()->update(dt); }

void NetTest::waitConnectEnd() {
  // Polls up to 10000 times at 1 ms, about 10 s, then returns whatever the state is; callers
  // assert it themselves.
  for (int i = 0; i < 10000 && service->getConnectState() == SocketMsgService::Connecting; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void NetTest::connect(TcpPeer& peer) {
  ASSERT_TRUE(peer.listening());
  service->connectServerIPAddr("127.0.0.1", peer.port(), false);
  ASSERT_TRUE(peer.accept());
  waitConnectEnd();
  ASSERT_EQ(SocketMsgService::Connected, service->getConnectState());
}

void NetTest::frameWhenReadable() {
  // Waiting for readability first makes the frame's update find the peer's bytes instead of racing
  // the send.
  EXPECT_TRUE(TcpPeer::waitReadable(service->getSocketFd()));
  frame();
}

}  // namespace kite::test
