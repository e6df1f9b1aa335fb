/*
 * Sets up the fixture shared by the Lua scripting tests. registerTestClasses binds TestNode and
 * TestSprite under the kt module through tolua and records their run-time type names. SetUp
 * installs the engine as the script engine, calls registerTestClasses, then adds empty classes in
 * the kt and kts modules for the types the dispatch tests push. TearDown clears the current
 * autorelease pool before removing the engine, so objects autoreleased in one test don't carry
 * into the next.
 */
#include "LuaTestClasses.h"
#include "support/LuaEval.h"

#include <gtest/gtest.h>

#include <cstring>
#include <lua.hpp>

#include "foundation/AutoreleasePool.h"
#include "foundation/FileUtils.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

namespace kite::test {

namespace {
// Answers nil instead of raising when argument 1 yields no object, so a script can call getTag on
// a bad value and test the result.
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
  // Keys are the typeid names of the C++ classes; TestUnbound gets no entry here, so it has no Lua
  // type name of its own.
  g_luaType[typeid(TestNode).name()] = "kt.Node";
  g_luaType[typeid(TestSprite).name()] = "kt.Sprite";
}

void runLua(lua_State* L, const char* code) {
  // The height is taken before the chunk runs and restored after it, dropping both returned values
  // and an error message.
  const int top = lua_gettop(L);
  if (luaL_dostring(L, code) != 0) {
    ADD_FAILURE() << lua_tostring(L, -1) << "\nin: " << code;
  }
  lua_settop(L, top);
}

void LuaEngineTest::SetUp() {
  engine = LuaEngine::getInstance();
  ScriptEngineManager::getInstance()->setScriptEngine(engine);
  stack = engine->getStack();
  L = stack->getState();
  registerTestClasses(L);
  // Types the dispatch pushes its objects under.
  tolua_module(L, nullptr, 0);
  tolua_beginmodule(L, nullptr);
  for (const char* module : {"kt", "kts"}) {
    tolua_module(L, module, 0);
    tolua_beginmodule(L, module);
    for (const char* type : {"kt.MenuItem", "kt.Touch", "kt.Event", "kt.EventCustom",
                             "kt.TableView", "kt.TableViewCell", "kts.Armature", "kts.Bone"}) {
      // Keeps only the types that start with this module's name and a dot. With module "kt",
      // "kts.Armature" is skipped because its first three characters "kts" differ from "kt.".
      if (std::string(type).compare(0, std::strlen(module) + 1, std::string(module) + ".") != 0)
        continue;
      tolua_usertype(L, type);
      // The class name is the type without its prefix: "kts.Bone" under module "kts" skips four
      // characters and leaves "Bone".
      tolua_cclass(L, type + std::strlen(module) + 1, type, "kt.Ref", nullptr);
    }
    tolua_endmodule(L);
  }
  tolua_endmodule(L);
  FileUtils::getInstance()->setSearchPaths({dir.path()});
}

void LuaEngineTest::TearDown() {
  // The pool is cleared while the engine is still installed.
  PoolManager::getInstance()->getCurrentPool()->clear();
  ScriptEngineManager::getInstance()->removeScriptEngine();
  FileUtils::getInstance()->setSearchPaths({});
}

int LuaEngineTest::refFunction(const char* expr) { return luaRefFunction(L, expr); }

std::string LuaEngineTest::eval(const char* expr) { return luaEvalToString(L, expr); }

}  // namespace kite::test
