// Identity across the native/Lua border: engine objects pushed as one
// userdata each, forgotten when the native object dies, and Lua functions
// kept under integer handler ids. All maps live in the Lua registry.
#pragma once

#include <string>
#include <typeinfo>
#include <unordered_map>

#include "tolua++.h"

#define TOLUA_REFID_PTR_MAPPING "toluafix_refid_ptr_mapping"
#define TOLUA_REFID_TYPE_MAPPING "toluafix_refid_type_mapping"
#define TOLUA_REFID_FUNCTION_MAPPING "toluafix_refid_function_mapping"

// Run-time type name of a native class -> its Lua type name.
extern std::unordered_map<std::string, std::string> g_luaType;

// (Re)creates the three registry maps.
void toluafix_open(lua_State* L);

// Pushes an engine object (a kite::Ref) under its most-derived registered
// Lua type, type being the fallback. Returns 0; -1 (nil pushed) for a null
// object or id pointer.
int toluafix_pushusertype_ktobject(lua_State* L, int refid, int* luaIdPtr, void* object,
                                   const char* type);

// Forgets a dying object's Lua side: 0 done, -1 bad id or broken maps, -2 not
// known here, -3 its userdata already collected.
int toluafix_remove_ktobject_by_refid(lua_State* L, int refid);

// Empties the userdata that holds ptr as a type (the value then holds no
// object, and its own fields are dropped) and forgets it, so ptr may be
// pushed afresh: 0 done, -1 the entry is no userdata, -3 no such value.
int toluafix_clear_userdata(lua_State* L, void* ptr, const char* type);

// Keeps the function at lo under a new handler id; 0 when it is none.
int toluafix_ref_function(lua_State* L, int lo, int def);
void toluafix_get_function_by_refid(lua_State* L, int refid);
void toluafix_remove_function_by_refid(lua_State* L, int refid);

// True when lo is within the stack and holds a function; otherwise fills
// err with "[not function]".
int toluafix_isfunction(lua_State* L, int lo, const char* type, int def, tolua_Error* err);

// The Lua type registered for the dynamic class of ret, else type; null for
// a null object.
const char* luaTypeNameOf(const std::type_info& dynamicType, const char* type);
template <class T>
const char* getLuaTypeName(T* ret, const char* type) {
  if (!ret) return nullptr;
  return luaTypeNameOf(typeid(*ret), type);
}
