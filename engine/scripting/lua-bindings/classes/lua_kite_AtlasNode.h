// Class table of kt.AtlasNode, quads of a grid of texture cells (base kt.Node).
#pragma once

struct lua_State;

namespace kite {
class LuaClass;
const LuaClass& luaClassAtlasNode();
}  // namespace kite

int lua_register_kite_AtlasNode(lua_State* L);
