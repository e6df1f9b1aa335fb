// Class tables of the older labels kt.LabelTTF and kt.LabelBMFont (base
// kt.Node), registered by the deprecated bindings only. Their members are
// quiet: arguments that do not convert make them return nothing, and they
// return nothing themselves; setBlendFunc alone raises.
#pragma once

struct lua_State;

namespace kite {
class LuaClass;
const LuaClass& luaClassLabelTTF();
const LuaClass& luaClassLabelBMFont();
}  // namespace kite

int lua_register_kite_LabelTTF(lua_State* L);
int lua_register_kite_LabelBMFont(lua_State* L);
