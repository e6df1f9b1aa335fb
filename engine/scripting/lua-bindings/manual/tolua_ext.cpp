#include "scripting/lua-bindings/manual/tolua_ext.h"

extern "C" {

// The packaged library's own versions, reachable through the link wrap.
void __real_tolua_cclass(lua_State* L, const char* lname, const char* name, const char* base,
                         lua_CFunction col);
void __real_tolua_beginmodule(lua_State* L, const char* name);
int __real_tolua_isusertable(lua_State* L, int lo, const char* type, int def, tolua_Error* err);

namespace {

// __index of a type metatable once it serves a class table too. A class table
// finds its entries up its metatable chain (the type, then its bases); other
// lookups, and misses, go to the packaged handler (upvalue 1).
int classTableIndex(lua_State* L) {
  if (lua_istable(L, 1)) {
    lua_pushvalue(L, 1);
    while (lua_getmetatable(L, -1)) {
      lua_remove(L, -2);
      lua_pushvalue(L, 2);
      lua_rawget(L, -2);
      if (!lua_isnil(L, -1)) return 1;
      lua_pop(L, 1);
    }
    lua_pop(L, 1);
  }
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, 1);
  return 1;
}

// __newindex of a type metatable once it serves a class table too. Assigning
// to a class table stores the entry in the type's metatable, where objects and
// the class table both find it; anything else goes to the packaged handler.
int classTableNewIndex(lua_State* L) {
  if (lua_istable(L, 1)) {
    lua_pushliteral(L, ".isclass");
    lua_rawget(L, 1);
    const bool isClass = lua_toboolean(L, -1);
    lua_pop(L, 1);
    if (isClass && lua_getmetatable(L, 1)) {
      lua_pushvalue(L, 2);
      lua_pushvalue(L, 3);
      lua_rawset(L, -3);
      lua_pop(L, 1);
      return 0;
    }
    // A type's own metatable (the registry maps it to its type name) takes
    // the entry itself; the packaged handler would walk the base chain
    // without end.
    lua_pushvalue(L, 1);
    lua_rawget(L, LUA_REGISTRYINDEX);
    const bool isTypeTable = lua_isstring(L, -1);
    lua_pop(L, 1);
    if (isTypeTable) {
      lua_settop(L, 3);
      lua_rawset(L, 1);
      return 0;
    }
  }
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, 0);
  return 0;
}

// Puts `handler` in front of the packaged metamethod `event`, once.
void wrapEvent(lua_State* L, const char* event, lua_CFunction handler) {
  lua_pushstring(L, event);
  lua_rawget(L, -2);
  bool packaged = lua_iscfunction(L, -1);
  if (packaged && lua_getupvalue(L, -1, 1)) {  // already ours
    lua_pop(L, 1);
    packaged = false;
  }
  if (packaged) {
    lua_pushstring(L, event);
    lua_pushvalue(L, -2);
    lua_pushcclosure(L, handler, 1);
    lua_rawset(L, -4);
  }
  lua_pop(L, 1);
}

// Puts the class-table handlers in front of the type's own lookups, once.
void wrapClassIndex(lua_State* L, const char* name) {
  luaL_getmetatable(L, name);
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    return;
  }
  wrapEvent(L, "__index", classTableIndex);
  wrapEvent(L, "__newindex", classTableNewIndex);
  lua_pop(L, 1);
}

}  // namespace

// Module on top. The packaged version stores the type's metatable itself
// under lname; replace it by a class table whose metatable it is.
void __wrap_tolua_cclass(lua_State* L, const char* lname, const char* name, const char* base,
                         lua_CFunction col) {
  __real_tolua_cclass(L, lname, name, base ? base : "", col);
  wrapClassIndex(L, name);
  lua_pushstring(L, lname);
  lua_newtable(L);
  lua_pushliteral(L, ".isclass");
  lua_pushboolean(L, 1);
  lua_rawset(L, -3);
  luaL_getmetatable(L, name);
  lua_setmetatable(L, -2);
  lua_rawset(L, -3);
}

// A class table is entered through its metatable; anything else as before.
void __wrap_tolua_beginmodule(lua_State* L, const char* name) {
  if (name) {
    lua_pushstring(L, name);
    lua_rawget(L, -2);
    if (lua_istable(L, -1)) {
      lua_pushliteral(L, ".isclass");
      lua_rawget(L, -2);
      const bool isClass = lua_toboolean(L, -1);
      lua_pop(L, 1);
      if (isClass && lua_getmetatable(L, -1)) {
        lua_remove(L, -2);
        return;
      }
    }
    lua_pop(L, 1);
  }
  __real_tolua_beginmodule(L, name);
}

// A class table stands for its type where the packaged test wants the type's
// metatable itself (static functions called on the class table).
int __wrap_tolua_isusertable(lua_State* L, int lo, const char* type, int def, tolua_Error* err) {
  if (lua_istable(L, lo)) {
    const int index = lo < 0 && lo > LUA_REGISTRYINDEX ? lua_gettop(L) + lo + 1 : lo;
    lua_pushliteral(L, ".isclass");
    lua_rawget(L, index);
    const bool isClass = lua_toboolean(L, -1);
    lua_pop(L, 1);
    if (isClass && lua_getmetatable(L, index)) {
      const int r = __real_tolua_isusertable(L, lua_gettop(L), type, def, err);
      lua_pop(L, 1);
      if (!r && err) err->index = lo;
      return r;
    }
  }
  return __real_tolua_isusertable(L, lo, type, def, err);
}

namespace {
// Pushes the value root, creating it on first use.
void pushValueRoot(lua_State* L) {
  lua_pushliteral(L, TOLUA_VALUE_ROOT);
  lua_rawget(L, LUA_REGISTRYINDEX);
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushliteral(L, TOLUA_VALUE_ROOT);
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
  }
}
}  // namespace

void tolua_pushusertype_and_addtoroot(lua_State* L, void* value, const char* type) {
  if (!value || !type) {
    lua_pushnil(L);
    return;
  }
  luaL_getmetatable(L, type);
  const bool known = lua_istable(L, -1);
  lua_pop(L, 1);
  if (!known) {
    lua_pushnil(L);
    return;
  }
  tolua_pushusertype(L, value, type);
  pushValueRoot(L);
  lua_pushlightuserdata(L, value);
  lua_pushvalue(L, -3);
  lua_rawset(L, -3);
  lua_pop(L, 1);
}

void tolua_remove_value_from_root(lua_State* L, void* ptr) {
  pushValueRoot(L);
  lua_pushlightuserdata(L, ptr);
  lua_pushnil(L);
  lua_rawset(L, -3);
  lua_pop(L, 1);
}

}  // extern "C"
