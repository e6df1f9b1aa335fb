#include "LuaTestClasses.h"

#include <gtest/gtest.h>

#include "scripting/lua-bindings/manual/tolua_fix.h"

namespace kite::test {

namespace {
int nodeGetTag(lua_State* L) {
  auto* node = static_cast<TestNode*>(tolua_tousertype(L, 1, nullptr));
  if (!node) {
    lua_pushnil(L);
    return 1;
  }
  lua_pushinteger(L, node->tag);
  return 1;
}
}  // namespace

void registerTestClasses(lua_State* L) {
  tolua_open(L);
  tolua_module(L, nullptr, 0);
  tolua_beginmodule(L, nullptr);
  tolua_module(L, "kt", 0);
  tolua_beginmodule(L, "kt");
  tolua_usertype(L, "kt.Ref");
  tolua_cclass(L, "Ref", "kt.Ref", "", nullptr);
  tolua_usertype(L, "kt.Node");
  tolua_cclass(L, "Node", "kt.Node", "kt.Ref", nullptr);
  tolua_beginmodule(L, "Node");
  tolua_function(L, "getTag", nodeGetTag);
  tolua_endmodule(L);
  tolua_usertype(L, "kt.Sprite");
  tolua_cclass(L, "Sprite", "kt.Sprite", "kt.Node", nullptr);
  tolua_endmodule(L);
  tolua_endmodule(L);
  g_luaType[typeid(TestNode).name()] = "kt.Node";
  g_luaType[typeid(TestSprite).name()] = "kt.Sprite";
}

void runLua(lua_State* L, const char* code) {
  const int top = lua_gettop(L);
  if (luaL_dostring(L, code) != 0) {
    ADD_FAILURE() << lua_tostring(L, -1) << "\nin: " << code;
  }
  lua_settop(L, top);
}

}  // namespace kite::test
