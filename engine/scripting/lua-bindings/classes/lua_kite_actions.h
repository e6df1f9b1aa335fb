// Class tables of the action hierarchy: bases, composites, interval,
// instant, ease, camera and spline actions.
#pragma once

#include <vector>

struct lua_State;

namespace kite {
class LuaClass;
const LuaClass& luaClassActionInterval();
const LuaClass& luaClassActionInstant();
// Every action class table, in registration order: the one list of them.
const std::vector<const LuaClass*>& luaActionClasses();
}  // namespace kite

int lua_register_kite_actions(lua_State* L);
