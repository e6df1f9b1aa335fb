#include "scripting/lua-bindings/classes/lua_kite_FontAtlas.h"

#include "scripting/lua-bindings/classes/lua_kite_Ref.h"
#include "scripting/lua-bindings/manual/LuaBindingToolkit.h"
#include "text/FontAtlas.h"

namespace kite {

// No entries of its own and no "new": atlases come from the font cache.
const LuaClass& luaClassFontAtlas() {
  static const LuaClass table = LuaClassBuilder<FontAtlas>("FontAtlas", &luaClassRef()).build();
  return table;
}

}  // namespace kite

int lua_register_kite_FontAtlas(lua_State* L) { return kite::luaRegisterClass(L, kite::luaClassFontAtlas()); }
