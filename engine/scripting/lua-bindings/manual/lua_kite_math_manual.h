// The global matrix and vector functions over Lua tables (a matrix is an
// array of 16 numbers, vectors and quaternions have x, y, z[, w] fields).
#pragma once

struct lua_State;

// Adds the ten global functions; returns 0. A null state does nothing.
int register_all_kite_math_manual(lua_State* L);
// Makes kt.utils with captureScreen and findChildren; returns 0.
int register_all_kite_module_manual(lua_State* L);
