// Class table of kt.Node, the scene-graph node (base kt.Ref).
#pragma once

struct lua_State;

namespace kite {
class LuaClass;
const LuaClass& luaClassNode();
}  // namespace kite

int lua_register_kite_Node(lua_State* L);
