// Class table of kt.Label, the text node (base kt.Node); createWithTTF is
// added by the hand-written label entries.
#pragma once

struct lua_State;

namespace kite {
class LuaClass;
const LuaClass& luaClassLabel();
}  // namespace kite

int lua_register_kite_Label(lua_State* L);
