#include "scripting/lua-bindings/manual/EmbeddedLua.h"

#include <string>

#include "foundation/Log.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace kite {

void preloadEmbeddedLua(lua_State* L, const EmbeddedLuaModule* modules) {
  lua_getglobal(L, "package");
  lua_getfield(L, -1, "preload");
  for (const EmbeddedLuaModule* m = modules; m && m->name; ++m) {
    const std::string chunkName = std::string("=") + m->name;
    if (luaL_loadbuffer(L, m->source, m->length, chunkName.c_str()) != 0) {
      log("Lua module %s does not compile: %s", m->name, lua_tostring(L, -1));
      lua_pop(L, 1);
      continue;
    }
    lua_setfield(L, -2, m->name);
  }
  lua_pop(L, 2);
}

}  // namespace kite
