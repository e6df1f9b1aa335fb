// Class table of kt.LabelAtlas, the character-map label (base kt.AtlasNode).
#pragma once

struct lua_State;

namespace kite {
class LuaClass;
const LuaClass& luaClassLabelAtlas();
}  // namespace kite

int lua_register_kite_LabelAtlas(lua_State* L);
