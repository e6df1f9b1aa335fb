// Lua table sp: the skeleton node classes sp.SkeletonRenderer and
// sp.SkeletonAnimation, and their hand-written entries.
#pragma once

struct lua_State;

namespace kite {
class LuaClass;
const LuaClass& luaClassSkeletonRenderer();
const LuaClass& luaClassSkeletonAnimation();
}  // namespace kite

int lua_register_kite_spine_SkeletonRenderer(lua_State* L);
int lua_register_kite_spine_SkeletonAnimation(lua_State* L);

// The two class tables in sp (made in the table on top of the stack); returns 1.
int register_all_kite_spine(lua_State* L);
// create, the Spine event handlers, the two-number setBlendFunc and the
// name-taking track functions of sp.SkeletonAnimation; returns 0.
int register_all_kite_spine_manual(lua_State* L);
// The start-up entry: both of the above when the global table exists; returns 1.
int register_spine_module(lua_State* L);
