// kts.CustomGUIReader: script-defined widget classes for the UI loaders.
#pragma once

struct lua_State;

// Registers kts.CustomGUIReader with its one entry, create; returns 1.
int lua_register_kite_studio_CustomGUIReader(lua_State* L);
