// What the network objects for scripts share: calling the Lua handler of an
// object's kind with "" (a common script event), a body or message as one
// presized array of bytes, and the text-or-binary choice of a sent string.
#pragma once

#include <cstddef>

#include "scripting/lua-bindings/manual/ScriptHandlerMgr.h"

struct lua_State;

namespace kite {

// Calls the handler recorded for object under kind with the one argument
// ""; nothing when there is none or no script engine.
void luaNotifyHandler(void* object, ScriptHandlerMgr::HandlerType kind);

// The most bytes one array may hold (16 MiB by default).
void luaSetMaxByteArraySize(size_t bytes);
size_t luaGetMaxByteArraySize();

// Pushes the bytes as a Lua array of integers 0 to 255, indices from 1.
// Above the limit nothing is pushed: a log line and false.
bool luaPushByteArray(lua_State* L, const char* bytes, size_t length);

// True when the bytes can go as a text frame: well-formed UTF-8 without a
// zero byte. Anything else goes as binary.
bool luaIsTextMessage(const char* bytes, size_t length);

}  // namespace kite
