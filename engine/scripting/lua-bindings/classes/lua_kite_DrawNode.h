// Class table of kt.DrawNode, the node of drawn shapes (base kt.Node).
#pragma once

struct lua_State;

namespace kite {
class LuaClass;
const LuaClass& luaClassDrawNode();
}  // namespace kite

int lua_register_kite_DrawNode(lua_State* L);
