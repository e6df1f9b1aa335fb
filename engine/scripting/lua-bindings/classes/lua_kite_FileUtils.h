// Class tables of the user defaults and the file utilities (no base tables).
#pragma once

struct lua_State;

int lua_register_kite_FileUtils(lua_State* L);
