// Class table of kt.Ref, the root of the reference-counted classes.
#pragma once

struct lua_State;

namespace kite {
class LuaClass;
const LuaClass& luaClassRef();
}  // namespace kite

int lua_register_kite_Ref(lua_State* L);
