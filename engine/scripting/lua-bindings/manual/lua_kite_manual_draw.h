// Hand-written entries of the sprite, layer and drawing class tables: the
// sprite factory, the point-table drawing functions of kt.DrawNode, the
// two-number setBlendFunc, kt.LayerMultiplex:create and
// kt.SpriteBatchNode:getDescendants.
#pragma once

struct lua_State;

// Adds the entries to the class tables register_all_kite made (a missing
// table is skipped); returns 0, and does nothing for a null state.
int register_all_kite_manual_draw(lua_State* L);
