// Lua scripts run by the engine's own Lua stack against a director that
// draws into an off-screen target (the node tests' frame fixture): scenes
// built by a script, whole frames, pixels read back, and the error texts of
// failing calls.
#pragma once

#include <gtest/gtest.h>

#include <lua.hpp>

#include <string>

#include "foundation/AutoreleasePool.h"
#include "nodes/AnimationCache.h"
#include "nodes/RenderFixture.h"
#include "nodes/SpriteFrameCache.h"
#include "renderer/TextureCache.h"
#include "scripting/lua-bindings/manual/LuaConversions.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaStack.h"

namespace kite::test {

class DrawScriptTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    auto* engine = LuaEngine::getInstance();
    ScriptEngineManager::getInstance()->setScriptEngine(engine);
    L = engine->getStack()->getState();
  }
  void TearDown() override {
    if (!L) return;
    lua_settop(L, 0);
    SpriteFrameCache::destroyInstance();
    AnimationCache::destroyInstance();
    Director::getInstance()->getTextureCache()->removeAllTextures();
    FrameTest::TearDown();
    ScriptEngineManager::getInstance()->removeScriptEngine();
    PoolManager::getInstance()->getCurrentPool()->clear();
  }

  // Runs code; "" when it ran, else the error text.
  std::string run(const std::string& code) {
    std::string out;
    if (luaL_dostring(L, code.c_str()) != 0) out = lua_tostring(L, -1);
    lua_settop(L, 0);
    return out;
  }
  // The error text of pcall(args) after setup.
  std::string errorOf(const std::string& setup, const std::string& args) {
    return run(setup + " local ok, e = pcall(" + args + ") error(ok and 'no error' or e, 0)");
  }
  // The object of Lua type type that code returns, or null.
  template <class T>
  T* returned(const std::string& code, const char* type) {
    T* out = nullptr;
    if (luaL_dostring(L, code.c_str()) != 0) ADD_FAILURE() << lua_tostring(L, -1);
    else if (!luaval_to_object(L, -1, type, &out) || !out) ADD_FAILURE() << "the script returned no " << type;
    lua_settop(L, 0);
    return out;
  }
  // Shows the scene a script returned and draws one frame.
  void showScene(const std::string& code) {
    if (Scene* scene = returned<Scene>(code, "kt.Scene")) drawScene(scene);
  }
  void drawScene(Scene* scene) {
    auto* director = Director::getInstance();
    if (director->getRunningScene()) director->replaceScene(scene);
    else director->runWithScene(scene);
    director->mainLoop();
  }

  lua_State* L = nullptr;
};

}  // namespace kite::test
