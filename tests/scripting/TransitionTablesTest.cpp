// The transition tables as scripts see them: own types from new and create,
// entries reached through the base chain with dynamic dispatch, the ease
// interface's hand-written entry, and the error texts.
#include <gtest/gtest.h>

#include <string>

#include "LuaErrorCases.h"
#include "ScriptTablesFixture.h"

namespace kite::test {
namespace {

// Adds nothing to ScriptTablesTest, which supplies the Lua state, run and the kt tables.
class TransitionTablesTest : public ScriptTablesTest {};

// Every class: new and create give its own type; a failed create gives nil.
TEST_F(TransitionTablesTest, NewAndCreateGiveTheClassType) {
  // For each listed class, new and create(1.5, S) must give that class's own tolua type, keep the
  // scene and the duration to within 1e-6, and give nil for a nil scene. The classes that take a
  // third argument (orientation, colour table, backwards flag) are then built with it. A backward
  // page turn returns a time-reversed action of duration 1, while a forward one returns the curl
  // itself. An object made with new has no incoming scene until initWithDuration succeeds.
  EXPECT_EQ(run(R"(
    local S = kt.Scene:create()
    local names = {
      "TransitionScene", "TransitionMoveInL", "TransitionMoveInB", "TransitionMoveInT", "TransitionMoveInR",
      "TransitionRotoZoom", "TransitionFlipX", "TransitionProgress", "TransitionProgressVertical",
      "TransitionFlipAngular", "TransitionZoomFlipAngular", "TransitionFadeTR", "TransitionFadeDown",
      "TransitionProgressHorizontal", "TransitionSplitCols", "TransitionShrinkGrow", "TransitionJumpZoom",
      "TransitionFlipY", "TransitionFadeBL", "TransitionTurnOffTiles", "TransitionSplitRows",
      "TransitionProgressRadialCCW", "TransitionZoomFlipX", "TransitionFade", "TransitionCrossFade",
      "TransitionSlideInL", "TransitionSlideInT", "TransitionProgressInOut", "TransitionZoomFlipY",
      "TransitionFadeUp", "TransitionProgressOutIn", "TransitionProgressRadialCW", "TransitionSlideInR",
      "TransitionSlideInB",
    }
    for _, name in ipairs(names) do
      local class = kt[name]
      assert(class, name)
      assert(tolua.type(class:new()) == "kt." .. name, name .. ":new")
      local made = class:create(1.5, S)
      assert(tolua.type(made) == "kt." .. name, name .. ":create " .. tolua.type(made))
      assert(made:getInScene() == S and math.abs(made:getDuration() - 1.5) < 1e-6, name)
      assert(class:create(1.5, nil) == nil, name .. ": no incoming scene, no transition")
    end
    assert(tolua.type(kt.TransitionSceneOriented:create(1, S, 1)) == "kt.TransitionSceneOriented")
    assert(tolua.type(kt.TransitionFlipX:create(1, S, 1)) == "kt.TransitionFlipX")
    assert(tolua.type(kt.TransitionFade:create(1, S, {r = 255, g = 0, b = 0})) == "kt.TransitionFade")
    local page = kt.TransitionPageTurn:create(1, S, true)
    assert(tolua.type(page) == "kt.TransitionPageTurn")
    local back = page:actionWithSize({width = 4, height = 4})
    -- Backwards the curl is played reversed (a time reversal, not the curl itself).
    assert(tolua.type(back) ~= "kt.PageTurn3D" and back:getDuration() == 1, tolua.type(back))
    assert(tolua.type(kt.TransitionPageTurn:create(1, S, false):actionWithSize({width = 4, height = 4})) == "kt.PageTurn3D")
    local fresh = kt.TransitionScene:new()
    assert(fresh:getInScene() == nil and fresh:initWithDuration(2, S) and fresh:getInScene() == S)
    assert(kt.TransitionFade:new():initWithDuration(1, S, {r = 0, g = 0, b = 255}))
    assert(kt.TransitionPageTurn:new():initWithDuration(1, S, false))
    assert(kt.TransitionSceneOriented:new():initWithDuration(1, S, 0))
  )"),
            "");
}

// Entries inherited from a base's table run the object's own override.
TEST_F(TransitionTablesTest, InheritedEntriesDispatchToTheObject) {
  // Each call is reached through a base class's table, and the expected type shows that the
  // object's own override ran. Turn-off tiles return the very action passed in.
  // TransitionEaseScene has no new or create, but its one entry, given a split-columns or
  // shrink-grow transition as self, yields that transition's own ease.
  EXPECT_EQ(run(R"(
    local S = kt.Scene:create()
    local function is(v, t) assert(tolua.type(v) == t, tostring(tolua.type(v)) .. " ~= " .. t) end
    local move = function() return kt.MoveBy:create(1, {x = 1, y = 0}) end
    is(kt.TransitionFadeBL:create(1, S):actionWithSize({width = 2, height = 2}), "kt.FadeOutBLTiles")
    is(kt.TransitionFadeUp:create(1, S):actionWithSize({width = 2, height = 2}), "kt.FadeOutUpTiles")
    is(kt.TransitionSplitRows:create(1, S):action(), "kt.SplitRows")
    is(kt.TransitionSplitCols:create(1, S):action(), "kt.SplitCols")
    is(kt.TransitionSplitRows:create(1, S):easeActionWithAction(move()), "kt.EaseInOut")
    is(kt.TransitionSlideInB:create(1, S):action(), "kt.MoveBy")
    is(kt.TransitionMoveInR:create(1, S):easeActionWithAction(move()), "kt.EaseOut")
    local tiles = kt.TransitionTurnOffTiles:create(1, S)
    local m = move()
    assert(tiles:easeActionWithAction(m) == m, "turn-off tiles leave the action as it is")
    -- The ease interface's table: one entry, reached with any transition that has one.
    assert(kt.TransitionEaseScene.new == nil and kt.TransitionEaseScene.create == nil)
    is(kt.TransitionEaseScene.easeActionWithAction(kt.TransitionSplitCols:create(1, S), move()), "kt.EaseInOut")
    is(kt.TransitionEaseScene.easeActionWithAction(kt.TransitionShrinkGrow:create(1, S), move()), "kt.EaseOut")
  )"),
            "");
}

// Error texts, word for word.
TEST_F(TransitionTablesTest, ErrorTexts) {
  // S is the incoming scene for every case, and M, a move-in transition, serves as self in the
  // action and ease cases.
  const char* setup = "S = kt.Scene:create() M = kt.TransitionMoveInL:create(1, S)";
  // The endings differ between cases, with none, a trailing newline and space, or a space and
  // newline, and all of them are compared exactly. A colour given as the number 5 reports "3, was
  // expecting 3", so the count text also covers a third argument of the wrong type.
  const LuaErrorCase cases[] = {
      {"kt.TransitionFade.create, kt.TransitionFade, 1.5, S, 5",
       "kt.TransitionFade:create has wrong number of arguments: 3, was expecting 3"},
      {"kt.TransitionFlipX.create, kt.TransitionFlipX, 1.5",
       "kt.TransitionFlipX:create has wrong number of arguments: 1, was expecting 3"},
      {"kt.TransitionScene.create, kt.TransitionScene, 1.5, S, 1",
       "kt.TransitionScene:create has wrong number of arguments: 3, was expecting 2\n "},
      {"kt.TransitionScene.create, kt.TransitionScene, 1.5, 'x'",
       "invalid arguments in function 'lua_kite_TransitionScene_create'"},
      {"kt.TransitionSceneOriented.create, kt.TransitionSceneOriented, 1.5, S",
       "kt.TransitionSceneOriented:create has wrong number of arguments: 2, was expecting 3\n "},
      {"kt.TransitionPageTurn.create, kt.TransitionPageTurn, 1.5, S",
       "kt.TransitionPageTurn:create has wrong number of arguments: 2, was expecting 3\n "},
      {"kt.TransitionFade.initWithDuration, kt.TransitionFade:new(), 1, S, 5",
       "kt.TransitionFade:initWithDuration has wrong number of arguments: 3, was expecting 3 \n"},
      {"kt.TransitionPageTurn.initWithDuration, kt.TransitionPageTurn:new(), 1, S",
       "kt.TransitionPageTurn:initWithDuration has wrong number of arguments: 2, was expecting 3 \n"},
      {"M.action, M, 1", "kt.TransitionMoveInL:action has wrong number of arguments: 1, was expecting 0 \n"},
      {"M.easeActionWithAction, M", "kt.TransitionMoveInL:easeActionWithAction has wrong number of arguments: 0, was expecting 1 \n"},
      {"M.easeActionWithAction, M, S",
       "invalid arguments in function 'lua_kite_TransitionMoveInL_easeActionWithAction'"},
      {"kt.TransitionFadeTR.actionWithSize, kt.TransitionFadeTR:create(1, S)",
       "kt.TransitionFadeTR:actionWithSize has wrong number of arguments: 0, was expecting 1 \n"},
      {"kt.TransitionScene.getInScene, kt.Node:create()", "invalid 'self' in function 'lua_kite_TransitionScene_getInScene'"},
      // The ease interface: a self without it, counts and arguments.
      {"kt.TransitionEaseScene.easeActionWithAction, kt.TransitionFade:create(1, S), kt.MoveBy:create(1, {x = 1, y = 0})",
       "invalid 'self' in function 'lua_kite_TransitionEaseScene_easeActionWithAction'"},
      {"kt.TransitionEaseScene.easeActionWithAction, 5, kt.MoveBy:create(1, {x = 1, y = 0})",
       "invalid 'self' in function 'lua_kite_TransitionEaseScene_easeActionWithAction'"},
      {"kt.TransitionEaseScene.easeActionWithAction, M",
       "kt.TransitionEaseScene:easeActionWithAction has wrong number of arguments: 0, was expecting 1 \n"},
      {"kt.TransitionEaseScene.easeActionWithAction, M, S",
       "invalid arguments in function 'lua_kite_TransitionEaseScene_easeActionWithAction'"},
  };
  // The streamed call names the failing case.
  for (const auto& c : cases) EXPECT_EQ(luaErrorOf(L, setup, c.call), c.message) << c.call;
}

}  // namespace
}  // namespace kite::test
