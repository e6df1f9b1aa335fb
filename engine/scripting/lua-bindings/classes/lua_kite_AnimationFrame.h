// Class table of kt.AnimationFrame, one frame of a flip-book animation (base kt.Ref).
#pragma once

struct lua_State;

namespace kite {
class LuaClass;
const LuaClass& luaClassAnimationFrame();
}  // namespace kite

int lua_register_kite_AnimationFrame(lua_State* L);
