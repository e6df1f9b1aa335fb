// The experimental unit: class tables of the fast tile map and its layer,
// ktexp.TMXTiledMap and ktexp.TMXLayer (base kt.Node), in module table
// ktexp, which this registration makes at start-up and later units reuse.
#pragma once

struct lua_State;

int lua_register_kite_experimental_TMXTiledMap(lua_State* L);
int lua_register_kite_experimental_TMXLayer(lua_State* L);
// Both tables, the map first; returns 1.
int register_all_kite_experimental(lua_State* L);
