// Class table of kt.StudioLoader, the layout loader (not reference counted:
// the shared loader is not owned by scripts, one made by new is).
#pragma once

struct lua_State;

int lua_register_kite_studioloader_StudioLoader(lua_State* L);
