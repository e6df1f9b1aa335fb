// The extension unit's class tables, entered into kt in their fixed order.
#pragma once

struct lua_State;

// Fills table kt (reused when it exists); returns 1.
int register_all_kite_extension(lua_State* L);
