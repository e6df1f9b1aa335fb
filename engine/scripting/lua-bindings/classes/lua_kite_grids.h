// Class tables of the grids, the grid node, the grid actions, the tween
// action and the action manager.
#pragma once

struct lua_State;

int lua_register_kite_grids(lua_State* L);
