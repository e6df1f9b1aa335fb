// Class tables of the application, the texture cache, the platform GL view
// and the device.
#pragma once

struct lua_State;

int lua_register_kite_Application(lua_State* L);
int lua_register_kite_TextureCache(lua_State* L);
int lua_register_kite_GLViewImpl(lua_State* L);
int lua_register_kite_Device(lua_State* L);
