/*
 * Builds the kt.LabelAtlas class table on top of AtlasNode's table and registers it through
 * lua_register_kite_LabelAtlas. Unlike the layers, this class is given "new" by constructor<>()
 * directly rather than through luaNewFresh.
 */
#include "scripting/lua-bindings/classes/lua_kite_LabelAtlas.h"

#include "nodes/LabelAtlas.h"
#include "renderer/Texture2D.h"
#include "scripting/lua-bindings/classes/lua_kite_AtlasNode.h"
#include "scripting/lua-bindings/manual/LuaBindingToolkit.h"

namespace kite {

// The factory's Lua name is "_create"; kt.LabelAtlas:create is AtlasNode's.
const LuaClass& luaClassLabelAtlas() {
  using B = LuaClassBuilder<LabelAtlas>;
  using L = LabelAtlas;
  using Str = const std::string&;
  // initWithString and _create each offer three forms. The two five-argument initWithString forms
  // differ only in their second argument, a string or a Texture2D object, and _create also accepts
  // no arguments at all.
  static const LuaClass table =
      B("LabelAtlas", &luaClassAtlasNode())
          .constructor<>()
          .member("setString", &L::setString)
          .memberOverloads("initWithString", B::of<bool(Str, Str)>(&L::initWithString),
                           B::of<bool(Str, Str, int, int, int)>(&L::initWithString),
                           B::of<bool(Str, Texture2D*, int, int, int)>(&L::initWithString))
          .member("getString", &L::getString)
          .staticOverloads("_create", B::of<L*()>(&L::create), B::of<L*(Str, Str, int, int, int)>(&L::create),
                           B::of<L*(Str, Str)>(&L::create))
          .message("create")
          .function("create")
          .build();
  return table;
}

}  // namespace kite

int lua_register_kite_LabelAtlas(lua_State* L) { return kite::luaRegisterClass(L, kite::luaClassLabelAtlas()); }
