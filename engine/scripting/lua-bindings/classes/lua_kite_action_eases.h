// Class tables of the ease, camera and spline actions (registered with the
// other actions by lua_register_kite_actions).
#pragma once

namespace kite {
class LuaClass;
// The table of the class named ("EaseIn", "OrbitCamera"), null for another name.
const LuaClass* luaActionEaseClass(const char* name);
}  // namespace kite
