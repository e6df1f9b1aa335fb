#include "scripting/lua-bindings/manual/EmbeddedLua.h"

#include <string>

#include "foundation/Log.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace kite {

namespace {

// package.preload's loader of one module: compiles it when it is first
// required (a game that never requires it keeps no compiled copy) and runs
// it with require's arguments.
int loadEmbedded(lua_State* L) {
  const auto* m = static_cast<const EmbeddedLuaModule*>(lua_touserdata(L, lua_upvalueindex(1)));
  const std::string chunkName = std::string("=") + m->name;
  if (luaL_loadbuffer(L, m->source, m->length, chunkName.c_str()) != 0) {
    log("Lua module %s does not compile: %s", m->name, lua_tostring(L, -1));
    return lua_error(L);
  }
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, 1);
  return 1;
}

}  // namespace

void preloadEmbeddedLua(lua_State* L, const EmbeddedLuaModule* modules) {
  lua_getglobal(L, "package");
  lua_getfield(L, -1, "preload");
  for (const EmbeddedLuaModule* m = modules; m && m->name; ++m) {
    lua_pushlightuserdata(L, const_cast<EmbeddedLuaModule*>(m));
    lua_pushcclosure(L, loadEmbedded, 1);
    lua_setfield(L, -2, m->name);
  }
  lua_pop(L, 2);
}

}  // namespace kite
