// Class tables of the director, its console and view, timers and the scheduler.
#pragma once

struct lua_State;

namespace kite {
class LuaClass;
const LuaClass& luaClassScheduler();
}  // namespace kite

int lua_register_kite_Director(lua_State* L);
