// The experimental tile layer's hand-written entry: ktexp.TMXLayer:getTileGIDAt
// (the GID and the tile's flip flags), set after register_all_kite_experimental.
#pragma once

struct lua_State;

// Returns 0 (nothing for a null state).
int register_all_kite_experimental_manual(lua_State* L);
