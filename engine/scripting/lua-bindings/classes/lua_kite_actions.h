// Class tables of the action hierarchy: bases, composites, interval,
// instant, ease, camera and spline actions.
#pragma once

struct lua_State;

namespace kite {
class LuaClass;
const LuaClass& luaClassActionInterval();
const LuaClass& luaClassActionInstant();
}  // namespace kite

int lua_register_kite_actions(lua_State* L);
