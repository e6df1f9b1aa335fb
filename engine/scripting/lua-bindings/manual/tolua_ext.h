// What the bindings need of tolua++ beyond the packaged library.
//
// Class tables: the engine's bindings rely on tolua++'s class registration in
// its changed form. `tolua_cclass` puts into the module a fresh class table
// holding ".isclass" = true whose metatable is the type's registry metatable,
// and `tolua_beginmodule` on such a table enters that metatable, so functions
// registered next land where objects of the type find them; the class table
// passes `tolua_isusertable` for its type. The link step
// routes every call of the two functions from our code through the versions
// in tolua_ext.cpp (--wrap; three calls), so bindings keep writing plain tolua++ calls.
//
// Value root: the registry table "tolua_value_root" keeps the userdata of an
// engine object alive, keyed by the object's address, while the object lives.
#pragma once

#include "tolua++.h"

extern "C" {
// Pushes the userdata for value under type (the same one on later pushes)
// and holds it in the value root. Null value or unregistered type: nil.
void tolua_pushusertype_and_addtoroot(lua_State* L, void* value, const char* type);
// Lets go of the value root's hold on the userdata of ptr.
void tolua_remove_value_from_root(lua_State* L, void* ptr);
// Pushes the userdata the value root holds for ptr, or nil.
void tolua_push_root_value(lua_State* L, void* ptr);
// Whether the value root holds the userdata at index (absolute) for ptr.
int tolua_is_root_value(lua_State* L, int index, void* ptr);

// Class lookups: a class metatable's __index is a Lua function (class_index.lua)
// over a cache of what objects without a peer table found on the class
// chain. Code that changes a class metatable other than through a class
// table (tolua_beginmodule on it, or assigning to it) empties the caches.
void tolua_flush_method_caches(lua_State* L);
// Records whether the userdata at index has a peer table; every change of
// an object's peer goes through here (tolua.setpeer, assignments, clearing).
void tolua_note_peer(lua_State* L, int index);
// Makes tolua.setpeer record its changes (once per state).
void tolua_watch_peers(lua_State* L);
// Pushes registry[key], made an empty table (weak keys when weak) on first use.
void tolua_push_registry_table(lua_State* L, const char* key, int weak);
}

// Registry key of the value root.
#define TOLUA_VALUE_ROOT "tolua_value_root"
