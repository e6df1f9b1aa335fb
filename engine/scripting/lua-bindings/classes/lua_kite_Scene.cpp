/*
 * Builds the Lua class table for Scene on top of the Node table and provides its registration
 * entry point. The table is a function-local static built on first request. Scripts can create a
 * scene with new, or through the static create and createWithSize.
 */
#include "scripting/lua-bindings/classes/lua_kite_Scene.h"

#include "foundation/EventCustom.h"
#include "nodes/Camera.h"
#include "nodes/Scene.h"
#include "renderer/Renderer.h"
#include "scripting/lua-bindings/classes/lua_kite_Node.h"
#include "scripting/lua-bindings/manual/LuaBindingToolkit.h"

namespace kite {

const LuaClass& luaClassScene() {
  // The notNull(0) call qualifies render, the entry just before it. Passing &luaClassNode() as the
  // base builds the Node table first if it does not exist yet.
  static const LuaClass table = LuaClassBuilder<Scene>("Scene", &luaClassNode())
                                    .constructor<>()
                                    .member("setCameraOrderDirty", &Scene::setCameraOrderDirty)
                                    .member("render", &Scene::render)
                                    .notNull(0)
                                    .member("onProjectionChanged", &Scene::onProjectionChanged)
                                    .member("initWithSize", &Scene::initWithSize)
                                    .member("getDefaultCamera", &Scene::getDefaultCamera)
                                    .statics("createWithSize", &Scene::createWithSize)
                                    .statics("create", &Scene::create)
                                    .build();
  return table;
}

}  // namespace kite

int lua_register_kite_Scene(lua_State* L) { return kite::luaRegisterClass(L, kite::luaClassScene()); }
