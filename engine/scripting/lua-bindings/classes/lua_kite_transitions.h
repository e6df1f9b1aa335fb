// Class tables of the scene transitions and of their ease interface.
#pragma once

struct lua_State;

int lua_register_kite_transitions(lua_State* L);
