// Class table of kt.SpriteBatchNode, sprites of one texture in one draw (base kt.Node).
#pragma once

struct lua_State;

namespace kite {
class LuaClass;
const LuaClass& luaClassSpriteBatchNode();
}  // namespace kite

int lua_register_kite_SpriteBatchNode(lua_State* L);
