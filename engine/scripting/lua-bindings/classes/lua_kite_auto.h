// Registration of the generated class tables of module kt.
#pragma once

struct lua_State;

// Enters every class table into kt (a global), each base before its
// subclasses; returns 1.
int register_all_kite(lua_State* L);
