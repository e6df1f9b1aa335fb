// Class tables of the image, the protected node and the node component.
#pragma once

struct lua_State;

int lua_register_kite_Image(lua_State* L);
int lua_register_kite_ProtectedNode(lua_State* L);
int lua_register_kite_Component(lua_State* L);
