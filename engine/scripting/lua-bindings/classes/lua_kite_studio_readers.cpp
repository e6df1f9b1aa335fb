/*
 * Builds the Lua class tables for the GUI reader and the scene reader, and gives each a global
 * registration function. GUIReader's table names "kt.Ref" as its base, while SceneReader's builder
 * gets no base at all. Both expose getInstance and destroyInstance as statics, and each table is a
 * function-local static built on first use.
 */
#include "scripting/lua-bindings/classes/lua_kite_studio_readers.h"

#include "editor-support/studio/GUIReader.h"
#include "editor-support/studio/SceneReader.h"
#include "nodes/Node.h"
#include "scripting/lua-bindings/manual/LuaBindingToolkit.h"
#include "scripting/lua-bindings/manual/studio/lua_kite_studio.h"
#include "ui/Widget.h"

namespace kite {
namespace {

namespace ks = kitestudio;

const LuaClass& luaClassGUIReader() {
  using C = ks::GUIReader;
  // The widget loaders for JSON and binary files and the file path accessors are bound directly,
  // as members on the instance.
  static const LuaClass table = LuaClassBuilder<C>(KT_LUA_UNIT_STUDIO, "GUIReader", LuaNamedBase{"kt.Ref"})
                                    .member("setFilePath", &C::setFilePath)
                                    .member("widgetFromJsonFile", &C::widgetFromJsonFile)
                                    .member("getFilePath", &C::getFilePath)
                                    .member("widgetFromBinaryFile", &C::widgetFromBinaryFile)
                                    .member("getVersionInteger", &C::getVersionInteger)
                                    .statics("destroyInstance", &C::destroyInstance)
                                    .statics("getInstance", &C::getInstance)
                                    .build();
  return table;
}

// Not counted: getInstance pushes the shared reader without reference
// tracking; setTarget's function is counted, never read (the reader gets an
// empty callback).
const LuaClass& luaClassSceneReader() {
  using C = ks::SceneReader;
  // createNodeWithSceneFile is wrapped with luaDefaults, which supplies C::ATTACH_EMPTY_NODE as
  // its default value. Every other entry in this table is bound as it stands.
  static const LuaClass table =
      LuaClassBuilder<C>(KT_LUA_UNIT_STUDIO, "SceneReader")
          .member("setTarget", &C::setTarget)
          .member("createNodeWithSceneFile", luaDefaults(&C::createNodeWithSceneFile, C::ATTACH_EMPTY_NODE))
          .member("getAttachComponentType", &C::getAttachComponentType)
          .member("getNodeByTag", &C::getNodeByTag)
          .statics("destroyInstance", &C::destroyInstance)
          .statics("sceneReaderVersion", &C::sceneReaderVersion)
          .statics("getInstance", &C::getInstance)
          .build();
  return table;
}

}  // namespace
}  // namespace kite

int lua_register_kite_studio_GUIReader(lua_State* L) { return kite::luaRegisterClass(L, kite::luaClassGUIReader()); }
int lua_register_kite_studio_SceneReader(lua_State* L) {
  return kite::luaRegisterClass(L, kite::luaClassSceneReader());
}
