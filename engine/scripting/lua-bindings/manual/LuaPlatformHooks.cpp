// Hand-written entries of the application, GL view, property-file and
// console tables, and the functions of kt.utils: the platform's word size,
// the current touches, Lua-owned property files, the console's wait, send
// and script commands, screen capture and the search for named children.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/types.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "app/Console.h"
#include "app/Director.h"
#include "app/ScreenCapture.h"
#include "foundation/Log.h"
#include "foundation/Properties.h"
#include "foundation/Scheduler.h"
#include "foundation/Touch.h"
#include "foundation/Utils.h"
#include "nodes/Node.h"
#include "nodes/NodeUtils.h"
#include "platform/ios/Application.h"
#include "platform/ios/GLView.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaHookSupport.h"
#include "scripting/lua-bindings/manual/ScriptHandlerMgr.h"
#include "scripting/lua-bindings/manual/lua_kite_manual.h"
#include "scripting/lua-bindings/manual/lua_kite_math_manual.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

namespace kite {

namespace {

// ---- kt.Application ----

// Every build of this client runs on a 64-bit device.
int applicationIs64Bit(lua_State* L, const char* name) {
  const int argc = luaMethodArgCount(L);
  if (argc != 0) return luaWrongCount(L, KT_LUA_COUNT_SP, name, argc, 0);
  Application* app = Application::getInstance();
  const auto platform = app ? app->getTargetPlatform() : ApplicationProtocol::Platform::OS_IPHONE;
  lua_pushboolean(L, platform == ApplicationProtocol::Platform::OS_IPHONE ||
                         platform == ApplicationProtocol::Platform::OS_IPAD);
  return 1;
}
// lua-form kt.Application:isIOS64bit () → boolean
int applicationIsIOS64bit(lua_State* L) { return applicationIs64Bit(L, "kt.Application:isIOS64bit"); }
// lua-form kt.Application:is64BitIOSDevice () → boolean
int applicationIs64BitIOSDevice(lua_State* L) { return applicationIs64Bit(L, "kt.Application:is64BitIOSDevice"); }

// ---- kt.GLView ----

// lua-form kt.GLView:getAllTouches () → array of kt.Touch
int glViewGetAllTouches(lua_State* L) {
  auto* view = luaHookSelf<GLView>(L, "kt.GLView", "lua_kite_GLView_getAllTouches");
  const int argc = luaMethodArgCount(L);
  if (argc != 0) return luaWrongCount(L, KT_LUA_COUNT_SP, "kt.GLView:getAllTouches", argc, 0);
  lua_newtable(L);
  int index = 1;
  for (Touch* touch : view->getAllTouches()) {
    if (!touch) continue;
    toluafix_pushusertype_ktobject(L, static_cast<int>(touch->_ID), &touch->_luaID, touch, "kt.Touch");
    lua_rawseti(L, -2, index++);
  }
  return 1;
}

// ---- kt.Properties ----

// lua-form kt.Properties:createNonRefCounted (string url) → kt.Properties owned by Lua, or nil
int propertiesCreateNonRefCounted(lua_State* L) {
  const int argc = luaMethodArgCount(L);
  if (argc != 1)
    return luaWrongCount(L, KT_LUA_COUNT_NL_SP,
                         "kt.Properties:createNonRefCounted", argc, 1);
  std::string url;
  if (!luaval_to_std_string(L, 2, &url)) return luaInvalidArguments(L, "lua_kite_Properties_createNonRefCounted");
  Properties* properties = Properties::createNonRefCounted(url);
  if (!properties) {
    lua_pushnil(L);
    return 1;
  }
  object_to_luaval(L, "kt.Properties", properties);
  tolua_register_gc(L, lua_gettop(L));
  return 1;
}

// ---- kt.Console ----

// lua-form kt.Console:wait (int seconds)
int consoleWait(lua_State* L) {
  luaHookSelf<Console>(L, "kt.Console", "lua_kite_Console_wait");
  const int argc = luaMethodArgCount(L);
  if (argc != 1) return luaWrongCount(L, KT_LUA_COUNT_BARE, "kt.Console:wait", argc, 1);
  int seconds = 0;
  if (!luaval_to_int32(L, 2, &seconds)) return 0;
  const int32_t ms = static_cast<int32_t>(static_cast<uint32_t>(seconds) * 1000u);
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  return 0;
}

// True when fd is a connection from a loopback peer.
bool isLoopbackPeer(int fd) {
  sockaddr_storage peer{};
  socklen_t len = sizeof(peer);
  if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &len) != 0) return false;
  if (peer.ss_family == AF_INET) {
    const auto* in = reinterpret_cast<const sockaddr_in*>(&peer);
    return (ntohl(in->sin_addr.s_addr) >> 24) == 127;
  }
  if (peer.ss_family == AF_INET6) {
    const auto* in6 = reinterpret_cast<const sockaddr_in6*>(&peer);
    if (IN6_IS_ADDR_LOOPBACK(&in6->sin6_addr)) return true;
    return IN6_IS_ADDR_V4MAPPED(&in6->sin6_addr) && in6->sin6_addr.s6_addr[12] == 127;
  }
  return false;
}

// True when fd is a loopback client accepted by the console's listening socket.
bool isConsoleClient(Console* console, int fd) {
  const int port = console->getListeningPort();
  if (port < 0 || fd < 0) return false;
  sockaddr_storage local{};
  socklen_t len = sizeof(local);
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &len) != 0) return false;
  int localPort = -1;
  if (local.ss_family == AF_INET) localPort = ntohs(reinterpret_cast<const sockaddr_in*>(&local)->sin_port);
  else if (local.ss_family == AF_INET6) localPort = ntohs(reinterpret_cast<const sockaddr_in6*>(&local)->sin6_port);
  return localPort == port && isLoopbackPeer(fd);
}

// Writes only to a client of this console; any other descriptor is refused.
// lua-form kt.Console:send (int clientFd, string text): only to a client of this console
int consoleSend(lua_State* L) {
  auto* console = luaHookSelf<Console>(L, "kt.Console", "lua_kite_Console_send");
  const int argc = luaMethodArgCount(L);
  if (argc != 2) return luaWrongCount(L, KT_LUA_COUNT_BARE, "kt.Console:send", argc, 2);
  int fd = -1;
  std::string text;
  if (!luaval_to_int32(L, 2, &fd) || !luaval_to_std_string(L, 3, &text)) return 0;
  if (!isConsoleClient(console, fd)) {
    log("Console:send: %d is not a client of this console", fd);
    return 0;
  }
  (void)::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
  return 0;
}

// The command runs its Lua function on the main thread, for loopback
// clients only; the function gets the client's descriptor and the argument text.
// lua-form kt.Console:addCommand ({name, help}, function (clientFd, args)): loopback clients only
int consoleAddCommand(lua_State* L) {
  auto* console = luaHookSelf<Console>(L, "kt.Console", "lua_kite_Console_addCommand");
  const int argc = luaMethodArgCount(L);
  if (argc != 2)
    return luaWrongCount(L, KT_LUA_COUNT_BARE, "kt.Console:addCommand", argc, 2);
  ValueMap definition;
  if (luaval_to_ktvaluemap(L, 2, &definition)) {
    auto text = [&definition](const char* key) {
      auto it = definition.find(key);
      return it == definition.end() ? std::string() : it->second.asString();
    };
    const std::string name = text("name");
    const int handler = toluafix_ref_function(L, 3, 0);
    const auto kind = ScriptHandlerMgr::getInstance()->addCustomHandler(console, handler);
    void* key = console;
    Console::Command command;
    command.name = name;
    command.help = text("help");
    command.callback = [key, kind, handler, name](int fd, const std::string& args) {
      if (!isLoopbackPeer(fd)) {
        log("Console: command %s refused for a client that is not on this machine", name.c_str());
        return;
      }
      if (!Director::hasInstance()) return;
      Director::getInstance()->getScheduler()->performFunctionInKiteThread([key, kind, handler, fd, args]() {
        // Gone with the console (its handlers are released with it).
        if (ScriptHandlerMgr::getInstance()->getObjectHandler(key, kind) != handler) return;
        LuaStack* stack = LuaEngine::getInstance()->getStack();
        lua_State* S = stack->getState();
        lua_pushnumber(S, fd);
        lua_pushlstring(S, args.data(), args.size());
        luaCallHandlerInPlace(stack, handler, 2);
      });
    };
    console->addCommand(command);
  }
  lua_settop(L, 1);
  return 1;
}

// ---- kt.utils ----

int utilsCaptureScreen(lua_State* L) {
  auto handler = std::make_shared<LuaOneShotHandler>(L, toluafix_ref_function(L, 2, 0));
  const char* file = tolua_tostring(L, 3, "");
  utils::captureScreen(
      [handler](bool succeeded, const std::string& output) {
        handler->run([succeeded, &output](lua_State* S) {
          lua_pushboolean(S, succeeded);
          lua_pushlstring(S, output.data(), output.size());
          return 2;
        });
      },
      file ? file : "");
  return 0;
}

int utilsFindChildren(lua_State* L) {
  Node* node = luaHookObject<Node>(L, 2, "kt.Node");
  const char* name = tolua_tostring(L, 3, "");
  lua_newtable(L);
  if (!node) return 1;
  int index = 1;
  for (Node* child : utils::findChildren(*node, name ? name : "")) {
    if (!child) continue;
    object_to_luaval(L, "kt.Node", child);
    lua_rawseti(L, -2, index++);
  }
  return 1;
}

}  // namespace

void luaAddPlatformHooks(lua_State* L) {
  luaAddEntries(L, "kt.Console",
                {{"wait", luaGuarded<consoleWait>},
                 {"send", luaGuarded<consoleSend>},
                 {"addCommand", luaGuarded<consoleAddCommand>}});
  luaAddEntries(L, "kt.Application",
                {{"isIOS64bit", luaGuarded<applicationIsIOS64bit>},
                 {"is64BitIOSDevice", luaGuarded<applicationIs64BitIOSDevice>}});
  luaAddEntries(L, "kt.GLView", {{"getAllTouches", luaGuarded<glViewGetAllTouches>}});
  luaAddEntries(L, "kt.Properties",
                {{"createNonRefCounted", luaGuarded<propertiesCreateNonRefCounted>}, {".collector", luaCollectObject<Properties>}});
}

void luaAddUtilsFunctions(lua_State* L) {
  luaBeginModuleKt(L);
  tolua_module(L, "utils", 0);
  tolua_beginmodule(L, "utils");
  tolua_function(L, "captureScreen", luaGuarded<utilsCaptureScreen>);
  tolua_function(L, "findChildren", luaGuarded<utilsFindChildren>);
  tolua_endmodule(L);
  luaEndModuleKt(L);
}

}  // namespace kite

int register_all_kite_module_manual(lua_State* L) {
  if (!L) return 0;
  kite::luaAddUtilsFunctions(L);
  return 0;
}
