// Class tables of the legacy UI actions in kts: the key frames
// (kts.ActionFrame and its move, scale, rotation, tint and fade kinds), the
// named action kts.ActionObject and the shared store kts.ActionManagerEx.
#pragma once

struct lua_State;

int lua_register_kite_studio_ActionFrame(lua_State* L);
int lua_register_kite_studio_ActionRotationFrame(lua_State* L);
int lua_register_kite_studio_ActionFadeFrame(lua_State* L);
int lua_register_kite_studio_ActionObject(lua_State* L);
int lua_register_kite_studio_ActionManagerEx(lua_State* L);
int lua_register_kite_studio_ActionTintFrame(lua_State* L);
int lua_register_kite_studio_ActionMoveFrame(lua_State* L);
int lua_register_kite_studio_ActionScaleFrame(lua_State* L);
