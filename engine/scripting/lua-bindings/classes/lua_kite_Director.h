// Class tables of the director, its console and view, timers and the scheduler.
#pragma once

struct lua_State;

namespace kite {
class LuaClass;
const LuaClass& luaClassScheduler();
const LuaClass& luaClassGLView();
}  // namespace kite

int lua_register_kite_Director(lua_State* L);
