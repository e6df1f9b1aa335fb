// Class table of kt.Texture2D, a GL texture (base kt.Ref).
#pragma once

struct lua_State;

namespace kite {
class LuaClass;
const LuaClass& luaClassTexture2D();
}  // namespace kite

int lua_register_kite_Texture2D(lua_State* L);
