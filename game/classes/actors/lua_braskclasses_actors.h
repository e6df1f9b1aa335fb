// Lua class tables of the Spine actors, entered into the current module (the global one).
#pragma once

struct lua_State;

int lua_register_braskclasses_SpineEffect(lua_State* L);
int lua_register_braskclasses_SpineActor(lua_State* L);
int lua_register_braskclasses_SpineAnimation(lua_State* L);
