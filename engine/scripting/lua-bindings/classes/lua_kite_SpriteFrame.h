// Class table of kt.SpriteFrame, a texture rectangle a sprite shows (base kt.Ref).
#pragma once

struct lua_State;

namespace kite {
class LuaClass;
const LuaClass& luaClassSpriteFrame();
}  // namespace kite

int lua_register_kite_SpriteFrame(lua_State* L);
