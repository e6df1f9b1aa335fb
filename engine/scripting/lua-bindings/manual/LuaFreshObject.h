// "new" for reference-counted classes whose constructor is not public: an
// autoreleased object in the class's default state (no init has run). It is
// made as a final subclass that adds nothing, which reaches scripts under the
// class's own Lua type.
#pragma once

#include <new>
#include <typeinfo>

#include "scripting/lua-bindings/manual/LuaConversions.h"

namespace kite {

// Fresh objects of class reach scripts under its Lua type.
void luaRegisterFreshType(const std::type_info& fresh, const std::type_info& cls);

template <class C>
struct LuaFresh final : C {};

template <class C>
C* luaNewFresh() {
  auto* obj = new (std::nothrow) LuaFresh<C>();
  if (!obj) return nullptr;
  obj->autorelease();
  luaRegisterFreshType(typeid(LuaFresh<C>), typeid(C));
  return obj;
}

}  // namespace kite
