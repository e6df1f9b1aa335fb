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

// Puts a loader of every module of the list (ended by a null name) into
// package.preload; a module is compiled when first required, and one that
// does not compile is logged and raises the error there. The list stays.
void preloadEmbeddedLua(lua_State* L, const EmbeddedLuaModule* modules);

}  // namespace kite
