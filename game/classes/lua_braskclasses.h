// The game's class module: every game class table in the global table.
#pragma once

struct lua_State;

// Enters the class tables in the module's fixed order; runs after the
// engine's modules (their base types must exist) and before the
// hand-written additions. Returns 1.
int register_all_braskclasses(lua_State* L);
