/*
 * Builds the root Lua class table for Ref, exposing manual retain, release and the reference count
 * to scripts, together with its registration entry point.
 */
#include "scripting/lua-bindings/classes/lua_kite_Ref.h"

#include "scripting/lua-bindings/manual/LuaBindingToolkit.h"

namespace kite {

const LuaClass& luaClassRef() {
  // Ref has no base and no constructor entry. Every other table that names &luaClassRef() as its
  // base causes this static to be built first.
  static const LuaClass table = LuaClassBuilder<Ref>("Ref")
                                    .member("release", &Ref::release)
                                    .member("retain", &Ref::retain)
                                    .member("getReferenceCount", &Ref::getReferenceCount)
                                    .build();
  return table;
}

}  // namespace kite

int lua_register_kite_Ref(lua_State* L) { return kite::luaRegisterClass(L, kite::luaClassRef()); }
