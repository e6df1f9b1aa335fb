// "new" for reference-counted classes whose constructor is not public: an
// autoreleased object in the class's default state (no init has run). It is
// made as a final subclass that adds nothing, which reaches scripts under the
// class's own Lua type.
#pragma once

#include <new>
#include <typeinfo>

#include "scripting/lua-bindings/manual/LuaConversions.h"

namespace kite {

template <class C>
struct LuaFresh final : C {};

template <class C>
C* luaNewFresh() {
  auto* obj = new (std::nothrow) LuaFresh<C>();
  if (!obj) return nullptr;
  obj->autorelease();
  if (const char* type = luaval_registered_type<C>()) g_luaType[typeid(LuaFresh<C>).name()] = type;
  return obj;
}

}  // namespace kite
