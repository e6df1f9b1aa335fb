// What the network objects for scripts share: calling the Lua handler of an
// object's kind with "" (a common script event), and a body or message as
// one presized array of bytes.
#pragma once

#include <cstddef>

#include "scripting/lua-bindings/manual/ScriptHandlerMgr.h"

struct lua_State;

namespace kite {

// Calls the handler recorded for object under kind with the one argument
// ""; nothing when there is none or no script engine.
void luaNotifyHandler(void* object, ScriptHandlerMgr::HandlerType kind);

// Pushes the bytes as a Lua array of integers 0 to 255, indices from 1.
void luaPushByteArray(lua_State* L, const char* bytes, size_t length);

}  // namespace kite
