/*
 * Converts a timeline AnimationInfo between the C++ struct and a Lua table keyed name, startIndex
 * and endIndex. The reader substitutes defaults for fields that are absent or unusable, and the
 * writer builds a fresh table on the stack top.
 */
#include "editor-support/studio/timeline/ActionTimeline.h"
#include "scripting/lua-bindings/manual/LuaConversions.h"

namespace kite {

bool luaval_to_animationInfo(lua_State* L, int lo, kitestudio::timeline::AnimationInfo* outValue, const char*) {
  if (!L || !outValue || !lua_istable(L, lo)) return false;
  const int table = luaval_abs_index(L, lo);
  lua_pushstring(L, "name");
  lua_gettable(L, table);
  // Only a string or a number gives a name; anything else leaves it empty.
  outValue->name = lua_type(L, -1) == LUA_TSTRING || lua_type(L, -1) == LUA_TNUMBER ? luaval_text(L, -1) : "";
  lua_pop(L, 1);
  const char* const indexKeys[] = {"startIndex", "endIndex"};
  int* const indexes[] = {&outValue->startIndex, &outValue->endIndex};
  for (int i = 0; i < 2; ++i) {
    lua_pushstring(L, indexKeys[i]);
    lua_gettable(L, table);
    // An index that luaval_to_int32 cannot read, an absent one included, becomes 0.
    if (!luaval_to_int32(L, -1, indexes[i])) *indexes[i] = 0;
    lua_pop(L, 1);
  }
  return true;
}

void animationInfo_to_luaval(lua_State* L, const kitestudio::timeline::AnimationInfo& info) {
  if (!L) return;
  lua_createtable(L, 0, 3);
  lua_pushstring(L, "name");
  lua_pushstring(L, info.name.c_str());
  lua_rawset(L, -3);
  lua_pushstring(L, "startIndex");
  lua_pushnumber(L, info.startIndex);
  lua_rawset(L, -3);
  lua_pushstring(L, "endIndex");
  lua_pushnumber(L, info.endIndex);
  lua_rawset(L, -3);
}

}  // namespace kite
