// The grid, grid action, tween and action manager tables.
#include <gtest/gtest.h>

#include <lua.hpp>
#include <string>

#include "LuaErrorCases.h"
#include "app/Director.h"
#include "foundation/AutoreleasePool.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"

namespace kite::test {
namespace {

// Installs the LuaEngine singleton as the script engine and takes L from its stack, so every run()
// call and every luaErrorOf check works on that engine's state. TearDown undoes these steps in
// reverse.
class GridTablesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto* engine = LuaEngine::getInstance();
    ScriptEngineManager::getInstance()->setScriptEngine(engine);
    L = engine->getStack()->getState();
  }
  // Empties the stack and removes the engine, then clears the current autorelease pool so that
  // objects the scripts created are let go. A Director is ended, with one mainLoop pass, only if
  // one already exists, so that teardown never creates one just to end it.
  void TearDown() override {
    lua_settop(L, 0);
    ScriptEngineManager::getInstance()->removeScriptEngine();
    PoolManager::getInstance()->getCurrentPool()->clear();
    if (!Director::hasInstance()) return;
    Director::getInstance()->end();
    Director::getInstance()->mainLoop();
  }
  // Returns an empty string on success, or the error text from the top of the stack. The stack is
  // reset in both cases, which is why the tests compare the result with "".
  std::string run(const std::string& code) {
    std::string out;
    if (luaL_dostring(L, code.c_str()) != 0) out = lua_tostring(L, -1);
    lua_settop(L, 0);
    return out;
  }
  lua_State* L = nullptr;
};

// Types, stored values and reverse under kt.GridAction; no grid before a start.
TEST_F(GridTablesTest, EntriesAnswer) {
  // Any failed assert comes back as its message. For example, the helper is() builds "nil ~=
  // kt.Waves3D" when the value has no tolua type. The setters return their object, so calls chain.
  // getGrid is nil and Lens3D's grid rect is 0×0 before the action starts. initWithSize gives true
  // for a 1×1 size and false for 2×1. On a 2×2 grid at time 1, the FadeOutTRTiles test at tile
  // (1,1) is (2/4)^6 = 0.015625 and the FadeOutBLTiles test is 0. A new ActionManager pauses
  // nothing and returns an empty table, which resumeTargets accepts.
  EXPECT_EQ(run(R"(
    local function is(v, t) assert(tolua.type(v) == t, tostring(tolua.type(v)) .. " ~= " .. t) end
    local size = {width = 10, height = 10}
    local waves = kt.Waves3D:create(2, size, 5, 40)
    is(waves, "kt.Waves3D")
    assert(waves:setAmplitude(12.5):getAmplitude() == 12.5)
    is(waves:reverse(), "kt.GridAction")
    assert(waves:getGrid() == nil)
    local r = kt.Lens3D:create(1, size, {x = 1, y = 2}, 5):getGridRect()
    assert(r.width == 0 and r.height == 0)
    is(kt.Shaky3D:create(1, size, 4, true), "kt.Shaky3D")
    assert(kt.FlipX3D:new():initWithSize({width = 1, height = 1}, 0.5) == true)
    assert(kt.FlipX3D:new():initWithSize({width = 2, height = 1}, 0.5) == false)
    is(kt.FlipY3D:create(1), "kt.FlipY3D") is(kt.ReuseGrid:create(2), "kt.ReuseGrid") is(kt.StopGrid:create(), "kt.StopGrid")
    local lens = kt.Lens3D:create(1, size, {x = 0, y = 0}, 5):setPosition({x = 100, y = 80})
    local p = lens:getPosition() assert(p.x == 100 and p.y == 80)
    local bl = kt.FadeOutBLTiles:create(1, {width = 2, height = 2})
    assert(bl:testFunc({width = 1, height = 1}, 1) == 0, "bottom-left test")
    assert(math.abs(kt.FadeOutTRTiles:create(1, {width = 2, height = 2}):testFunc({width = 1, height = 1}, 1) - (2 / 4) ^ 6) < 1e-6)
    is(kt.NodeGrid:create(), "kt.NodeGrid") is(kt.NodeGrid:new(), "kt.NodeGrid")
    assert(kt.NodeGrid:create():getGrid() == nil)
    local d = kt.ShuffleTiles:create(1, {width = 2, height = 2}, 1):getDelta({width = 0, height = 0})
    assert(d.width == 0 and d.height == 0)
    local m = kt.ActionManager:new()
    is(m, "kt.ActionManager")
    assert(m:getActionByTag(1, kt.Node:create()) == nil)
    assert(m:getNumberOfRunningActionsInTarget(kt.Node:create()) == 0)
    local paused = m:pauseAllRunningActions()
    assert(type(paused) == "table" and #paused == 0)
    m:resumeTargets(paused)
  )"),
            "");
}

// Error texts of the entries, word for word.
TEST_F(GridTablesTest, ErrorTexts) {
  // Each case pairs a call (the function, then its arguments) with the exact text it must raise.
  // The trailing "\n ", " \n" or lack of either differs from entry to entry and is part of the
  // comparison. A count message can name a count that differs from the arguments given:
  // TurnOffTiles with 3 or 4 arguments still reports "was expecting 2". Constructors are named
  // Class:Class, as in kt.Ripple3D:Ripple3D.
  const LuaErrorCase cases[] = {
      {"kt.Waves3D.create, kt.Waves3D, 2, {width = 10, height = 10}, 5",
       "kt.Waves3D:create has wrong number of arguments: 3, was expecting 4\n "},
      {"kt.Shaky3D.create, kt.Shaky3D, 1, {width = 2, height = 2}, 4, 1",
       "invalid arguments in function 'lua_kite_Shaky3D_create'"},
      {"kt.ReuseGrid.create, kt.ReuseGrid", "kt.ReuseGrid:create has wrong number of arguments: 0, was expecting 1\n "},
      {"kt.StopGrid.create, kt.StopGrid, 1", "kt.StopGrid:create has wrong number of arguments: 1, was expecting 0\n "},
      {"kt.Ripple3D.new, kt.Ripple3D, 1", "kt.Ripple3D:Ripple3D has wrong number of arguments: 1, was expecting 0 \n"},
      {"kt.Lens3D:new().setConcave, kt.Lens3D:new(), {}", "invalid arguments in function 'lua_kite_Lens3D_setConcave'"},
      {"kt.GridAction.initWithDuration, kt.Waves3D:new(), 1, 'x'",
       "invalid arguments in function 'lua_kite_GridAction_initWithDuration'"},
      {"kt.FlipX3D:new().initWithSize, kt.FlipX3D:new(), {width = 1, height = 1}",
       "kt.FlipX3D:initWithSize has wrong number of arguments: 1, was expecting 2 \n"},
      {"kt.Twirl.create, kt.Twirl, 1", "kt.Twirl:create has wrong number of arguments: 1, was expecting 5\n "},
      {"kt.Waves.create, kt.Waves, 1, {width = 1, height = 1}, 1, 1, 1, true",
       "invalid arguments in function 'lua_kite_Waves_create'"},
      {"kt.ActionManager:new().addAction, kt.ActionManager:new(), kt.MoveBy:create(1, {x = 1, y = 0}), kt.Node:create()",
       "kt.ActionManager:addAction has wrong number of arguments: 2, was expecting 3 \n"},
      {"kt.ActionManager:new().addAction, kt.ActionManager:new(), nil, kt.Node:create(), false",
       "invalid arguments in function 'lua_kite_ActionManager_addAction'"},
      {"kt.ActionManager:new().addAction, kt.ActionManager:new(), kt.MoveBy:create(1, {x = 1, y = 0}), nil, false",
       "invalid arguments in function 'lua_kite_ActionManager_addAction'"},
      {"kt.ActionManager.new, kt.ActionManager, 1",
       "kt.ActionManager:ActionManager has wrong number of arguments: 1, was expecting 0 \n"},
      {"kt.ActionTween.create, kt.ActionTween, 1, 'x', 0",
       "kt.ActionTween:create has wrong number of arguments: 3, was expecting 4\n "},
      {"kt.PageTurn3D.create, kt.PageTurn3D, 1, 5", "invalid arguments in function 'lua_kite_PageTurn3D_create'"},
      {"kt.TurnOffTiles.create, kt.TurnOffTiles, 1, {width = 2, height = 2}, 'x'",
       "kt.TurnOffTiles:create has wrong number of arguments: 3, was expecting 2"},
      {"kt.TurnOffTiles.create, kt.TurnOffTiles, 1, {width = 2, height = 2}, 1, 2",
       "kt.TurnOffTiles:create has wrong number of arguments: 4, was expecting 2"},
      {"kt.SplitRows.create, kt.SplitRows, 1", "kt.SplitRows:create has wrong number of arguments: 1, was expecting 2\n "},
      {"kt.ShuffleTiles:new().initWithDuration, kt.ShuffleTiles:new(), 1, 5, 1",
       "invalid arguments in function 'lua_kite_ShuffleTiles_initWithDuration'"},
      {"kt.Grid3D.create, kt.Grid3D, {width = 1, height = 1}, 5",
       "kt.Grid3D:create has wrong number of arguments: 2, was expecting 4"},
      {"kt.GridBase.create, kt.GridBase, {width = 1, height = 1}, 5",
       "kt.GridBase:create has wrong number of arguments: 2, was expecting 3"},
      {"kt.GridBase.initWithSize, kt.Grid3D:new(), 1, 2, 3, 4, 5",
       "kt.GridBase:initWithSize has wrong number of arguments: 5, was expecting 4 \n"},
      {"kt.NodeGrid.create, kt.NodeGrid, 1, 2", "kt.NodeGrid:create has wrong number of arguments: 2, was expecting 0"},
      {"kt.NodeGrid:create().setTarget, kt.NodeGrid:create()",
       "kt.NodeGrid:setTarget has wrong number of arguments: 0, was expecting 1 \n"},
  };
  // The setup script is empty. Streaming c.call into the failure message shows which case failed.
  for (const auto& c : cases) EXPECT_EQ(luaErrorOf(L, "", c.call), c.message) << c.call;
}

}  // namespace
}  // namespace kite::test
