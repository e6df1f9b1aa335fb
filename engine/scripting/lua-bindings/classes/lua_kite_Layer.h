// Class tables of the layers: kt.Layer (base kt.Node), kt.LayerMultiplex and
// kt.LayerColor (base kt.Layer), kt.LayerGradient (base kt.LayerColor).
#pragma once

struct lua_State;

namespace kite {
class LuaClass;
const LuaClass& luaClassLayer();
const LuaClass& luaClassLayerMultiplex();
const LuaClass& luaClassLayerColor();
const LuaClass& luaClassLayerGradient();
}  // namespace kite

int lua_register_kite_Layer(lua_State* L);
int lua_register_kite_LayerMultiplex(lua_State* L);
int lua_register_kite_LayerColor(lua_State* L);
int lua_register_kite_LayerGradient(lua_State* L);
