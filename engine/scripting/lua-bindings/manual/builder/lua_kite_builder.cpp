#include "scripting/lua-bindings/manual/builder/lua_kite_builder.h"

namespace kite {
namespace {

// Both tables come with the builder's classes (#77).
const LuaClassSlot kBuilderSlots[] = {
    {"kt.KTBAnimationManager", nullptr},
    {"kt.KTBReader", nullptr},
};

}  // namespace

LuaClassList luaBuilderClasses() { return luaClassList(kBuilderSlots); }

}  // namespace kite

int register_all_kite_builder(lua_State* L) {
  return kite::luaRegisterSlots(L, kite::KT_LUA_UNIT_BUILDER, kite::luaBuilderClasses());
}

// The entry's steps in their order; register_all_kite_builder_manual (#77)
// keeps its place until it lands.
int register_kitebuilder_module(lua_State* L) {
  static const lua_CFunction steps[] = {register_all_kite_builder, nullptr};
  return kite::luaRunModuleSteps(L, steps);
}
