// The ktui module's class tables, entered in their fixed order.
#pragma once

struct lua_State;

// Fills table ktui (made, or reused when it exists); returns 1.
int register_all_kite_ui(lua_State* L);
