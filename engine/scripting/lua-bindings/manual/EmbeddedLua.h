// Lua modules compiled into the binary at build time.
#pragma once

#include <cstddef>

struct lua_State;

namespace kite {

struct EmbeddedLuaModule {
  const char* name;    // the name `require` finds it by
  const char* source;
  size_t length;
};

// Puts every module of the list (ended by a null name) into package.preload,
// each compiled once; a module that does not compile is logged and left out.
void preloadEmbeddedLua(lua_State* L, const EmbeddedLuaModule* modules);

}  // namespace kite
