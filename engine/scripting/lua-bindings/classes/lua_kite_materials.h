// Class tables of the material system: render states, materials,
// techniques and passes.
#pragma once

struct lua_State;

int lua_register_kite_RenderState(lua_State* L);
int lua_register_kite_Material(lua_State* L);
int lua_register_kite_Technique(lua_State* L);
int lua_register_kite_Pass(lua_State* L);
