// Class table of kt.SpriteFrameCache, sprite frames kept by name (base kt.Ref).
#pragma once

struct lua_State;

namespace kite {
class LuaClass;
const LuaClass& luaClassSpriteFrameCache();
}  // namespace kite

int lua_register_kite_SpriteFrameCache(lua_State* L);
