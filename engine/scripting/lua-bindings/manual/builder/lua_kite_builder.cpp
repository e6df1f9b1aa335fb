/*
 * Registers the builder's generated classes in table kt, then their hand-written additions.
 */
#include "scripting/lua-bindings/manual/builder/lua_kite_builder.h"

#include "scripting/lua-bindings/classes/lua_kite_builder_tables.h"
#include "scripting/lua-bindings/manual/builder/lua_kite_builder_manual.h"

namespace kite {
namespace {

// Registration order: the animation manager before the reader.
const LuaClassSlot kBuilderSlots[] = {
    {"kt.KTBAnimationManager", lua_register_kite_builder_KTBAnimationManager},
    {"kt.KTBReader", lua_register_kite_builder_KTBReader},
};

}  // namespace

LuaClassList luaBuilderClasses() { return luaClassList(kBuilderSlots); }

}  // namespace kite

int register_all_kite_builder(lua_State* L) {
  return kite::luaRegisterSlots(L, kite::KT_LUA_UNIT_BUILDER, kite::luaBuilderClasses());
}

// The entry's steps in their order.
int register_kitebuilder_module(lua_State* L) {
  // Generated classes come first, so the manual step finds kt.KTBReader and kt.KTBAnimationManager
  // already registered.
  static const lua_CFunction steps[] = {register_all_kite_builder, register_all_kite_builder_manual};
  return kite::luaRunModuleSteps(L, steps);
}
