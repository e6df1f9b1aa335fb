// Lua scripts run by the engine's own Lua stack against a director that
// draws into an off-screen target: scenes built by a script, whole frames,
// pixels read back, and the error texts of failing calls.
#pragma once

#include <gtest/gtest.h>

#include <lua.hpp>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "foundation/AutoreleasePool.h"
#include "foundation/Director.h"
#include "nodes/Scene.h"
#include "renderer/TextureCache.h"
#include "scripting/lua-bindings/manual/LuaConversions.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaStack.h"
#include "support/GLTestContext.h"
#include "support/TestGLView.h"

namespace kite::test {

using Pixel = std::array<uint8_t, 4>;

class DrawScriptTest : public GLRenderTest {
 protected:
  static constexpr int kSize = 64;

  void SetUp() override {
    GLRenderTest::SetUp();
    if (IsSkipped()) return;
    target = std::make_unique<OffscreenTarget>(kSize, kSize);
    ASSERT_TRUE(target->isComplete());
    Director::getInstance()->setOpenGLView(TestGLView::create(kSize, kSize));
    auto* engine = LuaEngine::getInstance();
    ScriptEngineManager::getInstance()->setScriptEngine(engine);
    L = engine->getStack()->getState();
  }
  void TearDown() override {
    if (!L) return;
    lua_settop(L, 0);
    if (Director::hasInstance()) {
      Director::getInstance()->getTextureCache()->removeAllTextures();
      Director::getInstance()->end();
      Director::getInstance()->mainLoop();
    }
    ScriptEngineManager::getInstance()->removeScriptEngine();
    PoolManager::getInstance()->getCurrentPool()->clear();
    target.reset();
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
    const std::string code =
        setup + " local ok, e = pcall(" + args + ") if ok then error('no error') end return e";
    std::string out;
    if (luaL_dostring(L, code.c_str()) != 0) out = std::string("chunk: ") + lua_tostring(L, -1);
    else out = lua_tostring(L, -1);
    lua_settop(L, 0);
    return out;
  }
  // The object of Lua type type that code returns, or null.
  template <class T>
  T* returned(const std::string& code, const char* type) {
    T* out = nullptr;
    if (luaL_dostring(L, code.c_str()) != 0) {
      ADD_FAILURE() << lua_tostring(L, -1);
    } else if (!luaval_to_object(L, -1, type, &out)) {
      ADD_FAILURE() << "the script returned no " << type;
    }
    lua_settop(L, 0);
    return out;
  }
  // Shows the scene a script returned and draws one frame.
  void showScene(const std::string& code) {
    Scene* scene = returned<Scene>(code, "kt.Scene");
    ASSERT_NE(scene, nullptr);
    auto* director = Director::getInstance();
    if (director->getRunningScene()) director->replaceScene(scene);
    else director->runWithScene(scene);
    director->mainLoop();
  }
  void nextFrame() { Director::getInstance()->mainLoop(); }

  ::testing::AssertionResult pixelIs(int x, int y, const Pixel& want, int tolerance = 3) const {
    const Pixel got = target->pixel(x, y);
    for (int i = 0; i < 4; ++i)
      if (std::abs(int(got[i]) - int(want[i])) > tolerance)
        return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << int(got[0]) << ","
                                             << int(got[1]) << "," << int(got[2]) << "," << int(got[3]);
    return ::testing::AssertionSuccess();
  }

  lua_State* L = nullptr;
  std::unique_ptr<OffscreenTarget> target;
};

}  // namespace kite::test
