/*
 * Raises Lua errors with fixed texts for wrong argument counts, invalid arguments or self, and
 * failed tolua checks.
 */
#include "scripting/lua-bindings/manual/LuaErrorTexts.h"

extern "C" {
#include "lauxlib.h"
}
#include "scripting/lua-bindings/manual/tolua_fix.h"

namespace kite {

// The four count formats share this text and differ only in their trailing whitespace, so each
// caller keeps its exact output.
#define KT_LUA_COUNT_TEXT "%s has wrong number of arguments: %d, was expecting %d"
const char* const KT_LUA_COUNT_NL = KT_LUA_COUNT_TEXT "\n";
const char* const KT_LUA_COUNT_SP = KT_LUA_COUNT_TEXT " \n";
const char* const KT_LUA_COUNT_NL_SP = KT_LUA_COUNT_TEXT "\n ";
const char* const KT_LUA_COUNT_BARE = KT_LUA_COUNT_TEXT;
#undef KT_LUA_COUNT_TEXT

// luaL_error does not return normally; the int type lets a binding write return
// luaWrongCount(...).
int luaWrongCount(lua_State* L, const char* format, const char* name, int argc, int expected) {
  return luaL_error(L, format, name, argc, expected);
}

int luaWrongCountIn(lua_State* L, const char* name, const char* function, int argc, int expected) {
  return luaL_error(L, "%s has wrong number of arguments in %s: %d, was expecting %d\n", name, function, argc,
                    expected);
}

int luaInvalidArguments(lua_State* L, const char* function) {
  return luaL_error(L, "invalid arguments in function '%s'", function);
}

int luaInvalidSelf(lua_State* L, const char* function) {
  return luaL_error(L, "invalid 'self' in function '%s'", function);
}

int luaFunctionError(lua_State* L, const char* function, tolua_Error* err) {
  // The text stays on the stack, so the collector keeps it while tolua formats.
  tolua_error(L, lua_pushfstring(L, "#ferror in function '%s'.", function), err);
  // Reached only if tolua_error returns.
  return 0;
}

}  // namespace kite
