// The builder classes in table kt (kt.KTBAnimationManager, kt.KTBReader):
// their unit, the ordered class list and the start-up entry.
#pragma once

#include "scripting/lua-bindings/manual/LuaBindingToolkit.h"

namespace kite {

// kt.KTBReader, "kt.KTBReader:KTBReader", lua_kite_builder_KTBReader_constructor.
inline constexpr LuaUnit KT_LUA_UNIT_BUILDER = {"kt", "kt.", "lua_kite_builder_", true};

// The builder's places in registration order.
LuaClassList luaBuilderClasses();

}  // namespace kite

// The builder classes (in kt); returns 1.
int register_all_kite_builder(lua_State* L);
// The start-up entry: with the global table in place, the builder classes,
// then their hand-written additions (those present); returns 1.
int register_kitebuilder_module(lua_State* L);
