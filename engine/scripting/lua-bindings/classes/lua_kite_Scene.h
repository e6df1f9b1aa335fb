// Class table of kt.Scene, the root of a shown node tree (base kt.Node).
#pragma once

struct lua_State;

namespace kite {
class LuaClass;
const LuaClass& luaClassScene();
}  // namespace kite

int lua_register_kite_Scene(lua_State* L);
