/*
 * Checks whether a Lua argument holds a full tolua userdata of the given type; nil, a missing
 * argument when def is set, and a table wrapping the userdata in ".c_instance" also pass.
 */
#include <cstdlib>

#include "scripting/lua-bindings/manual/LuaConversions.h"

std::unordered_map<std::string, std::string> g_typeCast;

namespace kite {

bool luaval_is_usertype(lua_State* L, int lo, const char* type, int def) {
  if (!L) return false;
  if (def && lua_gettop(L) < std::abs(lo)) return true;
  lo = luaval_abs_index(L, lo);
  if (lua_isnil(L, lo)) return true;
  if (lua_istable(L, lo)) {
    lua_getfield(L, lo, ".c_instance");
    if (lua_isuserdata(L, -1) && !lua_islightuserdata(L, -1)) {
      // Puts the wrapped userdata in the table's stack slot, so the checks below and the caller's
      // later reads at lo see the object itself.
      lua_replace(L, lo);
    } else {
      lua_pop(L, 1);
      return false;
    }
  }
  if (!lua_isuserdata(L, lo) || lua_islightuserdata(L, lo)) return false;
  tolua_Error err;
  return tolua_isusertype(L, lo, type, 0, &err) != 0;
}

}  // namespace kite
