// The channel's Lua module: the table "tovarn" with QPUser, GameProxy and the
// three callback classes.
#pragma once

struct lua_State;

int lua_register_GameProxy_QPUser(lua_State* L);
int lua_register_GameProxy_GameProxy(lua_State* L);
int lua_register_GameProxy_ExitCallBack(lua_State* L);
int lua_register_GameProxy_PayCallBack(lua_State* L);
int lua_register_GameProxy_QPUserListener(lua_State* L);

// The five classes in order; runs last of the start-up's modules. Returns 1.
int register_all_GameProxy(lua_State* L);
