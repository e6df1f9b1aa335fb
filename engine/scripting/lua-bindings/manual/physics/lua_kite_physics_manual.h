#pragma once

struct lua_State;

// What the physics class tables cannot hold: point lists, the world's
// queries and scene, a body's joints, the contact listener's script
// handlers, the debug-draw numbers and the global PHYSICS_INFINITY. Runs
// right after register_all_kite_physics.
int register_all_kite_physics_manual(lua_State* L);
