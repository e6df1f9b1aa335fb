// Class tables of the camera, its background brushes and the lights.
#pragma once

struct lua_State;

int lua_register_kite_CameraBackgroundBrush(lua_State* L);
int lua_register_kite_CameraBackgroundDepthBrush(lua_State* L);
int lua_register_kite_CameraBackgroundColorBrush(lua_State* L);
int lua_register_kite_Camera(lua_State* L);
int lua_register_kite_CameraBackgroundSkyBoxBrush(lua_State* L);
// kt.BaseLight and the four light classes, in that order.
int lua_register_kite_lights(lua_State* L);
