/*
 * Binds LuaWebSocket to Lua as kt.WebSocket. Each socket made from a script is its own delegate,
 * so the engine's open, message, close and error callbacks land in the methods below, which look
 * up the script's handler for that kind and call it. The Lua functions check their arguments with
 * tolua, then create, query, send to or close a socket; handler kinds come from a script number
 * offset from WEBSOCKET_OPEN. register_network_module ties the pieces together, loading the socket
 * library, this class and kt.XMLHttpRequest into one state.
 */
#include "scripting/lua-bindings/manual/network/lua_web_socket.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "foundation/LegacyArray.h"
#include "foundation/LegacyString.h"
#include "scripting/lua-bindings/manual/LuaBindingToolkit.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaHookSupport.h"
#include "scripting/lua-bindings/manual/network/LuaNetworkEvents.h"
#include "scripting/lua-bindings/manual/network/lua_extensions.h"
#include "scripting/lua-bindings/manual/network/lua_xml_http_request.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

namespace kite {

using network::WebSocket;
using WsHandler = ScriptHandlerMgr::HandlerType;

// Handlers go first, so closing the connection here calls none of them.
LuaWebSocket::~LuaWebSocket() {
  ScriptHandlerMgr::getInstance()->removeObjectAllHandlers(this);
  close();  // while the delegate is still whole
}

void LuaWebSocket::onOpen(WebSocket* ws) {
  // The delegate given to init is the socket itself, so the cast returns the same object; any
  // other WebSocket casts to null and is ignored.
  if (auto* self = dynamic_cast<LuaWebSocket*>(ws)) luaNotifyHandler(self, WsHandler::WEBSOCKET_OPEN);
}

void LuaWebSocket::onClose(WebSocket* ws) {
  if (auto* self = dynamic_cast<LuaWebSocket*>(ws)) luaNotifyHandler(self, WsHandler::WEBSOCKET_CLOSE);
}

void LuaWebSocket::onError(WebSocket* ws, const WebSocket::ErrorCode&) {
  if (auto* self = dynamic_cast<LuaWebSocket*>(ws)) luaNotifyHandler(self, WsHandler::WEBSOCKET_ERROR);
}

// Text as one string, binary as one array of bytes.
void LuaWebSocket::onMessage(WebSocket* ws, const WebSocket::Data& data) {
  auto* self = dynamic_cast<LuaWebSocket*>(ws);
  if (!self) return;
  // A handler id of 0 means no function is registered for messages, so nothing is pushed or
  // called.
  const int handler = ScriptHandlerMgr::getInstance()->getObjectHandler(self, WsHandler::WEBSOCKET_MESSAGE);
  if (!handler || !data.bytes || !ScriptEngineManager::hasInstance()) return;
  auto* engine = dynamic_cast<LuaEngine*>(ScriptEngineManager::getInstance()->getScriptEngine());
  LuaStack* stack = engine ? engine->getStack() : nullptr;
  if (!stack) return;
  if (data.isBinary) {
    // An over-limit binary message pushes nothing and returns false, so no handler runs and the
    // stack is left as it was.
    if (!luaPushByteArray(stack->getState(), data.bytes, size_t(data.len))) return;
  } else {
    // Text is pushed with its exact length, so zero bytes inside it survive.
    stack->pushString(data.bytes, int(data.len));
  }
  // One argument, the string or byte array just pushed; clean then resets the stack whatever the
  // handler left on it.
  stack->executeFunctionByHandler(handler, 1);
  stack->clean();
}

namespace {

constexpr char kSocketType[] = "kt.WebSocket";

// 16 + the script's number, saturated to the kinds' range.
WsHandler wsKind(lua_State* L, int lo) {
  // The sum is taken in 64 bits so a script number near the int maximum cannot overflow; only the
  // top is clamped. For example n = 2 gives WEBSOCKET_OPEN + 2, the close kind.
  const int64_t kind = int64_t(WsHandler::WEBSOCKET_OPEN) + luaval_number_to_int32(L, lo);
  return WsHandler(int(std::min<int64_t>(kind, std::numeric_limits<int>::max())));
}

// A new socket owned by its Lua value; it is returned whatever init says,
// the outcome reaching the handlers.
int pushNewSocket(lua_State* L, const std::string& url, const std::vector<std::string>* protocols) {
  auto* ws = new LuaWebSocket();
  // The socket passes itself as delegate, so its own onOpen, onMessage, onClose and onError
  // receive the events.
  ws->init(*ws, url, protocols);
  tolua_pushusertype(L, ws, kSocketType);
  // Registering for collection lets the class's .collector entry destroy the socket once no script
  // refers to it.
  tolua_register_gc(L, lua_gettop(L));
  return 1;
}

// lua-form kt.WebSocket:create (string url) → kt.WebSocket
int wsCreate(lua_State* L) {
  tolua_Error err;
  // Argument 1 is the class table, as create is called with a colon on kt.WebSocket; any argument
  // after the URL is an error.
  if (!tolua_isusertable(L, 1, kSocketType, 0, &err) || !tolua_isstring(L, 2, 0, &err) ||
      !tolua_isnoobj(L, 3, &err))
    return luaFunctionError(L, "create", &err);
  return pushNewSocket(L, tolua_tostring(L, 2, ""), nullptr);
}

// lua-form kt.WebSocket:createByAProtocol (string url, string protocol) → kt.WebSocket
int wsCreateByAProtocol(lua_State* L) {
  tolua_Error err;
  if (!tolua_isusertable(L, 1, kSocketType, 0, &err) || !tolua_isstring(L, 2, 0, &err) ||
      !tolua_isstring(L, 3, 0, &err) || !tolua_isnoobj(L, 4, &err))
    return luaFunctionError(L, "createByAProtocol", &err);
  const std::vector<std::string> protocols{tolua_tostring(L, 3, "")};
  return pushNewSocket(L, tolua_tostring(L, 2, ""), &protocols);
}

// The array's string elements, in order, as the protocol list.
// lua-form kt.WebSocket:createByProtocolArray (string url, KTArray of strings) → kt.WebSocket
int wsCreateByProtocolArray(lua_State* L) {
  tolua_Error err;
  if (!tolua_isusertable(L, 1, kSocketType, 0, &err) || !tolua_isstring(L, 2, 0, &err) ||
      !tolua_isusertype(L, 3, "KTArray", 0, &err) || !tolua_isnoobj(L, 4, &err))
    return luaFunctionError(L, "createByProtocolArray", &err);
  std::vector<std::string> protocols;
  if (auto* array = static_cast<__Array*>(tolua_tousertype(L, 3, nullptr))) {
    for (ssize_t i = 0; i < array->count(); ++i)
      if (auto* s = dynamic_cast<__String*>(array->getObjectAtIndex(i))) protocols.push_back(s->getCString());
  }
  // An array with no string elements behaves like create, passing no protocol list.
  return pushNewSocket(L, tolua_tostring(L, 2, ""), protocols.empty() ? nullptr : &protocols);
}

// lua-form kt.WebSocket:getReadyState () → integer: see Web socket states; -1 for a socket that is gone
int wsGetReadyState(lua_State* L) {
  tolua_Error err;
  if (!tolua_isusertype(L, 1, kSocketType, 0, &err) || !tolua_isnoobj(L, 2, &err))
    return luaFunctionError(L, "getReadyState", &err);
  auto* ws = static_cast<LuaWebSocket*>(tolua_tousertype(L, 1, nullptr));
  // A userdata whose pointer is null reads as -1 instead of raising.
  lua_pushinteger(L, ws ? int(ws->getReadyState()) : -1);
  return 1;
}

// lua-form kt.WebSocket:close ()
int wsClose(lua_State* L) {
  tolua_Error err;
  if (!tolua_isusertype(L, 1, kSocketType, 0, &err) || !tolua_isnoobj(L, 2, &err)) return luaFunctionError(L, "close", &err);
  if (auto* ws = static_cast<LuaWebSocket*>(tolua_tousertype(L, 1, nullptr))) ws->close();
  return 0;
}

// Well-formed UTF-8 without a zero byte goes as text; anything else as binary.
// lua-form kt.WebSocket:sendString (string): UTF-8 text goes as a text frame, other bytes as binary
int wsSendString(lua_State* L) {
  tolua_Error err;
  if (!tolua_isusertype(L, 1, kSocketType, 0, &err) || !tolua_isstring(L, 2, 0, &err) ||
      !tolua_isnoobj(L, 3, &err))
    return luaFunctionError(L, "sendString", &err);
  auto* ws = static_cast<LuaWebSocket*>(tolua_tousertype(L, 1, nullptr));
  if (!ws) return 0;
  size_t len = 0;
  lua_pushvalue(L, 2);  // a number converts on a copy
  // lua_tolstring converts a number in place, so converting the copy leaves the caller's argument
  // a number; the copy is popped at the end.
  const char* data = lua_tolstring(L, -1, &len);
  // Both branches use the length from lua_tolstring, so bytes 'a', 0, 'b' reach send whole, as
  // binary.
  if (luaIsTextMessage(data, len)) ws->send(std::string(data, len));
  else ws->send(reinterpret_cast<const unsigned char*>(data), static_cast<unsigned int>(len));
  lua_pop(L, 1);
  return 0;
}

// lua-form kt.WebSocket:registerScriptHandler (function (message), int n): n 0 open, 1 message, 2 close, 3 error
int wsRegisterScriptHandler(lua_State* L) {
  tolua_Error err;
  if (!tolua_isusertype(L, 1, kSocketType, 0, &err) || !toluafix_isfunction(L, 2, "LUA_FUNCTION", 0, &err) ||
      !tolua_isnumber(L, 3, 0, &err) || !tolua_isnoobj(L, 4, &err))
    return luaFunctionError(L, "registerScriptHandler", &err);
  auto* ws = static_cast<LuaWebSocket*>(tolua_tousertype(L, 1, nullptr));
  if (!ws) return 0;
  const WsHandler kind = wsKind(L, 3);
  // The reference returned by toluafix_ref_function is what onMessage and luaNotifyHandler later
  // look up by socket and kind.
  ScriptHandlerMgr::getInstance()->addObjectHandler(ws, toluafix_ref_function(L, 2, 0), kind);
  return 0;
}

// lua-form kt.WebSocket:unregisterScriptHandler (int n)
int wsUnregisterScriptHandler(lua_State* L) {
  tolua_Error err;
  if (!tolua_isusertype(L, 1, kSocketType, 0, &err) || !tolua_isnumber(L, 2, 0, &err) ||
      !tolua_isnoobj(L, 3, &err))
    return luaFunctionError(L, "unregisterScriptHandler", &err);
  auto* ws = static_cast<LuaWebSocket*>(tolua_tousertype(L, 1, nullptr));
  if (!ws) return 0;
  const WsHandler kind = wsKind(L, 2);
  // Only the handler of that one kind is removed; the others stay.
  ScriptHandlerMgr::getInstance()->removeObjectHandler(ws, kind);
  return 0;
}

const LuaClass& luaClassWebSocket() {
  // Built once on first call and reused by every later registration.
  static const LuaClass table = LuaClassBuilder<LuaWebSocket>("WebSocket").build();
  return table;
}

}  // namespace

}  // namespace kite

int tolua_web_socket_open(lua_State* L) {
  using namespace kite;
  luaRegisterClass(L, luaClassWebSocket());
  // The .collector entry is what collection calls for sockets registered by pushNewSocket; the two
  // handler functions are added by register_web_socket_manual instead.
  luaAddEntries(L, kSocketType,
                {{".collector", luaCollectObject<LuaWebSocket>},
                 {"create", luaGuarded<wsCreate>},
                 {"createByAProtocol", luaGuarded<wsCreateByAProtocol>},
                 {"createByProtocolArray", luaGuarded<wsCreateByProtocolArray>},
                 {"getReadyState", luaGuarded<wsGetReadyState>},
                 {"close", luaGuarded<wsClose>},
                 {"sendString", luaGuarded<wsSendString>}});
  return 1;
}

int register_web_socket_manual(lua_State* L) {
  if (!L) return 0;
  using namespace kite;
  luaAddEntries(L, kSocketType,
                {{"registerScriptHandler", luaGuarded<wsRegisterScriptHandler>},
                 {"unregisterScriptHandler", luaGuarded<wsUnregisterScriptHandler>}});
  return 1;
}

int register_network_module(lua_State* L) {
  lua_getglobal(L, "_G");
  // Everything is registered only when the global table exists; _G is popped in either case,
  // leaving the stack as it was.
  if (lua_istable(L, -1)) {
    kite::luaopen_lua_extensions(L);
    tolua_web_socket_open(L);
    register_web_socket_manual(L);
    register_xml_http_request(L);
  }
  lua_pop(L, 1);
  return 1;
}
