// Class tables of the older studio readers in kts: the UI file reader and
// the scene reader.
#pragma once

struct lua_State;

int lua_register_kite_studio_GUIReader(lua_State* L);
int lua_register_kite_studio_SceneReader(lua_State* L);
