// The socket library for scripts: its native cores and its Lua-written
// modules, all loadable through `require` without files on disk.
#pragma once

struct lua_State;

namespace kite {

void luaopen_lua_extensions(lua_State* L);
// Preloads the socket library's Lua-written modules.
void luaopen_luasocket_scripts(lua_State* L);

}  // namespace kite
