// Class table of kt.Sprite, the textured node (base kt.Node).
#pragma once

struct lua_State;

namespace kite {
class LuaClass;
const LuaClass& luaClassSprite();
}  // namespace kite

int lua_register_kite_Sprite(lua_State* L);
