/*
 * Keeps three registry tables: an object's refid maps to its pointer and to its Lua type name, and
 * a function handler id maps to the Lua function. toluafix_open must run before the mapping
 * routines, which fetch their tables by key with raw lookups. An object is recorded on its first
 * push. Its removal clears those entries, detaches it from tolua's root and empties its cached
 * userdata.
 */
#include "scripting/lua-bindings/manual/tolua_fix.h"

#include <cstdio>
#include <cstdlib>

#include "foundation/Ref.h"
#include "scripting/lua-bindings/manual/tolua_ext.h"

std::unordered_map<std::string, std::string> g_luaType;

namespace {

// Shared by every state. Ids start at 1 and only grow, so 0 can stand for "no function".
int s_function_ref_id = 0;

// Leaves exactly one value pushed: the table for key, or nil before toluafix_open has run.
void pushMappingTable(lua_State* L, const char* key) {
  lua_pushstring(L, key);
  lua_rawget(L, LUA_REGISTRYINDEX);
}

}  // namespace

// Storing a new table replaces any earlier one, so a second call drops every id recorded before
// it.
void toluafix_open(lua_State* L) {
  for (const char* key :
       {TOLUA_REFID_PTR_MAPPING, TOLUA_REFID_TYPE_MAPPING, TOLUA_REFID_FUNCTION_MAPPING}) {
    lua_pushstring(L, key);
    lua_newtable(L);
    lua_rawset(L, LUA_REGISTRYINDEX);
  }
}

int toluafix_pushusertype_ktobject(lua_State* L, int refid, int* luaIdPtr, void* object,
                                   const char* type) {
  if (!object || !luaIdPtr) {
    lua_pushnil(L);
    return -1;
  }
  const char* luaType = getLuaTypeName(static_cast<kite::Ref*>(object), type);
  if (!luaType) {
    lua_pushnil(L);
    return -1;
  }
  // A non-zero id field means the maps already hold this object; later pushes leave its recorded
  // refid and type as they are.
  if (*luaIdPtr == 0) {
    *luaIdPtr = refid;
    pushMappingTable(L, TOLUA_REFID_PTR_MAPPING);
    lua_pushinteger(L, refid);
    lua_pushlightuserdata(L, object);
    lua_rawset(L, -3);
    lua_pop(L, 1);

    pushMappingTable(L, TOLUA_REFID_TYPE_MAPPING);
    lua_pushinteger(L, refid);
    lua_pushstring(L, luaType);
    lua_rawset(L, -3);
    lua_pop(L, 1);
  }
  tolua_pushusertype_and_addtoroot(L, object, luaType);
  return 0;
}

int toluafix_remove_ktobject_by_refid(lua_State* L, int refid) {
  if (refid == 0) return -1;
  // Every exit restores this top, so callers see the stack unchanged whatever the result.
  const int top = lua_gettop(L);

  pushMappingTable(L, TOLUA_REFID_PTR_MAPPING);  // ptrs
  lua_pushinteger(L, refid);
  lua_rawget(L, -2);  // ptrs ptr
  void* ptr = lua_touserdata(L, -1);
  lua_pop(L, 1);
  if (!ptr) {
    lua_settop(L, top);
    return -2;
  }
  lua_pushinteger(L, refid);
  lua_pushnil(L);
  lua_rawset(L, -3);
  lua_pop(L, 1);

  pushMappingTable(L, TOLUA_REFID_TYPE_MAPPING);  // types
  lua_pushinteger(L, refid);
  lua_rawget(L, -2);  // types type
  if (!lua_isstring(L, -1)) {
    printf("[LUA ERROR] remove KTObject with NULL type, refid: %d, ptr: %p\n", refid, ptr);
    lua_settop(L, top);
    return -1;
  }
  const std::string typeName = lua_tostring(L, -1);
  lua_pop(L, 1);
  lua_pushinteger(L, refid);
  lua_pushnil(L);
  lua_rawset(L, -3);
  lua_pop(L, 1);

  // The object is detached from tolua's root before its userdata is emptied. The clearing result
  // (0, -1 or -3) becomes the return value.
  tolua_remove_value_from_root(L, ptr);
  const int cleared = toluafix_clear_userdata(L, ptr, typeName.c_str());
  if (cleared == -1)
    printf("[LUA ERROR] remove KTObject with NULL userdata, refid: %d, ptr: %p, type: %s\n", refid,
           ptr, typeName.c_str());
  lua_settop(L, top);
  return cleared;
}

int toluafix_clear_userdata(lua_State* L, void* ptr, const char* type) {
  const int top = lua_gettop(L);
  // The type's ubox, else the shared one.
  luaL_getmetatable(L, type);  // mt
  if (lua_istable(L, -1)) {
    lua_pushliteral(L, "tolua_ubox");
    lua_rawget(L, -2);  // mt ubox
  } else {
    lua_pushnil(L);
  }
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    lua_pushliteral(L, "tolua_ubox");
    lua_rawget(L, LUA_REGISTRYINDEX);  // mt ubox
  }
  if (!lua_istable(L, -1)) {  // no ubox at all: nothing holds a userdata
    lua_settop(L, top);
    return -3;
  }
  lua_pushlightuserdata(L, ptr);
  lua_rawget(L, -2);  // mt ubox ud
  if (lua_isnil(L, -1)) {
    lua_settop(L, top);
    return -3;
  }
  if (!lua_isuserdata(L, -1)) {
    lua_settop(L, top);
    return -1;
  }
  lua_pushvalue(L, TOLUA_NOPEER);
  lua_setfenv(L, -2);  // drop the script's own fields
  // The userdata's first word holds the object pointer. Nulling it leaves any Lua value still
  // referring to it without an object.
  tolua_note_peer(L, -1);
  *static_cast<void**>(lua_touserdata(L, -1)) = nullptr;
  lua_pop(L, 1);
  // Removing ubox[ptr] makes a later push of the same address create a fresh userdata instead of
  // finding the emptied one.
  lua_pushlightuserdata(L, ptr);
  lua_pushnil(L);
  lua_rawset(L, -3);
  lua_settop(L, top);
  return 0;
}

int toluafix_ref_function(lua_State* L, int lo, int /*def*/) {
  if (!lua_isfunction(L, lo)) return 0;
  const int refid = ++s_function_ref_id;
  pushMappingTable(L, TOLUA_REFID_FUNCTION_MAPPING);
  lua_pushinteger(L, refid);
  // The table and the id pushed above shift relative indexes by two, so lo = -1 now reads -3.
  // Positive and pseudo indexes need no shift.
  lua_pushvalue(L, lo < 0 && lo > LUA_REGISTRYINDEX ? lo - 2 : lo);
  lua_rawset(L, -3);
  lua_pop(L, 1);
  return refid;
}

void toluafix_get_function_by_refid(lua_State* L, int refid) {
  pushMappingTable(L, TOLUA_REFID_FUNCTION_MAPPING);
  lua_pushinteger(L, refid);
  lua_rawget(L, -2);
  lua_remove(L, -2);
}

void toluafix_remove_function_by_refid(lua_State* L, int refid) {
  pushMappingTable(L, TOLUA_REFID_FUNCTION_MAPPING);
  lua_pushinteger(L, refid);
  lua_pushnil(L);
  lua_rawset(L, -3);
  lua_pop(L, 1);
}

int toluafix_isfunction(lua_State* L, int lo, const char* /*type*/, int /*def*/, tolua_Error* err) {
  // Comparing abs(lo) with the stack size bounds both positive and negative indexes.
  if (lua_gettop(L) >= std::abs(lo) && lua_isfunction(L, lo)) return 1;
  err->index = lo;
  err->array = 0;
  err->type = "[not function]";
  return 0;
}
