// Class table of kt.Animation, a flip-book of animation frames (base kt.Ref).
#pragma once

struct lua_State;

namespace kite {
class LuaClass;
const LuaClass& luaClassAnimation();
}  // namespace kite

int lua_register_kite_Animation(lua_State* L);
