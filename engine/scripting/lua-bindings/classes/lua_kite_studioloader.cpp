/*
 * Builds the Lua class table for StudioLoader once, in a function-local static, and registers it
 * through lua_register_kite_studioloader_StudioLoader. The table binds the loader's members plus
 * the statics getInstance and destroyInstance.
 */
#include "scripting/lua-bindings/classes/lua_kite_studioloader.h"

#include "editor-support/studio/StudioLoader.h"
#include "scripting/lua-bindings/manual/LuaBindingToolkit.h"
#include "scripting/lua-bindings/manual/studio/lua_kite_studio.h"
#include "ui/Widget.h"

namespace kite {
namespace {

const LuaClass& luaClassStudioLoader() {
  using C = StudioLoader;
  using B = LuaClassBuilder<C>;
  using Str = const std::string&;
  // No base table is given, unlike the kt.Ref-based studio classes.
  static const LuaClass table =
      B(KT_LUA_UNIT_STUDIOLOADER, "StudioLoader")
          .constructor<>()
          .member("createNodeFromJson", &C::createNodeFromJson)
          .member("createNodeWithFlatBuffersFile", B::of<Node*(Str)>(&C::createNodeWithFlatBuffersFile))
          .member("loadNodeWithFile", &C::loadNodeWithFile)
          .member("bindCallback", &C::bindCallback)
          .member("setJsonPath", &C::setJsonPath)
          .member("init", &C::init)
          .member("loadNodeWithContent", &C::loadNodeWithContent)
          .member("isRecordJsonPath", &C::isRecordJsonPath)
          .member("getJsonPath", &C::getJsonPath)
          .member("setRecordJsonPath", &C::setRecordJsonPath)
          .member("createNodeWithFlatBuffersForSimulator", &C::createNodeWithFlatBuffersForSimulator)
          .statics("destroyInstance", &C::destroyInstance)
          .statics("getInstance", &C::getInstance)
          .build();
  return table;
}

}  // namespace
}  // namespace kite

int lua_register_kite_studioloader_StudioLoader(lua_State* L) {
  return kite::luaRegisterClass(L, kite::luaClassStudioLoader());
}
