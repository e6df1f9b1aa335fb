/*
 * Makes the socket library loadable by require without files on disk: its native cores go into
 * package.preload under their module names, then its Lua-written modules are preloaded from
 * embedded sources.
 */
#include "scripting/lua-bindings/manual/network/lua_extensions.h"

#include "scripting/lua-bindings/manual/EmbeddedLua.h"

extern "C" {
#include <lua.h>
int luaopen_socket_core(lua_State* L);
int luaopen_mime_core(lua_State* L);
}

namespace kite {

extern const EmbeddedLuaModule kLuaSocketScripts[];

namespace {
struct NativeModule {
  const char* name;
  lua_CFunction open;
};
const NativeModule kNativeModules[] = {
    {"socket.core", luaopen_socket_core},
    {"mime.core", luaopen_mime_core},
    {nullptr, nullptr},
};
}  // namespace

void luaopen_lua_extensions(lua_State* L) {
  lua_getglobal(L, "package");
  lua_getfield(L, -1, "preload");
  // The null entry ends the loop; each open function is only stored, so require runs it on first
  // use.
  for (const NativeModule* m = kNativeModules; m->open; ++m) {
    lua_pushcfunction(L, m->open);
    lua_setfield(L, -2, m->name);
  }
  lua_pop(L, 2);
  luaopen_luasocket_scripts(L);
}

void luaopen_luasocket_scripts(lua_State* L) { preloadEmbeddedLua(L, kLuaSocketScripts); }

}  // namespace kite
