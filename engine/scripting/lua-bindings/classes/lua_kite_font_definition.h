// The system-font description travels as its table, one conversion for every
// class table that takes or gives one.
#pragma once

#include "platform/FontDefinition.h"
#include "scripting/lua-bindings/manual/LuaBindingToolkit.h"

namespace kite {

template <>
struct LuaArg<FontDefinition> : LuaArgBoxed<FontDefinition, luaval_to_fontdefinition> {};
template <>
struct LuaResult<FontDefinition> : LuaResultVia<FontDefinition, fontdefinition_to_luaval> {};

}  // namespace kite
