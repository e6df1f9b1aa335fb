// Class table of kt.FontAtlas (base kt.Ref), the glyph atlas a label draws
// from: scripts only hold and compare it.
#pragma once

struct lua_State;

namespace kite {
class LuaClass;
const LuaClass& luaClassFontAtlas();
}  // namespace kite

int lua_register_kite_FontAtlas(lua_State* L);
