#include "scripting/lua-bindings/manual/LuaBindingToolkit.h"

#include "foundation/Log.h"

extern "C" {
#include "lauxlib.h"
}

namespace kite {

namespace {

// How a call ended; errors are raised by the caller once every converted
// value is gone.
enum class Outcome { Done, WrongCount, InvalidArguments, InvalidSelf };

const char* wrongCountFormat(const LuaEntry& e) {
  if (e.kind != LuaEntryKind::Static) return "%s has wrong number of arguments: %d, was expecting %d \n";
  if (!e.overloaded) return "%s has wrong number of arguments: %d, was expecting %d\n ";
  return "%s has wrong number of arguments: %d, was expecting %d";
}

// The receiver's object, or null when index 1 holds no live object of the
// entry's class (or a class derived from it).
void* receiver(lua_State* L, const LuaEntry& e) {
  if (lua_type(L, 1) == LUA_TUSERDATA) {
    bool same = false;
    if (lua_getmetatable(L, 1)) {
      same = lua_rawequal(L, -1, lua_upvalueindex(2)) != 0;
      lua_pop(L, 1);
    }
    if (same) return *static_cast<void**>(lua_touserdata(L, 1));
  }
  if (lua_isnoneornil(L, 1) || !luaval_is_usertype(L, 1, e.receiverType.c_str(), 0)) return nullptr;
  return *static_cast<void**>(lua_touserdata(L, 1));
}

Outcome dispatch(lua_State* L, const LuaEntry& e, int* argc) {
  void* self = nullptr;
  if (e.kind == LuaEntryKind::Member) {
    self = receiver(L, e);
    if (!self) return Outcome::InvalidSelf;
  }
  *argc = lua_gettop(L) - 1;
  const char* message = e.messageName.c_str();
  if (!e.overloaded) {
    const LuaForm& form = *e.forms.front();
    if (*argc < form.minArgs || *argc > form.maxArgs) return Outcome::WrongCount;
    return form.invoke(L, *argc, self, message, true) ? Outcome::Done : Outcome::InvalidArguments;
  }
  for (const auto& form : e.forms) {
    if (*argc < form->minArgs || *argc > form->maxArgs) continue;
    if (form->invoke(L, *argc, self, message, false)) return Outcome::Done;
  }
  return Outcome::WrongCount;
}

int call(lua_State* L) {
  const auto& e = *static_cast<const LuaEntry*>(lua_touserdata(L, lua_upvalueindex(1)));
  int argc = 0;
  switch (dispatch(L, e, &argc)) {
    case Outcome::Done: return e.results;
    case Outcome::WrongCount: return luaL_error(L, wrongCountFormat(e), e.messageName.c_str(), argc, e.expected);
    case Outcome::InvalidArguments:
      return luaL_error(L, "invalid arguments in function '%s'", e.functionName.c_str());
    case Outcome::InvalidSelf: return luaL_error(L, "invalid 'self' in function '%s'", e.functionName.c_str());
  }
  return 0;
}

bool registered(lua_State* L, const std::string& luaType) {
  luaL_getmetatable(L, luaType.c_str());
  const bool known = lua_istable(L, -1);
  lua_pop(L, 1);
  return known;
}

}  // namespace

int luaStackGuardCheck(lua_State* L, int before, int results, const char* name) {
  const int top = lua_gettop(L);
  if (results < 0 || results > 1 || top < results || top > before + results) {
    log("%s left %d values for %d results (given %d)", name, top, results, before);
    return luaL_error(L, "%s left %d values for %d results (given %d)", name, top, results, before);
  }
  return results;
}

int luaBindingCall(lua_State* L) {
#if KT_LUA_STACK_GUARD
  const int before = lua_gettop(L);
  const int results = call(L);
  const auto* e = static_cast<const LuaEntry*>(lua_touserdata(L, lua_upvalueindex(1)));
  return luaStackGuardCheck(L, before, results, e->functionName.c_str());
#else
  return call(L);
#endif
}

void luaBeginModuleKt(lua_State* L) {
  tolua_open(L);
  tolua_module(L, nullptr, 0);
  tolua_beginmodule(L, nullptr);
  tolua_module(L, "kt", 0);
  tolua_beginmodule(L, "kt");
}

void luaEndModuleKt(lua_State* L) {
  tolua_endmodule(L);
  tolua_endmodule(L);
}

int luaRegisterClass(lua_State* L, const LuaClass& c) {
  if (c.base && !registered(L, c.base->luaType)) luaRegisterClass(L, *c.base);
  tolua_usertype(L, c.luaType.c_str());
  tolua_cclass(L, c.name.c_str(), c.luaType.c_str(), c.base ? c.base->luaType.c_str() : "", c.collector);
  tolua_beginmodule(L, c.name.c_str());
  for (const auto& e : c.entries) {
    lua_pushstring(L, e->luaName.c_str());
    lua_pushlightuserdata(L, e.get());
    luaL_getmetatable(L, c.luaType.c_str());
    lua_pushcclosure(L, luaBindingCall, 2);
    lua_rawset(L, -3);
  }
  tolua_endmodule(L);
  g_luaType[c.typeName] = c.luaType;
  g_typeCast[c.name] = c.luaType;
  return 1;
}

}  // namespace kite
