// Class tables of touches, events, event listeners and the event dispatcher.
#pragma once

struct lua_State;

namespace kite {
class LuaClass;
const LuaClass& luaClassEvent();
const LuaClass& luaClassEventListener();
}  // namespace kite

int lua_register_kite_events(lua_State* L);
