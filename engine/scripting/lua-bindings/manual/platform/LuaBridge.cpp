/*
 * Keeps two registry tables, one mapping each Lua function to its id and one mapping that id to
 * its retain count; retainLuaFunction reads or fills both and then restores the stack top.
 */
#include "scripting/lua-bindings/manual/platform/LuaBridge.h"

#include "scripting/lua-bindings/manual/LuaConversions.h"
#include "scripting/lua-bindings/manual/tolua_ext.h"

namespace kite {

lua_State* LuaBridge::s_luaState = nullptr;
int LuaBridge::s_newFunctionId = 0;

namespace {

constexpr const char* FUNCTION_ID_KEY = "lua_bridge_function_id";
constexpr const char* FUNCTION_RETAIN_KEY = "lua_bridge_function_id_retain";

}  // namespace

int LuaBridge::retainLuaFunction(lua_State* L, int functionIndex, int* retainCountOut) {
  int fn = luaval_abs_index(L, functionIndex);
  int top = lua_gettop(L);
  tolua_push_registry_table(L, FUNCTION_ID_KEY, 0);
  int ids = lua_gettop(L);
  tolua_push_registry_table(L, FUNCTION_RETAIN_KEY, 0);
  int counts = lua_gettop(L);

  lua_pushvalue(L, fn);
  lua_rawget(L, ids);
  // A function with no entry reads as id 0, which is never handed out because the counter is
  // raised before each use.
  int id = lua_isnumber(L, -1) ? static_cast<int>(lua_tointeger(L, -1)) : 0;
  lua_pop(L, 1);
  if (id == 0) {
    id = ++s_newFunctionId;
    lua_pushvalue(L, fn);
    lua_pushinteger(L, id);
    lua_rawset(L, ids);
  }

  lua_pushinteger(L, id);
  lua_rawget(L, counts);
  // A missing count is treated as 0, so a function's first retain stores 1 and a third stores 3.
  int count = lua_isnumber(L, -1) ? static_cast<int>(lua_tointeger(L, -1)) + 1 : 1;
  lua_pop(L, 1);
  lua_pushinteger(L, id);
  lua_pushinteger(L, count);
  lua_rawset(L, counts);

  if (retainCountOut) *retainCountOut = count;
  lua_settop(L, top);
  return id;
}

}  // namespace kite
