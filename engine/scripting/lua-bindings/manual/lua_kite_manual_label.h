// Hand-written entries of the label and atlas-node class tables:
// kt.Label:createWithTTF (text, font file and size, or a TrueType
// configuration) and kt.AtlasNode's two-number setBlendFunc. Part of
// register_all_kite_manual.
#pragma once

struct lua_State;

// Adds the entries to the class tables register_all_kite made (a missing
// table is skipped); returns 0, and does nothing for a null state.
int register_all_kite_manual_label(lua_State* L);
