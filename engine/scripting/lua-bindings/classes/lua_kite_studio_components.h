// Class tables of the studio scene components in kts: audio, attribute,
// controller, render and the editor's extension data.
#pragma once

struct lua_State;

int lua_register_kite_studio_ComAudio(lua_State* L);
int lua_register_kite_studio_ComController(lua_State* L);
int lua_register_kite_studio_ComRender(lua_State* L);
int lua_register_kite_studio_ComExtensionData(lua_State* L);
int lua_register_kite_studio_ComAttribute(lua_State* L);
