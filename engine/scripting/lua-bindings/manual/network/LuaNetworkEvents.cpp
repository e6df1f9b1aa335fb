#include "scripting/lua-bindings/manual/network/LuaNetworkEvents.h"

#include "foundation/ScriptSupport.h"

extern "C" {
#include "lua.h"
}

namespace kite {

void luaNotifyHandler(void* object, ScriptHandlerMgr::HandlerType kind) {
  const int handler = ScriptHandlerMgr::getInstance()->getObjectHandler(object, kind);
  if (!handler || !ScriptEngineManager::hasInstance()) return;
  ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine();
  if (!engine) return;
  ScriptNamedEventData data(handler, "", nullptr);
  ScriptEvent event(kCommonEvent, &data);
  engine->sendEvent(&event);
}

void luaPushByteArray(lua_State* L, const char* bytes, size_t length) {
  lua_createtable(L, static_cast<int>(length), 0);
  for (size_t i = 0; i < length; ++i) {
    lua_pushinteger(L, static_cast<unsigned char>(bytes[i]));
    lua_rawseti(L, -2, static_cast<int>(i + 1));
  }
}

}  // namespace kite
