// The generated class tables of actions, events, the director's services
// and the property reader, as scripts see them: types, bases, results,
// error texts, and "new" giving bare objects that an init entry fills.
#include <gtest/gtest.h>

#include <cstdio>
#include <lua.hpp>
#include <string>

#include "LuaErrorCases.h"
#include "ScriptTablesFixture.h"
#include "actions/ActionInstant.h"
#include "app/Director.h"
#include "foundation/AutoreleasePool.h"
#include "nodes/Node.h"
#include "scripting/lua-bindings/classes/lua_kite_action_eases.h"
#include "scripting/lua-bindings/classes/lua_kite_actions.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "support/LogCapture.h"

namespace kite::test {
namespace {

// CoreTablesTest adds nothing to ScriptTablesTest and only gives these tests their own fixture
// name. Every test here runs Lua through the base's run and expects an empty string back when the
// chunk ran without error.
class CoreTablesTest : public ScriptTablesTest {};

// Objects come back under their own class; bases answer through subclasses.
TEST_F(CoreTablesTest, TypesAndBases) {
  // One chunk checks each object's Lua type through tolua.type. The local helper is puts both type
  // names in the assertion message. Equal functions, such as kt.MoveTo.getDuration and
  // kt.FiniteTimeAction.getDuration, show that a derived table reaches its base's entry rather
  // than holding a copy. The rate check stores 0.1 as a float, so it reads back close to Lua's 0.1
  // but not equal. Setting the same CallFunc target twice leaves the node's count at 2 rather than
  // 3. Setting nil drops it back to 1.
  EXPECT_EQ(run(R"(
    local function is(v, t) assert(tolua.type(v) == t, tostring(tolua.type(v)) .. " ~= " .. t) end
    local move = kt.MoveBy:create(1, {x = 10, y = 20})
    is(move, "kt.MoveBy") is(move:clone(), "kt.MoveBy") is(move:reverse(), "kt.MoveBy")
    assert(move:getDuration() == 1 and move:setTag(3):getTag() == 3)
    is(kt.MoveTo:create(1, {x = 1, y = 1}), "kt.MoveTo")
    assert(kt.MoveTo.getDuration == kt.FiniteTimeAction.getDuration)
    is(kt.Show:create(), "kt.Show") is(kt.Show:create():reverse(), "kt.Hide")
    is(kt.ToggleVisibility:create(), "kt.ToggleVisibility")
    is(kt.RemoveSelf:create(false), "kt.RemoveSelf")
    is(kt.FlipX:create(true), "kt.FlipX")
    is(kt.TintTo:create(1, 255, 0, 0), "kt.TintTo") is(kt.TintTo:create(1, {r = 1, g = 2, b = 3}), "kt.TintTo")
    is(kt.ScaleTo:create(1, 2), "kt.ScaleTo") is(kt.ScaleBy:create(1, 2, 3, 4), "kt.ScaleBy")
    is(kt.RotateBy:create(1, 90), "kt.RotateBy") is(kt.RotateTo:create(1, {x = 0, y = 0, z = 90}), "kt.RotateTo")
    is(kt.FadeTo:create(1, 128), "kt.FadeTo") is(kt.FadeIn:create(1), "kt.FadeIn")
    is(kt.JumpBy:create(1, {x = 1, y = 0}, 10, 2), "kt.JumpBy") is(kt.Blink:create(1, 3), "kt.Blink")
    is(kt.RepeatForever:create(move), "kt.RepeatForever")
    is(kt.Speed:create(move, 2), "kt.Speed") is(kt.Follow:create(kt.Node:create()), "kt.Follow")
    is(kt.ActionFloat:create(1, 0, 1, print), "kt.ActionFloat")
    is(kt.OrbitCamera:create(1, 1, 0, 0, 90, 0, 0), "kt.OrbitCamera")
    is(kt.ActionCamera:new():reverse(), "kt.ActionInterval")
    assert(kt.ActionCamera:new():reverse().setEye == nil, "a camera's entries stay off its reverse")
    local cam = kt.ActionCamera:new()
    cam:setEye(1, 2, 3) local e = cam:getEye() assert(e.x == 1 and e.y == 2 and e.z == 3)
    cam:setEye({x = 4, y = 5, z = 6}) assert(cam:getEye().z == 6)
    is(kt.EaseRateAction:create(move, 2), "kt.EaseRateAction")
    local elastic = kt.EaseElasticOut:create(move, 0.45)
    assert(math.abs(elastic:getPeriod() - 0.45) < 1e-6)
    local bez = kt.EaseBezierAction:create(move)
    assert(bez:setBezierParamer(0, 0.5, 0.5, 1) == bez)
    local rate = kt.EaseIn:create(move, 2) rate:setRate(0.1)
    assert(rate:getRate() ~= 0.1 and math.abs(rate:getRate() - 0.1) < 1e-7)
    -- CallFunc's target: retained once, released when replaced.
    local cf = kt.CallFunc:create(function() end)
    local n = kt.Node:create()
    assert(cf:getTargetCallback() == nil and cf:execute() == cf)
    cf:setTargetCallback(n) cf:setTargetCallback(n)
    assert(cf:getTargetCallback() == n and n:getReferenceCount() == 2)
    cf:setTargetCallback(nil) assert(n:getReferenceCount() == 1)
    -- events and listeners
    is(kt.EventCustom:new("x"), "kt.EventCustom") assert(kt.EventCustom:new(7):getEventName() == "7")
    local m = kt.EventMouse:new(1) assert(m:getMouseButton() == -1 and m:getScrollX() == 0)
    is(kt.EventKeyboard:new(7, nil), "kt.EventKeyboard")
    assert(kt.Event:new(0):getCurrentTarget() == nil)
    local t = kt.Touch:new() t:setTouchInfo(3, 10, 20) assert(t:getId() == 3 and t:getLocationInView().x == 10)
    local one = kt.EventListenerTouchOneByOne:create()
    is(one, "kt.EventListenerTouchOneByOne") assert(one:setSwallowTouches(true):isSwallowTouches())
    assert(one:isEnabled() and one:checkAvailable() == false)
    -- the director and its services
    local d = kt.Director:getInstance()
    is(d:getScheduler(), "kt.Scheduler") is(d:getEventDispatcher(), "kt.EventDispatcher")
    local s = kt.Scheduler:new() assert(s:setTimeScale(2):getTimeScale() == 2)
    assert(kt.Director.endToLua and kt.Director["end"] == nil)
    d:getTextureCache()  -- bound elsewhere: no crash
    assert(tolua.type(d:getConsole()) == "kt.Console" and d:getConsole():log("x") == d:getConsole())
    assert(kt.GLView:getGLContextAttrs() == kt.GLView and kt.GLView["end"] ~= nil)
    -- properties: nil output targets only report whether the text parses
    assert(kt.Properties:parseVec2("1,2", nil) == true and kt.Properties:parseVec2("x", nil) == false)
    assert(kt.Properties:parseColor("#ff0000ff", nil) == true)
    assert(kt.FileUtils:getInstance().loadFilenameLookup and kt.FileUtils.loadFilenameLookupDictionaryFromFile == nil)
  )"), "");
}

// The engine's call-function entry runs the action's Lua handler with the target.
TEST_F(CoreTablesTest, ExecuteCallFuncActionEvent) {
  // The handler records the Lua type of whatever target it is called with in the global got. The
  // action is kept in the global f so C++ can fetch it.
  ASSERT_EQ(run("got = nil f = kt.CallFunc:create(function(t) got = tolua.type(t) end)"), "");
  // Pushes the CallFunc userdata so its object pointer can be read on the C++ side.
  lua_getglobal(L, "f");
  // The userdata block holds the object's pointer. Dereferencing it as void** gives the C++ action
  // without a Lua call.
  auto* action = static_cast<Ref*>(*static_cast<void**>(lua_touserdata(L, -1)));
  // Pops the userdata so the stack is back to where it was before the lookup.
  lua_pop(L, 1);
  // The target node is made in C++, so the handler only sees it through the engine's conversion to
  // Lua.
  Node* node = Node::create();
  // Calls the engine entry directly, as a running CallFunc would, with the action and node read
  // above.
  LuaEngine::getInstance()->executeCallFuncActionEvent(action, node);
  // The handler must have run and seen the node as kt.Node. Here got would still be nil if the
  // handler was never called.
  EXPECT_EQ(run("assert(got == 'kt.Node', tostring(got))"), "");
}

// Error texts of the generated entries, word for word.
TEST_F(CoreTablesTest, ErrorTexts) {
  // Each case's call lists a function and then its arguments, self included, as for pcall. The
  // message is compared exactly, trailing newline and space included. The expected count in each
  // text is what the entry itself reports for its own argument check.
  const LuaErrorCase cases[] = {
      {"kt.Show.create, kt.Show, 1", "kt.Show:create has wrong number of arguments: 1, was expecting 0\n "},
      {"kt.RemoveSelf.create, kt.RemoveSelf, true, 1", "kt.RemoveSelf:create has wrong number of arguments: 2, was expecting 0\n "},
      {"kt.FlipX.create, kt.FlipX, 1", "invalid arguments in function 'lua_kite_FlipX_create'"},
      {"kt.FlipX.create, kt.FlipX", "kt.FlipX:create has wrong number of arguments: 0, was expecting 1\n "},
      {"kt.RotateTo.create, kt.RotateTo, 1, 'a'", "kt.RotateTo:create has wrong number of arguments: 2, was expecting 2"},
      {"kt.ScaleTo.create, kt.ScaleTo, 1", "kt.ScaleTo:create has wrong number of arguments: 1, was expecting 4"},
      {"kt.FadeTo.create, kt.FadeTo, 1", "kt.FadeTo:create has wrong number of arguments: 1, was expecting 2\n "},
      {"kt.ActionFloat.create, kt.ActionFloat, 1, 0, 100", "kt.ActionFloat:create has wrong number of arguments: 3, was expecting 4\n "},
      {"kt.OrbitCamera.create, kt.OrbitCamera, 1, 2, 3, 4, 5, 6", "kt.OrbitCamera:create has wrong number of arguments: 6, was expecting 7\n "},
      {"kt.CallFunc:create(print).setTargetCallback, kt.CallFunc:create(print)", "kt.CallFunc:setTargetCallback has wrong number of arguments: 0, was expecting 1 \n"},
      {"kt.Speed.create, kt.Speed, kt.Node:create(), 2", "invalid arguments in function 'lua_kite_Speed_create'"},
      {"kt.Event.new, kt.Event", "kt.Event:Event has wrong number of arguments: 0, was expecting 1 \n"},
      {"kt.Event.new, kt.Event, 'x'", "invalid arguments in function 'lua_kite_Event_constructor'"},
      {"kt.Touch:new().getId, kt.Touch:new(), 1", "kt.Touch:getID has wrong number of arguments: 1, was expecting 0 \n"},
      {"kt.EventDispatcher:new().pauseEventListenersForTarget, kt.EventDispatcher:new(), kt.Node:create(), true, 1",
       "kt.EventDispatcher:pauseEventListenersForTarget has wrong number of arguments: 3, was expecting 1 \n"},
      {"kt.Properties.parseColor, kt.Properties, 'x'", "kt.Properties:parseColor has wrong number of arguments: 1, was expecting 2"},
      {"kt.CardinalSplineTo.initWithDuration, kt.CatmullRomTo:create(1, {{x = 0, y = 0}, {x = 1, y = 1}}), 2, {}, 0.5",
       "invalid arguments in function 'lua_kite_CardinalSplineTo_initWithDuration'"},
  };
  // Streaming c.call into the failure names the exact case whose text differs.
  for (const auto& c : cases) EXPECT_EQ(luaErrorOf(L, "", c.call), c.message) << c.call;
}

// The curve eases of the action class list (on ActionEase, with only new and
// create), as a Lua list `curveEases`.
std::string curveEaseNames() {
  // Builds Lua source, not a value: a local table constructor that is later prepended to a chunk.
  std::string list = "local curveEases = {";
  // Walks the action class list that registration uses, so the names match what is actually in kt.
  for (const kite::LuaClass* c : kite::luaActionClasses())
    if (c->base == &kite::luaClassActionEase() && c->entries.size() == 2) list += "\"" + c->name + "\", ";
  // Closes the table constructor and ends the line, so the chunk that follows starts on a new
  // statement.
  return list + "}\n";
}

// Every class of the action class list is in kt after registration, under its
// own type.
TEST_F(CoreTablesTest, EveryListedActionClassIsInLua) {
  // Collects every listed class name as a quoted Lua string for the check below.
  std::string names;
  for (const kite::LuaClass* c : kite::luaActionClasses()) names += "\"" + c->name + "\", ";
  // The lower bound of 86 keeps the loop from passing if the list came back empty or short. Each
  // name must then be a table in kt.
  EXPECT_EQ(run("local names = {" + names + R"(}
    assert(#names >= 86, #names .. " action classes")
    for _, n in ipairs(names) do
      assert(type(kt[n]) == "table", n .. " is missing from kt")
    end
  )"), "");
}

// Each table's new gives an object typed as that table (not a base's new),
// and an init entry (or the table's first use) works on it.
TEST_F(CoreTablesTest, NewMakesBareObjectsThatInitFills) {
  // For each entry of cases, new must give an object whose type is that exact table. A new
  // inherited from a base would give the base's type instead. The init check then runs on that
  // bare object. Curve eases share the ease check, added after the count guard. Failures are
  // collected and sorted so the message is stable across pairs order. The Bezier tables are
  // checked apart, since {} cannot convert to their init argument and the call must fail with the
  // entry's own name.
  EXPECT_EQ(run(curveEaseNames() + R"(
    local function move() return kt.MoveBy:create(1, {x = 10, y = 0}) end
    local node = kt.Node:create()
    local function ease(o) return o:initWithAction(move()) and o:getInnerAction() ~= nil end
    local function rate(o) return o:initWithAction(move(), 2) and o:getRate() == 2 end
    local function elastic(o) return o:initWithAction(move(), 0.5) and o:getPeriod() == 0.5 end
    local function bounce(o) return ease(o) end
    local function listener(o) return o:init() == true end
    local cases = {
      Speed = function(o) return o:initWithAction(move(), 2) and o:getSpeed() == 2 end,
      Follow = function(o) return o:initWithTarget(node, {x = 0, y = 0, width = 10, height = 10}) and o:isBoundarySet() end,
      Sequence = function(o) return o:initWithTwoActions(move(), move()) and o:getDuration() == 2 end,
      Spawn = function(o) return o:initWithTwoActions(move(), kt.DelayTime:create(3)) and o:getDuration() == 3 end,
      Repeat = function(o) return o:initWithAction(move(), 3) and o:getDuration() == 3 end,
      RepeatForever = function(o) return o:initWithAction(move()) and o:getInnerAction() ~= nil end,
      RotateTo = function(o) return o:initWithDuration(2, 90, 45) and o:getDuration() == 2 end,
      RotateBy = function(o) return o:initWithDuration(2, 90, 45) end,
      MoveBy = function(o) return o:initWithDuration(1, {x = 1, y = 2}) end,
      MoveTo = function(o) return o:initWithDuration(1, {x = 1, y = 2}) end,
      SkewTo = function(o) return o:initWithDuration(1, 10, 20) end,
      SkewBy = function(o) return o:initWithDuration(1, 10, 20) end,
      JumpBy = function(o) return o:initWithDuration(1, {x = 1, y = 0}, 10, 2) end,
      JumpTo = function(o) return o:initWithDuration(1, {x = 1, y = 0}, 10, 2) end,
      ScaleTo = function(o) return o:initWithDuration(1, 2) end,
      ScaleBy = function(o) return o:initWithDuration(1, 2, 3) end,
      Blink = function(o) return o:initWithDuration(1, 3) end,
      FadeTo = function(o) return o:initWithDuration(1, 128) end,
      FadeIn = function(o) return o:initWithDuration(1, 255) and o:setReverseAction(kt.FadeTo:create(1, 0)) == o end,
      FadeOut = function(o) return o:initWithDuration(1, 0) and o:setReverseAction(kt.FadeTo:create(1, 255)) == o end,
      TintTo = function(o) return o:initWithDuration(1, 255, 0, 0) end,
      TintBy = function(o) return o:initWithDuration(1, -10, 0, 0) end,
      DelayTime = function(o) return o:initWithDuration(4) and o:getDuration() == 4 end,
      TargetedAction = function(o) return o:initWithTarget(node, move()) and o:getForcedTarget() == node end,
      ActionFloat = function(o) return o:initWithDuration(1, 0, 1, print) end,
      Animate = function(o) return o:initWithAnimation(kt.Animation:create()) and o:getAnimation() ~= nil end,
      Hide = function(o) local n = kt.Node:create() o:startWithTarget(n) o:update(1) return n:isVisible() == false end,
      Show = function(o)
        local n = kt.Node:create():setVisible(false) o:startWithTarget(n) o:update(1) return n:isVisible()
      end,
      ToggleVisibility = function(o)
        local n = kt.Node:create() o:startWithTarget(n) o:update(1) return n:isVisible() == false
      end,
      CallFunc = function(o) return o:execute() == o end,
      FlipX = function(o) return o:initWithFlipX(true) end,
      FlipY = function(o) return o:initWithFlipY(true) end,
      Place = function(o) return o:initWithPosition({x = 1, y = 2}) end,
      RemoveSelf = function(o) return o:init(false) end,
      OrbitCamera = function(o) return o:initWithDuration(1, 1, 0, 0, 90, 0, 0) end,
      -- only nil converts to a point array, which the engine refuses
      CardinalSplineTo = function(o) return o:initWithDuration(1, nil, 0.5) == false and o:getPoints() == nil end,
      CardinalSplineBy = function(o) return o:initWithDuration(1, nil, 0.5) == false end,
      EaseBezierAction = function(o) return ease(o) and o:setBezierParamer(0, 0.5, 0.5, 1) == o end,
      EaseIn = rate, EaseOut = rate, EaseInOut = rate,
      EaseElasticIn = elastic, EaseElasticOut = elastic, EaseElasticInOut = elastic,
      EaseBounceIn = bounce, EaseBounceOut = bounce, EaseBounceInOut = bounce,
      EventListenerKeyboard = listener, EventListenerMouse = listener,
      EventListenerTouchAllAtOnce = listener,
      EventListenerTouchOneByOne = function(o) return o:init() and o:setSwallowTouches(true):isSwallowTouches() end,
      EventListenerAcceleration = function(o) return o:init(print) == true end,
      -- no init is bound: a bare custom listener is never available
      EventListenerCustom = function(o) return o:checkAvailable() == false end,
      Layer = function(o) return o:init() end,
      LayerColor = function(o) return o:initWithColor({r = 1, g = 2, b = 3, a = 4}) and o:getOpacity() == 4 end,
      LayerGradient = function(o) return o:initWithColor({r = 1, g = 0, b = 0, a = 255}, {r = 0, g = 0, b = 1, a = 255}) end,
      LayerMultiplex = function(o) return o:initWithArray({kt.Layer:create()}) and o:getChildrenCount() == 1 end,
      ProtectedNode = function(o) return o:init() end,
      Camera = function(o) return o:initOrthographic(100, 100, 1, 10) and o:getFarPlane() == 10 end,
      SpotLight = function(o) return o:setRange(5):getRange() == 5 end,
      PointLight = function(o) return o:setRange(5):getRange() == 5 end,
      DirectionLight = function(o) return o:setEnabled(false):isEnabled() == false end,
      AmbientLight = function(o) return o:setIntensity(0.5):getIntensity() == 0.5 end,
    }
    assert(#curveEases >= 24, #curveEases .. " curve eases")
    for _, n in ipairs(curveEases) do
      cases[n] = ease
    end
    local failed = {}
    for name, init in pairs(cases) do
      local o = kt[name]:new()
      if tolua.type(o) ~= "kt." .. name then
        failed[#failed + 1] = name .. " is " .. tostring(tolua.type(o))
      elseif not init(o) then
        failed[#failed + 1] = name .. ": init failed"
      end
    end
    table.sort(failed)
    assert(#failed == 0, table.concat(failed, ", "))
    -- the Bezier tables' init takes a structure Lua cannot give
    for _, n in ipairs({"BezierBy", "BezierTo"}) do
      local o = kt[n]:new()
      assert(tolua.type(o) == "kt." .. n)
      local ok, e = pcall(o.initWithDuration, o, 1, {})
      assert(not ok and e == "invalid arguments in function 'lua_kite_" .. n .. "_initWithDuration'", e)
    end
  )"), "");
}

// A bare sequence filled by initWithTwoActions runs both actions on a node.
TEST_F(CoreTablesTest, BareSequenceFilledByInitRuns) {
  // Two one-second moves make a two-second sequence. step(0) starts it, the first step(1) finishes
  // the move to x = 10, and the second finishes the move to y = 5. The node should end at (10, 5),
  // within 1e-4, with the sequence done.
  EXPECT_EQ(run(R"(
    local node = kt.Node:create()
    local seq = kt.Sequence:new()
    assert(seq:initWithTwoActions(kt.MoveBy:create(1, {x = 10, y = 0}), kt.MoveBy:create(1, {x = 0, y = 5})))
    seq:startWithTarget(node)
    seq:step(0) seq:step(1) seq:step(1)
    local x, y = node:getPositionX(), node:getPositionY()
    assert(math.abs(x - 10) < 1e-4 and math.abs(y - 5) < 1e-4, x .. "," .. y)
    assert(seq:isDone())
  )"), "");
}

// A bare action that no init filled can still be copied, reversed (nil
// where there is nothing to copy), started, stepped and stopped.
TEST_F(CoreTablesTest, BareActionsRunWithoutInit) {
  // Each bare action is cloned, reversed, started on a fresh sprite, stepped through half a second
  // and stopped. Another bare one is then run by the sprite and stopped. Most results are not
  // looked at: the chunk only has to finish without a Lua error. The last two assertions pin the
  // cases that give nil, a bare Animate's clone and a bare CardinalSplineBy's reverse.
  EXPECT_EQ(run(R"(
    local names = {"Speed", "Follow", "Sequence", "Repeat", "RepeatForever", "Spawn", "RotateTo", "RotateBy",
                   "MoveBy", "MoveTo", "SkewTo", "SkewBy", "JumpBy", "JumpTo", "BezierBy", "BezierTo", "ScaleTo",
                   "ScaleBy", "Blink", "FadeTo", "FadeIn", "FadeOut", "TintTo", "TintBy", "DelayTime", "Animate",
                   "TargetedAction", "ActionFloat", "Hide", "Show", "ToggleVisibility", "CallFunc", "FlipX",
                   "FlipY", "Place", "RemoveSelf", "OrbitCamera", "CardinalSplineTo", "CardinalSplineBy",
                   "EaseIn", "EaseElasticIn", "EaseBounceInOut", "EaseBezierAction", "EaseSineIn"}
    for _, n in ipairs(names) do
      local a = kt[n]:new()
      a:clone() a:reverse()
      local sprite = kt.Sprite:create()
      a:startWithTarget(sprite) a:step(0) a:step(0.5) a:stop()
      sprite:runAction(kt[n]:new()) sprite:stopAllActions()
    end
    assert(kt.Animate:new():clone() == nil and kt.CardinalSplineBy:new():reverse() == nil)
    assert(kt.CardinalSplineTo:new():updatePosition({x = 1, y = 2}))
  )"), "");
}

// new on these tables takes no arguments and reports its arity under the Class:Class name. Init
// entries on bare objects report their own name.
TEST_F(CoreTablesTest, NewErrorTexts) {
  // Same layout as ErrorTexts: a pcall-style call list and the exact message expected.
  const LuaErrorCase cases[] = {
      {"kt.Sequence.new, kt.Sequence, 1", "kt.Sequence:Sequence has wrong number of arguments: 1, was expecting 0 \n"},
      {"kt.Animate.new, kt.Animate, 1", "kt.Animate:Animate has wrong number of arguments: 1, was expecting 0 \n"},
      {"kt.EventListenerKeyboard.new, kt.EventListenerKeyboard, 1",
       "kt.EventListenerKeyboard:EventListenerKeyboard has wrong number of arguments: 1, was expecting 0 \n"},
      {"kt.EventListenerKeyboard:new().init, kt.EventListenerKeyboard:new(), 1",
       "kt.EventListenerKeyboard:init has wrong number of arguments: 1, was expecting 0 \n"},
      {"kt.Sequence:new().initWithTwoActions, kt.Sequence:new(), kt.MoveBy:create(1, {}), 'x'",
       "invalid arguments in function 'lua_kite_Sequence_initWithTwoActions'"},
  };
  // Each failure carries its call text so the mismatching case is named.
  for (const auto& c : cases) EXPECT_EQ(luaErrorOf(L, "", c.call), c.message) << c.call;
}

// Types and stored values; a reverse is the interval action it is, without the
// grid entries; no grid before a start.
TEST_F(CoreTablesTest, GridEntriesAnswer) {
  // A grid action's reverse is typed only as kt.ActionInterval and has no getGrid. Before a start
  // there is no grid, so getGrid is nil and the grid rect is zero-sized. FlipX3D accepts a 1 by 1
  // size and refuses 2 by 1. FadeOutTRTiles at tile (1, 1) of a 2 by 2 grid and time 1 must give
  // (2/4)^6 = 0.015625. The bottom-left variant gives 0 for the same input. A fresh ActionManager
  // returns an empty table of paused targets, which resumeTargets takes back.
  EXPECT_EQ(run(R"(
    local function is(v, t) assert(tolua.type(v) == t, tostring(tolua.type(v)) .. " ~= " .. t) end
    local size = {width = 10, height = 10}
    local waves = kt.Waves3D:create(2, size, 5, 40)
    is(waves, "kt.Waves3D")
    assert(waves:setAmplitude(12.5):getAmplitude() == 12.5)
    is(waves:reverse(), "kt.ActionInterval")
    assert(waves:reverse().getGrid == nil, "the grid entries stay off a reverse")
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
TEST_F(CoreTablesTest, GridErrorTexts) {
  // Cases for the grid tables, tiles, the action manager and NodeGrid, each with the exact message
  // its entry raises.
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
  // c.call is streamed into each failure so the case is named.
  for (const auto& c : cases) EXPECT_EQ(luaErrorOf(L, "", c.call), c.message) << c.call;
}

// kt.Animate: its six entries, and frames shown on a sprite as it steps.
TEST_F(CoreTablesTest, AnimateEntries) {
  // Two frames of 0.5 seconds give an Animate of duration 1. After step(0) and then step(0.6), 0.6
  // of the second has passed, which is beyond the first frame's half. The current frame index is
  // therefore 1 and the sprite shows f2. create(nil) gives nil, and a bare Animate has no
  // animation and frame index 0 until initWithAnimation gets a real one. initWithAnimation(nil)
  // returns false.
  EXPECT_EQ(run(R"(
    local tex = kt.Texture2D:new()
    local f1 = kt.SpriteFrame:createWithTexture(tex, {x = 0, y = 0, width = 4, height = 4})
    local f2 = kt.SpriteFrame:createWithTexture(tex, {x = 4, y = 0, width = 4, height = 4})
    local anim = kt.Animation:createWithSpriteFrames({f1, f2}, 0.5)
    local a = kt.Animate:create(anim)
    assert(tolua.type(a) == "kt.Animate" and a:getAnimation() == anim and a:getDuration() == 1)
    assert(kt.Animate:create(nil) == nil)
    local sprite = kt.Sprite:create()
    a:startWithTarget(sprite)
    a:step(0) a:step(0.6)
    assert(a:getCurrentFrameIndex() == 1 and sprite:getSpriteFrame() == f2)
    assert(tolua.type(a:clone()) == "kt.Animate" and tolua.type(a:reverse()) == "kt.Animate")
    local other = kt.Animation:create()
    assert(a:setAnimation(other) == a and a:getAnimation() == other)
    local bare = kt.Animate:new()
    assert(bare:getAnimation() == nil and bare:getCurrentFrameIndex() == 0)
    assert(bare:initWithAnimation(nil) == false)
    assert(bare:initWithAnimation(anim) and bare:getAnimation() == anim and bare:getDuration() == 1)
    assert(kt.Animate.getDuration == kt.ActionInterval.getDuration)
  )"), "");
}


// A function given where the binding ignores a callback is accepted and
// never called; the first such call of each entry says so once, naming the
// hook that is called, and nil says nothing.
TEST_F(CoreTablesTest, IgnoredCallbacksAreNamedOnce) {
  // One entry whose callback argument is taken but never called.
  struct Case {
    // Name the log line must start its message with.
    const char* entry;
    const char* call;  // %s: the argument in the callback's place
    // Name of the entry that is called instead, which the log line must mention.
    const char* hook;
  };
  // The four Node setters point to registerScriptHandler. Both ActionFloat entries point to
  // scheduleScriptFunc, and create's case also calls update(0.5) to show the function stays
  // uncalled even while the action runs.
  const Case cases[] = {
      {"kt.Node:setOnEnterCallback", "kt.Node:create():setOnEnterCallback(%s)", "kt.Node:registerScriptHandler"},
      {"kt.Node:setOnExitCallback", "kt.Node:create():setOnExitCallback(%s)", "kt.Node:registerScriptHandler"},
      {"kt.Node:setonEnterTransitionDidFinishCallback",
       "kt.Node:create():setonEnterTransitionDidFinishCallback(%s)", "kt.Node:registerScriptHandler"},
      {"kt.Node:setonExitTransitionDidStartCallback", "kt.Node:create():setonExitTransitionDidStartCallback(%s)",
       "kt.Node:registerScriptHandler"},
      {"kt.ActionFloat:create", "kt.ActionFloat:create(1, 0, 100, %s):update(0.5)",
       "kt.Scheduler:scheduleScriptFunc"},
      {"kt.ActionFloat:initWithDuration", "kt.ActionFloat:new():initWithDuration(1, 0, 100, %s)",
       "kt.Scheduler:scheduleScriptFunc"},
  };
  // Each case runs under a fresh LogCapture, so only its own log lines are counted.
  for (const Case& c : cases) {
    // Names the entry in any failure inside the loop.
    SCOPED_TRACE(c.entry);
    // Scoped to one iteration, so lines from other cases are not seen.
    LogCapture log;
    // Uses call as the format string, so each call holds exactly one %s, filled with the
    // argument's Lua source.
    auto code = [&](const char* argument) {
      // The longest call here, with the function literal in its place, is under 100 characters,
      // well inside this buffer.
      char text[200];
      std::snprintf(text, sizeof text, c.call, argument);
      return std::string(text);
    };
    // Passing nil must run and log nothing.
    ASSERT_EQ(run(code("nil")), "");
    // An empty log proves nil produced no notice.
    EXPECT_TRUE(log.lines().empty());
    // Two non-nil functions go to the same entry in one chunk. Neither may be called, and the
    // notice below must still appear only once.
    ASSERT_EQ(run("called = false " + code("function() called = true end") + " " + code("print") +
                  " assert(not called)"),
              "");
    // Counts the log lines carrying this entry's notice text.
    int lines = 0;
    // Lines from other messages are skipped by the find on the notice text.
    for (const std::string& line : log.lines())
      if (line.find(std::string(c.entry) + ": the function given is not called") != std::string::npos) {
        // Counts one notice line for this entry.
        ++lines;
        // The counted line must also name the hook that is called instead.
        EXPECT_NE(line.find(c.hook), std::string::npos) << line;
      }
    // Exactly one line: the second function given must not log again.
    EXPECT_EQ(lines, 1);
  }
}

}  // namespace
}  // namespace kite::test
