// kt.Scene's 3D accessors: its 3D physics world, navigation mesh and their
// debug cameras, with the two minimal class tables they push.
#include "3d/navmesh/NavMesh.h"
#include "3d/physics3d/Physics3DWorld.h"
#include "nodes/Camera.h"
#include "nodes/Scene.h"
#include "scripting/lua-bindings/classes/lua_kite_Ref.h"
#include "scripting/lua-bindings/manual/LuaBindingToolkit.h"
#include "scripting/lua-bindings/manual/LuaHookSupport.h"
#include "scripting/lua-bindings/manual/lua_kite_manual.h"

namespace kite {

namespace {

constexpr const char* kScene = "kt.Scene";

Scene* sceneSelf(lua_State* L, const char* function) { return luaHookSelf<Scene>(L, kScene, function); }

const LuaClass& luaClassPhysics3DWorld() {
  static const LuaClass table = LuaClassBuilder<Physics3DWorld>("Physics3DWorld", &luaClassRef()).build();
  return table;
}

const LuaClass& luaClassNavMesh() {
  static const LuaClass table = LuaClassBuilder<NavMesh>("NavMesh", &luaClassRef()).build();
  return table;
}

template <class T>
int pushOrNil(lua_State* L, const char* type, T* obj) {
  if (!obj || !object_to_luaval(L, type, obj)) lua_pushnil(L);
  return 1;
}

// lua-form kt.Scene:getPhysics3DWorld () → kt.Physics3DWorld or nil
int getPhysics3DWorld(lua_State* L) {
  Scene* scene = sceneSelf(L, "lua_kite_Scene_getPhysics3DWorld");
  const int argc = luaMethodArgCount(L);
  if (argc != 0) return luaWrongCount(L, KT_LUA_COUNT_SP, "kt.Scene:getPhysics3DWorld", argc, 0);
  return pushOrNil(L, "kt.Physics3DWorld", scene->getPhysics3DWorld());
}

// lua-form kt.Scene:getNavMesh () → kt.NavMesh or nil
int getNavMesh(lua_State* L) {
  Scene* scene = sceneSelf(L, "lua_kite_Scene_getNavMesh");
  const int argc = luaMethodArgCount(L);
  if (argc != 0) return luaWrongCount(L, KT_LUA_COUNT_SP, "kt.Scene:getNavMesh", argc, 0);
  return pushOrNil(L, "kt.NavMesh", scene->getNavMesh());
}

// One object argument of type (nil passes as null) handed to the scene's
// setter; the receiver back, or nothing for setPhysics3DDebugCamera.
template <class T, void (Scene::*Set)(T*)>
int setObject(lua_State* L, const char* type, const char* luaName, const char* function, bool self) {
  Scene* scene = sceneSelf(L, function);
  const int argc = luaMethodArgCount(L);
  if (argc != 1) return luaWrongCount(L, KT_LUA_COUNT_SP, luaName, argc, 1);
  T* obj = nullptr;
  if (!luaval_to_object(L, 2, type, &obj, luaName)) return luaInvalidArguments(L, function);
  (scene->*Set)(obj);
  if (!self) return 0;
  lua_settop(L, 1);
  return 1;
}

// lua-form kt.Scene:setPhysics3DDebugCamera (kt.Camera or nil)
int setPhysics3DDebugCamera(lua_State* L) {
  return setObject<Camera, &Scene::setPhysics3DDebugCamera>(L, "kt.Camera", "kt.Scene:setPhysics3DDebugCamera",
                                                            "lua_kite_Scene_setPhysics3DDebugCamera", false);
}

// lua-form kt.Scene:setNavMeshDebugCamera (kt.Camera or nil) → the scene
int setNavMeshDebugCamera(lua_State* L) {
  return setObject<Camera, &Scene::setNavMeshDebugCamera>(L, "kt.Camera", "kt.Scene:setNavMeshDebugCamera",
                                                          "lua_kite_Scene_setNavMeshDebugCamera", true);
}

// lua-form kt.Scene:setNavMesh (kt.NavMesh or nil) → the scene
int setNavMesh(lua_State* L) {
  return setObject<NavMesh, &Scene::setNavMesh>(L, "kt.NavMesh", "kt.Scene:setNavMesh", "lua_kite_Scene_setNavMesh",
                                                true);
}

}  // namespace

void luaAddScene3DHooks(lua_State* L) {
  luaRegisterClass(L, luaClassPhysics3DWorld());
  luaRegisterClass(L, luaClassNavMesh());
  luaAddEntries(L, kScene,
                {{"getPhysics3DWorld", luaGuarded<getPhysics3DWorld>},
                 {"setPhysics3DDebugCamera", luaGuarded<setPhysics3DDebugCamera>},
                 {"setNavMeshDebugCamera", luaGuarded<setNavMeshDebugCamera>},
                 {"setNavMesh", luaGuarded<setNavMesh>},
                 {"getNavMesh", luaGuarded<getNavMesh>}});
}

}  // namespace kite
