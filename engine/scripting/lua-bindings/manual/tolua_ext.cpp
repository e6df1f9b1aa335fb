#include "scripting/lua-bindings/manual/tolua_ext.h"

#include "foundation/Log.h"
#include "scripting/lua-bindings/manual/EmbeddedLua.h"

extern "C" {
#include "lauxlib.h"
}

namespace kite {
extern const EmbeddedLuaModule kLuaClassIndexScript[];
}

extern "C" {

// The packaged library's own versions, reachable through the link wrap.
void __real_tolua_cclass(lua_State* L, const char* lname, const char* name, const char* base,
                         lua_CFunction col);
void __real_tolua_beginmodule(lua_State* L, const char* name);
int __real_tolua_isusertable(lua_State* L, int lo, const char* type, int def, tolua_Error* err);

namespace {

// Registry keys: the method caches (class metatable -> its cache), whether
// any cache holds something, the objects with a peer table (weak keys), the
// maker of the Lua-side __index, and whether the peer setters are watched.
constexpr const char* kCaches = "kite_method_caches";
constexpr const char* kCachesFilled = "kite_method_caches_filled";
constexpr const char* kPeered = "kite_peered";
constexpr const char* kIndexMaker = "kite_class_index";
constexpr const char* kPeersWatched = "kite_peers_watched";


// The lookup of the packaged library, for a class table too: a class table
// finds its entries up its metatable chain (the type, then its bases); other
// lookups, and misses, go to the packaged handler (upvalue 1).
int fullIndex(lua_State* L) {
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

// Whether the userdata at index has a peer table.
bool hasPeer(lua_State* L, int index) {
  lua_getfenv(L, index);
  const bool peer = lua_istable(L, -1) && !lua_rawequal(L, -1, TOLUA_NOPEER);
  lua_pop(L, 1);
  return peer;
}

// Pushes what (self, key) finds on the metatable chain from self's
// metatable when that lookup can be kept: a string key that is not a
// number, self a table or a userdata without a peer, self's metatable the
// one of the cache (upvalue 3), and the value a plain entry met before any
// accessor of that name. Pushes nothing otherwise.
bool cachedValue(lua_State* L) {
  if (lua_type(L, 2) != LUA_TSTRING || lua_isnumber(L, 2)) return false;
  if (lua_isuserdata(L, 1) && hasPeer(L, 1)) return false;
  if (!lua_istable(L, 1) && !lua_isuserdata(L, 1)) return false;
  if (!lua_getmetatable(L, 1)) return false;
  if (!lua_rawequal(L, -1, lua_upvalueindex(3))) {
    lua_pop(L, 1);
    return false;
  }
  for (;;) {  // mt
    lua_pushvalue(L, 2);
    lua_rawget(L, -2);  // mt value
    if (!lua_isnil(L, -1)) {
      lua_remove(L, -2);
      return true;
    }
    lua_pop(L, 1);
    lua_pushliteral(L, ".get");
    lua_rawget(L, -2);  // mt get
    bool accessor = false;
    if (lua_istable(L, -1)) {
      lua_pushvalue(L, 2);
      lua_rawget(L, -2);
      accessor = !lua_isnil(L, -1);
      lua_pop(L, 1);
    }
    lua_pop(L, 1);
    if (accessor || !lua_getmetatable(L, -1)) {
      lua_pop(L, 1);
      return false;
    }
    lua_remove(L, -2);
  }
}

// The native side of the Lua __index (upvalues: the packaged handler, the
// cache, the class metatable): a lookup that can be kept fills the cache.
int cachingIndex(lua_State* L) {
  lua_settop(L, 2);
  if (cachedValue(L)) {
    lua_pushvalue(L, 2);
    lua_pushvalue(L, -2);
    lua_rawset(L, lua_upvalueindex(2));
    lua_pushstring(L, kCachesFilled);
    lua_pushboolean(L, 1);
    lua_rawset(L, LUA_REGISTRYINDEX);
    return 1;
  }
  return fullIndex(L);
}

// Records whether the userdata at index has a peer table.
void notePeer(lua_State* L, int index) {
  if (index < 0 && index > LUA_REGISTRYINDEX) index = lua_gettop(L) + index + 1;
  if (!lua_isuserdata(L, index) || lua_islightuserdata(L, index)) return;
  tolua_push_registry_table(L, kPeered, 1);
  lua_pushvalue(L, index);
  if (hasPeer(L, index)) lua_pushboolean(L, 1);
  else lua_pushnil(L);
  lua_rawset(L, -3);
  lua_pop(L, 1);
}

// Calls upvalue 1 with the arguments, then records whether argument 1 (an
// object) has a peer table; returns the number of results.
int callNotingPeer(lua_State* L, int results) {
  const int n = lua_gettop(L);
  lua_pushvalue(L, 1);  // nil when there is none
  lua_insert(L, 1);     // a1 a1 ... an
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 2);  // a1 f a1 ... an
  lua_call(L, n, results);
  notePeer(L, 1);
  return lua_gettop(L) - 1;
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
      tolua_flush_method_caches(L);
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
      tolua_flush_method_caches(L);
      return 0;
    }
  }
  // An object's assignment may give it a peer table.
  callNotingPeer(L, 0);
  return 0;
}

// Pushes the Lua-side __index of the class metatable at mt over the packaged
// handler on top; its cache is entered in the registry.
void pushClassIndex(lua_State* L, int mt) {
  const int handler = lua_gettop(L);
  lua_pushstring(L, kIndexMaker);
  lua_rawget(L, LUA_REGISTRYINDEX);
  if (!lua_isfunction(L, -1)) {
    lua_pop(L, 1);
    const kite::EmbeddedLuaModule& m = kite::kLuaClassIndexScript[0];
    if (luaL_loadbuffer(L, m.source, m.length, "=class_index") != 0) {
      kite::log("class lookups stay uncached: %s", lua_tostring(L, -1));
      lua_pop(L, 1);
      lua_pushvalue(L, handler);
      lua_pushcclosure(L, fullIndex, 1);
      return;
    }
    lua_call(L, 0, 1);
    lua_pushstring(L, kIndexMaker);
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
  }
  lua_newtable(L);  // maker methods
  tolua_push_registry_table(L, kCaches, 0);
  lua_pushvalue(L, mt);
  lua_pushvalue(L, -3);
  lua_rawset(L, -3);
  lua_pop(L, 1);
  tolua_push_registry_table(L, kPeered, 1);  // maker methods peered
  lua_pushvalue(L, handler);
  lua_pushvalue(L, -3);
  lua_pushvalue(L, mt);
  lua_pushcclosure(L, cachingIndex, 3);  // maker methods peered lookup
  lua_call(L, 3, 1);
}

// Whether the handler on top is the packaged one (ours are closures).
bool isPackaged(lua_State* L) {
  if (!lua_iscfunction(L, -1)) return false;
  if (!lua_getupvalue(L, -1, 1)) return true;
  lua_pop(L, 1);
  return false;
}

// Puts classTableNewIndex in front of the packaged __newindex, once.
void wrapNewIndex(lua_State* L) {
  lua_pushliteral(L, "__newindex");
  lua_rawget(L, -2);
  if (isPackaged(L)) {
    lua_pushliteral(L, "__newindex");
    lua_pushvalue(L, -2);
    lua_pushcclosure(L, classTableNewIndex, 1);
    lua_rawset(L, -4);
  }
  lua_pop(L, 1);
}

// Puts the class-table handlers in front of the type's own lookups, once:
// the packaged __index (a C function) becomes the Lua-side one.
void wrapClassIndex(lua_State* L, const char* name) {
  luaL_getmetatable(L, name);
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    return;
  }
  const int mt = lua_gettop(L);
  lua_pushliteral(L, "__index");
  lua_rawget(L, mt);
  if (isPackaged(L)) {
    pushClassIndex(L, mt);
    lua_pushliteral(L, "__index");
    lua_insert(L, -2);
    lua_rawset(L, mt);
  }
  lua_pop(L, 1);
  wrapNewIndex(L);
  lua_pop(L, 1);
}

// tolua.setpeer (upvalue 1), recording the change.
int watchedPeerSetter(lua_State* L) { return callNotingPeer(L, LUA_MULTRET); }

}  // namespace

void tolua_push_registry_table(lua_State* L, const char* key, int weak) {
  lua_pushstring(L, key);
  lua_rawget(L, LUA_REGISTRYINDEX);
  if (lua_istable(L, -1)) return;
  lua_pop(L, 1);
  lua_newtable(L);
  if (weak) {
    lua_newtable(L);
    lua_pushliteral(L, "__mode");
    lua_pushliteral(L, "k");
    lua_rawset(L, -3);
    lua_setmetatable(L, -2);
  }
  lua_pushstring(L, key);
  lua_pushvalue(L, -2);
  lua_rawset(L, LUA_REGISTRYINDEX);
}

void tolua_flush_method_caches(lua_State* L) {
  lua_pushstring(L, kCachesFilled);
  lua_rawget(L, LUA_REGISTRYINDEX);
  const bool filled = lua_toboolean(L, -1);
  lua_pop(L, 1);
  if (!filled) return;
  lua_pushstring(L, kCachesFilled);
  lua_pushnil(L);
  lua_rawset(L, LUA_REGISTRYINDEX);
  tolua_push_registry_table(L, kCaches, 0);
  lua_pushnil(L);
  while (lua_next(L, -2)) {  // caches mt methods
    lua_pushnil(L);
    while (lua_next(L, -2)) {  // caches mt methods key value
      lua_pop(L, 1);
      lua_pushvalue(L, -1);
      lua_pushnil(L);
      lua_rawset(L, -4);
    }
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
}

void tolua_note_peer(lua_State* L, int index) { notePeer(L, index); }

void tolua_watch_peers(lua_State* L) {
  lua_pushstring(L, kPeersWatched);
  lua_rawget(L, LUA_REGISTRYINDEX);
  const bool watched = lua_toboolean(L, -1);
  lua_pop(L, 1);
  if (watched) return;
  lua_getglobal(L, "tolua");
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    return;
  }
  lua_pushliteral(L, "setpeer");
  lua_rawget(L, -2);
  if (lua_isfunction(L, -1)) {
    lua_pushcclosure(L, watchedPeerSetter, 1);
    lua_pushliteral(L, "setpeer");
    lua_insert(L, -2);
    lua_rawset(L, -3);
  } else {
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
  lua_pushstring(L, kPeersWatched);
  lua_pushboolean(L, 1);
  lua_rawset(L, LUA_REGISTRYINDEX);
}

// Module on top. The packaged version stores the type's metatable itself
// under lname; replace it by a class table whose metatable it is.
void __wrap_tolua_cclass(lua_State* L, const char* lname, const char* name, const char* base,
                         lua_CFunction col) {
  __real_tolua_cclass(L, lname, name, base ? base : "", col);
  tolua_watch_peers(L);
  wrapClassIndex(L, name);
  lua_pushstring(L, lname);
  lua_newtable(L);
  lua_pushliteral(L, ".isclass");
  lua_pushboolean(L, 1);
  lua_rawset(L, -3);
  luaL_getmetatable(L, name);
  lua_setmetatable(L, -2);
  lua_rawset(L, -3);
  tolua_flush_method_caches(L);
}

// A class table is entered through its metatable (whose entries may change
// from here on); anything else as before.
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
        tolua_flush_method_caches(L);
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
// The value root is also kept under this address: a key found without
// hashing a string, for the look-up every hand-written call makes.
char s_valueRootKey;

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
    lua_pushlightuserdata(L, &s_valueRootKey);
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

void tolua_push_root_value(lua_State* L, void* ptr) {
  lua_pushlightuserdata(L, &s_valueRootKey);
  lua_rawget(L, LUA_REGISTRYINDEX);
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    lua_pushnil(L);
    return;
  }
  lua_pushlightuserdata(L, ptr);
  lua_rawget(L, -2);
  lua_remove(L, -2);
}

int tolua_is_root_value(lua_State* L, int index, void* ptr) {
  lua_pushlightuserdata(L, &s_valueRootKey);
  lua_rawget(L, LUA_REGISTRYINDEX);
  if (lua_type(L, -1) != LUA_TTABLE) {
    lua_pop(L, 1);
    return 0;
  }
  lua_pushlightuserdata(L, ptr);
  lua_rawget(L, -2);
  const int rooted = lua_rawequal(L, -1, index);
  lua_pop(L, 2);
  return rooted;
}

void tolua_remove_value_from_root(lua_State* L, void* ptr) {
  pushValueRoot(L);
  lua_pushlightuserdata(L, ptr);
  lua_pushnil(L);
  lua_rawset(L, -3);
  lua_pop(L, 1);
}

}  // extern "C"
