/*
 * Builds the argument checks of the hand-written Lua additions on tolua's type tests, and reports
 * mismatches through the toolkit's error texts.
 */
#include "classes/GameLuaSupport.h"

#include <cstdio>
#include <string>

#include "scripting/lua-bindings/manual/LuaBindingToolkit.h"
#include "scripting/lua-bindings/manual/LuaErrorTexts.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

const kite::LuaUnit GAME_LUA_UNIT = {nullptr, "", "lua_braskclasses_"};

namespace {

// Tests the receiver at index 1, then one slot per spec character from index 2, then that the slot
// after the last is empty. For example, "sn" checks a string at 2, a number at 3 and nothing at 4.
// Any character other than s, b or n is tested as a function. The first failing test leaves its
// details in err.
bool argsMatch(lua_State* L, const char* type, bool classTable, const char* spec, tolua_Error* err) {
  if (classTable ? !tolua_isusertable(L, 1, type, 0, err) : !tolua_isusertype(L, 1, type, 0, err)) return false;
  int lo = 2;
  for (const char* c = spec; *c; ++c, ++lo) {
    const bool ok = *c == 's'   ? tolua_isstring(L, lo, 0, err)
                    : *c == 'b' ? tolua_isboolean(L, lo, 0, err)
                    : *c == 'n' ? tolua_isnumber(L, lo, 0, err)
                                : toluafix_isfunction(L, lo, "LUA_FUNCTION", 0, err);
    if (!ok) return false;
  }
  return tolua_isnoobj(L, lo, err);
}

}  // namespace

bool gameLuaCheckCall(lua_State* L, const char* type, bool classTable, const char* spec, const char* fn) {
  tolua_Error err;
  if (argsMatch(L, type, classTable, spec, &err)) return true;
  kite::luaFunctionError(L, fn, &err);
  return false;
}

void gameLuaInvalidSelf(lua_State* L, const char* fn) { kite::luaInvalidSelf(L, fn); }
