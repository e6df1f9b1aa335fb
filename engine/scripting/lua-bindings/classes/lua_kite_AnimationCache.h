// Class table of kt.AnimationCache, animations kept by name (base kt.Ref).
#pragma once

struct lua_State;

namespace kite {
class LuaClass;
const LuaClass& luaClassAnimationCache();
}  // namespace kite

int lua_register_kite_AnimationCache(lua_State* L);
