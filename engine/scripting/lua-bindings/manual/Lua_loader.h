// The engine's module searcher for `require`: finds modules through the file
// utilities' search paths, ".luac" before ".lua", and loads them through the
// stack's loading entry (which deciphers enciphered scripts).
#pragma once

#include <string>

extern "C" {
#include "lua.h"
}

extern "C" int kite_lua_loader(lua_State* L);

namespace kite {
// The compiled or enciphered form, and the source form.
inline constexpr char LUAC_SUFFIX[] = ".luac";
inline constexpr char LUA_SUFFIX[] = ".lua";

// Script name without its suffix: cut before the last ".luac" anywhere in
// the name, else a final ".lua".
std::string luaScriptBaseName(const std::string& name);

// The chunk name a script file loads under: "@" and its path, so that Lua
// names it as path:line in messages and tracebacks.
std::string luaFileChunkName(const std::string& path);
}  // namespace kite
