// Class tables of the clipping nodes: kt.ClippingNode (stencil) and
// kt.ClippingRectangleNode (scissor), both based on kt.Node.
#pragma once

struct lua_State;

namespace kite {
class LuaClass;
const LuaClass& luaClassClippingNode();
const LuaClass& luaClassClippingRectangleNode();
}  // namespace kite

int lua_register_kite_ClippingNode(lua_State* L);
int lua_register_kite_ClippingRectangleNode(lua_State* L);
