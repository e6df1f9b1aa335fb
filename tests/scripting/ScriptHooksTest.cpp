// Scripts driving the real engine through the hand-written hooks: node
// events and updates, scheduled functions, listeners fed injected touches,
// keys, mouse and custom events, layer input, call-function actions with
// data, eases, splines, composites, user defaults and file text. The
// director runs fixed steps of 1/60 s on a fake clock.
#include <gtest/gtest.h>

#include <lua.hpp>
#include <fstream>
#include <string>

#include "LuaErrorCases.h"
#include "app/Director.h"
#include "foundation/AutoreleasePool.h"
#include "foundation/EventAcceleration.h"
#include "foundation/EventDispatcher.h"
#include "foundation/EventKeyboard.h"
#include "foundation/FileUtils.h"
#include "foundation/LegacyDictionary.h"
#include "foundation/UserDefault.h"
#include "nodes/Action.h"
#include "nodes/Layer.h"
#include "nodes/Sprite.h"
#include "nodes/SpriteBatchNode.h"
#include "renderer/Texture2D.h"
#include "scripting/lua-bindings/classes/lua_kite_Node.h"
#include "scripting/lua-bindings/manual/LuaBindingToolkit.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/lua_kite_manual.h"
#include "support/FakeClock.h"
#include "support/GLTestContext.h"
#include "support/TempDir.h"
#include "support/TestGLView.h"

namespace kite::test {
namespace {

// Each frames() step advances the fake clock by this amount before one main loop pass, so an
// update sees a dt of about 0.0167 s. NodeEventsAndUpdates checks lastDt against 1/60 within 1e-4.
constexpr float kStep = 1.0f / 60;

// Fixture that installs the Lua engine as the script engine and gives the director a 480 by 320
// test view. It makes sure the Layer, Sprite and SpriteBatchNode class tables exist. Tests drive
// it through run or eval for Lua, frames for time, and touch or dispatch for input, then read
// engine objects back through object.
class ScriptHooksTest : public GLTest {
 protected:
  // GLTest::SetUp must run first; when it skips the test, nothing here runs and L stays null,
  // which TearDown relies on.
  void SetUp() override {
    GLTest::SetUp();
    if (IsSkipped()) return;
    auto* engine = LuaEngine::getInstance();
    // The engine is installed before any script runs, so the bindings' hooks reach this Lua state.
    ScriptEngineManager::getInstance()->setScriptEngine(engine);
    // Every helper below works on this state; TearDown takes a non-null L as the sign that SetUp
    // got past the skip.
    L = engine->getStack()->getState();
    view = TestGLView::create(480, 320);
    Director::getInstance()->setOpenGLView(view);
    // Runs last because it needs L; the hooks it installs are what the layer and batch node tests
    // call.
    ensureLayerTable();
  }
  void TearDown() override {
    // Skipped tests never set L and have no engine or view to take down.
    if (!L) return;
    lua_settop(L, 0);
    // One more main loop pass follows end, and only then is the pool drained.
    Director::getInstance()->end();
    Director::getInstance()->mainLoop();
    // Draining the pool before the script engine is removed means objects freed by the drain die
    // while the engine is still installed.
    PoolManager::getInstance()->getCurrentPool()->clear();
    ScriptEngineManager::getInstance()->removeScriptEngine();
  }

  // The layer and sprite class tables come with their own bindings; minimal
  // ones stand in where those are not registered, so the hooks have a home.
  void ensureTable(const LuaClass& table, void (*hooks)(lua_State*)) {
    // luaL_getmetatable pushes the registry entry for the type name, which is nil when no binding
    // registered that class yet.
    luaL_getmetatable(L, table.luaType.c_str());
    const bool known = lua_istable(L, -1);
    lua_pop(L, 1);
    // Tables that the generated bindings already registered are left alone, hooks included.
    if (known) return;
    // Registration goes into the globals table; the begin and end calls bracket it, and the pop
    // below removes the pushed globals, so the stack ends as it started.
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    luaBeginModuleKt(L);
    luaRegisterClass(L, table);
    luaEndModuleKt(L);
    lua_pop(L, 1);
    // Hooks are added only after the class table exists, since they are attached to it.
    if (hooks) hooks(L);
  }
  void ensureLayerTable() {
    // Static, so each class description is built once per process and reused by every test's
    // SetUp; all three derive from the Node class table.
    static const LuaClass layer =
        LuaClassBuilder<Layer>("Layer", &luaClassNode()).statics("create", &Layer::create).build();
    static const LuaClass sprite = LuaClassBuilder<Sprite>("Sprite", &luaClassNode()).build();
    static const LuaClass batch = LuaClassBuilder<SpriteBatchNode>("SpriteBatchNode", &luaClassNode()).build();
    // Layer gets the layer hooks (touch, keypad and accelerometer handlers), Sprite none, and the
    // batch node the hook behind getDescendants.
    ensureTable(layer, luaAddLayerHooks);
    ensureTable(sprite, nullptr);
    ensureTable(batch, luaAddBatchNodeHooks);
  }

  // Returns an empty string on success and the error message otherwise, so tests write
  // ASSERT_EQ(run(...), ""). The stack is always cleared, leaving the next call with an empty
  // stack.
  std::string run(const std::string& code) {
    std::string out;
    if (luaL_dostring(L, code.c_str()) != 0) out = lua_tostring(L, -1);
    lua_settop(L, 0);
    return out;
  }
  // The engine object a Lua global holds.
  Ref* object(const char* name) {
    // Requires the global to hold a full userdata whose block starts with the object pointer; only
    // that first pointer is read.
    lua_getglobal(L, name);
    auto* p = *static_cast<Ref**>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return p;
  }
  // Wraps the expression in tostring, so every result comes back as text. For example,
  // eval("ticks") after two updates gives "2", and a failing expression gives "error: " followed
  // by the message.
  std::string eval(const std::string& expr) {
    std::string out;
    if (luaL_dostring(L, ("return tostring(" + expr + ")").c_str()) != 0) out = "error: ";
    out += lua_tostring(L, -1);
    lua_settop(L, 0);
    return out;
  }
  void frames(int n) {
    // frames(3) means three clock steps and three main loop passes, in that order.
    for (int i = 0; i < n; ++i) {
      clock.advance(kStep);
      Director::getInstance()->mainLoop();
    }
  }
  // Phase 0 begins, 1 moves, and any other value ends a single touch. The id is the platform id;
  // the Touch seen in Lua reports its own id, 0 in the one-by-one test, where the platform id is
  // 5.
  void touch(int phase, float x, float y, intptr_t id = 1) {
    intptr_t ids[] = {id};
    float xs[] = {x}, ys[] = {y};
    if (phase == 0) view->handleTouchesBegin(1, ids, xs, ys);
    else if (phase == 1) view->handleTouchesMove(1, ids, xs, ys);
    else view->handleTouchesEnd(1, ids, xs, ys);
  }
  // Takes over the caller's reference: callers pass a freshly made event, which is released after
  // dispatch.
  void dispatch(Event* event) {
    Director::getInstance()->getEventDispatcher()->dispatchEvent(event);
    event->release();
  }

  // Source of time for frames(); each step moves it forward by kStep.
  FakeClock clock;
  TestGLView* view = nullptr;
  // Null until SetUp gets past the skip check.
  lua_State* L = nullptr;
};

// A running scene's node gets enter, per-frame updates that stop when
// unscheduled, exit and cleanup; the two-number and callback forms work.
TEST_F(ScriptHooksTest, NodeEventsAndUpdates) {
  // Sets up a scene with one node that records its script events and counts updates scheduled at
  // priority 0. Also checks that the director comes back as the same Lua value each time, that
  // getReferenceCount is not reachable from Lua, and that the view is a ready 480 by 320
  // kt.GLView.
  ASSERT_EQ(run(R"(
    events, ticks = {}, 0
    scene = kt.Scene:create()
    node = kt.Node:create()
    node:registerScriptHandler(function(e) events[#events + 1] = e end)
    node:scheduleUpdateWithPriorityLua(function(dt) ticks = ticks + 1; lastDt = dt end, 0)
    scene:addChild(node)
    kt.Director:getInstance():runWithScene(scene)
    assert(kt.Director:getInstance() == kt.Director:getInstance())
    assert(kt.Director:getInstance().getReferenceCount == nil)
    local view = kt.Director:getInstance():getOpenGLView()
    assert(tolua.type(view) == "kt.GLView" and view:getFrameSize().width == 480 and view:isOpenGLReady())
  )"), "");
  // Three passes are enough for the scene to be entered and its transition to finish.
  frames(3);
  EXPECT_EQ(eval("table.concat(events, ',')"), "enter,enterTransitionFinish");
  EXPECT_EQ(eval("ticks"), "2");  // the first frame's update runs before the scene is entered
  // With the fake clock, dt equals the fixed step.
  EXPECT_EQ(eval("math.abs(lastDt - 1/60) < 1e-4"), "true");
  // After unscheduling, two more frames leave the count at 2.
  ASSERT_EQ(run("node:unscheduleUpdate()"), "");
  frames(2);
  EXPECT_EQ(eval("ticks"), "2");
  // Replacing the scene makes the old node go through exitTransitionStart, exit and cleanup within
  // two frames; these are appended after the first two events.
  ASSERT_EQ(run("kt.Director:getInstance():replaceScene(kt.Scene:create())"), "");
  frames(2);
  EXPECT_EQ(eval("table.concat(events, ',')"), "enter,enterTransitionFinish,exitTransitionStart,exit,cleanup");

  // Covers the return values: setters return the node for chaining, and getPosition ignores its
  // arguments. setContentSize with a single number returns nothing and leaves the size unchanged.
  // enumerateChildren stops once the callback returns true, here at the second of three children.
  // A second registerScriptHandler replaces the first, whose function would raise an error if
  // called.
  EXPECT_EQ(run(R"(
    assert(kt.Scene:create():getPhysicsWorld() == nil)
    local n = kt.Node:create():setPosition(10, 20)
    local x, y = n:getPosition(1, 2)
    assert(x == 10 and y == 20)
    assert(n:setContentSize(100, 50) == n)
    assert(n:getContentSize().width == 100 and n:getContentSize().height == 50)
    assert(select('#', n:setContentSize(7)) == 0 and n:getContentSize().width == 100)
    n:setContentSize({width = 3, height = 4}); assert(n:getContentSize().height == 4)
    n:setAnchorPoint(0, 1); assert(n:getAnchorPoint().y == 1)
    for i = 1, 3 do n:addChild(kt.Node:create(), 0, "child") end
    local seen = 0
    assert(n:enumerateChildren("child", function(c) seen = seen + 1; return seen == 2 end) == n)
    assert(seen == 2)
    local replaced = 0
    n:registerScriptHandler(function() error("replaced handler called") end)
    n:registerScriptHandler(function() replaced = replaced + 1 end)
    kt.Director:getInstance():getRunningScene():addChild(n)
    _G.replacedCalls = function() return replaced end
  )"), "");
  frames(1);
  // At least one event reached the replacing handler after the node joined the running scene.
  EXPECT_EQ(eval("replacedCalls() >= 1"), "true");
}

// Scheduled script functions run every frame until their entry is unscheduled.
TEST_F(ScriptHooksTest, ScheduledScriptFunctions) {
  // scheduleScriptFunc takes the function, an interval and a paused flag and returns a number
  // entry id. The paused entry raises an error if it ever runs.
  ASSERT_EQ(run(R"(
    calls = 0
    local s = kt.Director:getInstance():getScheduler()
    entry = s:scheduleScriptFunc(function(dt) calls = calls + 1 end, 0, false)
    pausedEntry = s:scheduleScriptFunc(function() error("paused entry ran") end, 0, true)
    assert(type(entry) == "number" and entry ~= pausedEntry)
  )"), "");
  frames(3);
  EXPECT_EQ(eval("calls"), "2");  // the first update starts the timer
  // Unscheduling by entry id stops further calls; two more frames leave calls at 2.
  ASSERT_EQ(run("kt.Director:getInstance():getScheduler():unscheduleScriptEntry(entry)"), "");
  frames(2);
  EXPECT_EQ(eval("calls"), "2");
}

// A one-by-one listener claims a touch when its began handler answers a
// value converting to a non-zero integer, and then gets the moves and end.
TEST_F(ScriptHooksTest, OneByOneTouchListenerClaims) {
  // answer is the Lua expression the began handler returns; claims says whether the listener
  // should then see the moves and the end.
  struct Case {
    const char* answer;
    bool claims;
  };
  // true, 1 and '2' claim the touch; false, nil, 0 and 'x' do not.
  const Case cases[] = {{"true", true}, {"1", true}, {"'2'", true},  {"false", false},
                        {"nil", false}, {"0", false}, {"'x'", false}};
  // Each pass removes the previous listener first, so exactly one listener receives the injected
  // touches. The ended handler's code is given as the string "42" and is accepted like a number.
  for (const Case& c : cases) {
    ASSERT_EQ(run(std::string(R"(
      log = {}
      local d = kt.Director:getInstance():getEventDispatcher()
      if listener then d:removeEventListener(listener) end
      listener = kt.EventListenerTouchOneByOne:create()
      listener:registerScriptHandler(function(t, e)
        assert(tolua.type(t) == "kt.Touch" and tolua.type(e) == "kt.EventTouch")
        log[#log + 1] = "began" return )") + c.answer + R"( end, 40)
      listener:registerScriptHandler(function(t) log[#log + 1] = "moved" end, 41)
      listener:registerScriptHandler(function(t) log[#log + 1] = "ended:" .. t:getId() end, "42")
      d:addEventListenerWithFixedPriority(listener, 1)
    )"), "") << c.answer;
    // Begin, move and end with platform id 5 at nearby points.
    touch(0, 10, 10, 5);
    touch(1, 12, 12, 5);
    touch(2, 12, 12, 5);
    // A claimed touch logs all three phases; an unclaimed one logs only began.
    EXPECT_EQ(eval("table.concat(log, ',')"), c.claims ? "began,moved,ended:0" : "began") << c.answer;
  }
}

// All-at-once listeners get their touches as an array; keyboard, mouse and
// custom events dispatched from Lua reach their handlers.
TEST_F(ScriptHooksTest, AllAtOnceKeyboardMouseAndCustomEvents) {
  // The all-at-once listener gets only a handler under code 44, so one begin and end pair adds a
  // single entry. Custom listeners are made both through create with a name and through
  // addCustomEventListener.
  ASSERT_EQ(run(R"(
    log = {}
    local d = kt.Director:getInstance():getEventDispatcher()
    local all = kt.EventListenerTouchAllAtOnce:create()
    all:registerScriptHandler(function(touches, e)
      log[#log + 1] = "touches:" .. #touches .. ":" .. tolua.type(touches[1]) end, 44)
    d:addEventListenerWithFixedPriority(all, 1)
    local keys = kt.EventListenerKeyboard:create()
    keys:registerScriptHandler(function(code, e) log[#log + 1] = "key:" .. code end, 39)
    d:addEventListenerWithFixedPriority(keys, 1)
    local mouse = kt.EventListenerMouse:create()
    mouse:registerScriptHandler(function(e) log[#log + 1] = "down:" .. e:getCursorX() end, 48)
    mouse:registerScriptHandler(function(e) log[#log + 1] = "scroll:" .. e:getScrollY() end, 51)
    d:addEventListenerWithFixedPriority(mouse, 1)
    local custom = kt.EventListenerCustom:create("boom", function(e)
      log[#log + 1] = "custom:" .. e:getEventName() end)
    d:addEventListenerWithFixedPriority(custom, 1)
    assert(d:addCustomEventListener("other", function(e) log[#log + 1] = "added:" .. e:getEventName() end))
  )"), "");
  // One touch begins and ends at (5, 5); the array handed to Lua holds one kt.Touch.
  touch(0, 5, 5);
  touch(2, 5, 5);
  // Events are built in Lua and dispatched there in the same order the expected log lists them.
  ASSERT_EQ(run(R"(
    local d = kt.Director:getInstance():getEventDispatcher()
    d:dispatchEvent(kt.EventKeyboard:new(7, false))
    local m = kt.EventMouse:new(1) m:setCursorPosition(3, 4)
    d:dispatchEvent(m)
    local s = kt.EventMouse:new(4) s:setScrollData(0, 2)
    d:dispatchEvent(s)
    d:dispatchEvent(kt.EventCustom:new("boom"))
    d:dispatchEvent(kt.EventCustom:new("other"))
  )"), "");
  // Mouse event type 1 reaches the code 48 handler with cursor x 3, and type 4 reaches the code 51
  // handler with scroll y 2.
  EXPECT_EQ(eval("table.concat(log, ',')"), "touches:1:kt.Touch,key:7,down:3,scroll:2,custom:boom,added:other");

  // Accelerometer listeners get the event and the sample's four numbers.
  ASSERT_EQ(run(R"(
    log = {}
    local acc = kt.EventListenerAcceleration:create(function(e, x, y, z, t)
      log[#log + 1] = tolua.type(e) .. ":" .. x .. "/" .. y .. "/" .. z .. "/" .. t end)
    kt.Director:getInstance():getEventDispatcher():addEventListenerWithFixedPriority(acc, 1)
  )"), "");
  // The four sample fields reach the Lua function as numbers after the event; Lua prints 0.5, -1,
  // 2 and 9 as shown.
  Acceleration sample;
  sample.x = 0.5;
  sample.y = -1;
  sample.z = 2;
  sample.timestamp = 9;
  dispatch(new EventAcceleration(sample));
  EXPECT_EQ(eval("table.concat(log, ',')"), "kt.EventAcceleration:0.5/-1/2/9");
}

// A clone carries its own references to the source's functions: each side
// keeps working when the other goes.
TEST_F(ScriptHooksTest, ClonedListenersKeepSeparateHandlers) {
  // Only the copy is added to the dispatcher, so any touch log entries must come from the copy's
  // handlers. The copy keeps the swallowing flag.
  ASSERT_EQ(run(R"(
    log = {}
    src = kt.EventListenerTouchOneByOne:create()
    src:setSwallowTouches(true)
    src:registerScriptHandler(function() log[#log + 1] = "began" return true end, 40)
    src:registerScriptHandler(function() log[#log + 1] = "ended" end, 42)
    copy = src:clone()
    assert(tolua.type(copy) == "kt.EventListenerTouchOneByOne" and copy ~= src and copy:isSwallowTouches())
    assert(kt.EventListenerMouse:create():clone() ~= nil)
    kt.Director:getInstance():getEventDispatcher():addEventListenerWithFixedPriority(copy, 1)
  )"), "");
  // Handler ids are read straight from the registry, keyed by object address and handler kind.
  auto* mgr = ScriptHandlerMgr::getInstance();
  using K = ScriptHandlerMgr::HandlerType;
  void* src = object("src");
  void* copy = object("copy");
  // The copy holds its own reference for began, different from the source's; the source had no
  // moved handler, so the copy has none either.
  EXPECT_NE(mgr->getObjectHandler(src, K::EVENT_TOUCH_BEGAN), mgr->getObjectHandler(copy, K::EVENT_TOUCH_BEGAN));
  EXPECT_NE(mgr->getObjectHandler(copy, K::EVENT_TOUCH_BEGAN), 0);
  EXPECT_EQ(mgr->getObjectHandler(copy, K::EVENT_TOUCH_MOVED), 0);
  PoolManager::getInstance()->getCurrentPool()->clear();  // the source dies here
  // Touches after the source is freed still reach the copy's began and ended handlers.
  touch(0, 1, 1);
  touch(2, 1, 1);
  EXPECT_EQ(eval("table.concat(log, ',')"), "began,ended");
}

// The registry keeps no pair for a dead object, so an object made later at
// the same address starts with none: neither for a listener that dies after
// its engine went, nor for a call-function copy that never reached Lua.
TEST_F(ScriptHooksTest, DeadObjectsLeaveNoHandlers) {
  using K = ScriptHandlerMgr::HandlerType;
  auto* mgr = ScriptHandlerMgr::getInstance();
  ASSERT_EQ(run(R"(
    listener = kt.EventListenerTouchOneByOne:create()
    listener:registerScriptHandler(function() return true end, 40)
    listener:registerScriptHandler(function() end, 41)
    action = kt.CallFunc:create(function() end)
  )"), "");
  // Retained so the listener survives the pool drain below and can be released later, after the
  // engine is removed.
  Ref* listener = object("listener");
  listener->retain();
  // The clone is made in C++ and is never pushed to Lua, yet it already has its own CALLFUNC
  // handler.
  auto* copy = static_cast<Action*>(object("action"))->clone();
  ASSERT_NE(mgr->getObjectHandler(copy, K::CALLFUNC), 0);
  copy->retain();
  // The drain leaves the retained clone alive; the release below is its last reference.
  PoolManager::getInstance()->getCurrentPool()->clear();
  copy->release();  // never pushed to Lua
  // The freed clone's address is used only as a lookup key here.
  EXPECT_EQ(mgr->getObjectHandler(copy, K::CALLFUNC), 0);

  ASSERT_NE(mgr->getObjectHandler(listener, K::EVENT_TOUCH_MOVED), 0);
  // The stack is emptied before the engine goes, since L is re-read once the engine is installed
  // again.
  lua_settop(L, 0);
  ScriptEngineManager::getInstance()->removeScriptEngine();
  // The last reference goes while no script engine is installed.
  listener->release();  // dies with no engine installed
  auto* engine = LuaEngine::getInstance();
  ScriptEngineManager::getInstance()->setScriptEngine(engine);
  // The fixture's helpers use L, so it is taken again from the reinstalled engine's stack.
  L = engine->getStack()->getState();
  // Neither kind the dead listener had registered remains under its address.
  for (K kind : {K::EVENT_TOUCH_BEGAN, K::EVENT_TOUCH_MOVED})
    EXPECT_EQ(mgr->getObjectHandler(listener, kind), 0) << static_cast<int>(kind);
}

// A layer's touch handler in both modes, rebuilt when mode, priority or
// swallowing change; the back key and accelerometer samples reach Lua.
TEST_F(ScriptHooksTest, LayerInputHooks) {
  // By default, enabling touch gives one-by-one mode (touch mode 1) with swallowing. Before a
  // handler is registered, isTouchEnabled returns no value at all.
  ASSERT_EQ(run(R"(
    log = {}
    scene = kt.Scene:create()
    layer = kt.Layer:create()
    scene:addChild(layer)
    kt.Director:getInstance():runWithScene(scene)
    assert(select('#', layer:isTouchEnabled()) == 0)
    layer:registerScriptTouchHandler(function(phase, x, y)
      log[#log + 1] = phase .. ":" .. math.floor(x) return true end)
    layer:setTouchEnabled(true)
    assert(layer:isTouchEnabled() == true and layer:getTouchMode() == 1 and layer:isSwallowsTouches() == true)
  )"), "");
  // One frame first, so the scene is running before touches arrive.
  frames(1);
  touch(0, 30, 40);
  touch(1, 31, 40);
  touch(2, 32, 40);
  // The one-by-one handler gets the phase name and coordinates; x is floored to 30, 31 and 32.
  EXPECT_EQ(eval("table.concat(log, ',')"), "began:30,moved:31,ended:32");

  // All at once: one array of x, y, id triples; fixed priority -1.
  ASSERT_EQ(run(R"(
    log = {}
    layer:registerScriptTouchHandler(function(phase, t)
      log[#log + 1] = phase .. ":" .. #t .. ":" .. math.floor(t[1]) end, true, -1, false)
    assert(layer:getTouchMode() == 0 and layer:isSwallowsTouches() == false)
  )"), "");
  touch(0, 50, 60);
  touch(2, 51, 60);
  // All-at-once handlers get a flat array of x, y and id per touch, so #t is 3 for one touch and
  // t[1] is its x.
  EXPECT_EQ(eval("table.concat(log, ',')"), "began:3:50,ended:3:51");
  lua_getglobal(L, "layer");
  auto* layer = static_cast<Layer*>(static_cast<Ref*>(*static_cast<void**>(lua_touserdata(L, -1))));
  lua_pop(L, 1);
  // The layer keeps its listeners in a dictionary set as its user object, under one key per mode.
  auto* settings = dynamic_cast<__Dictionary*>(layer->getUserObject());
  ASSERT_NE(settings, nullptr);
  auto* all = dynamic_cast<EventListener*>(settings->objectForKey("touchListenerAllAtOnce"));
  ASSERT_NE(all, nullptr);
  EXPECT_EQ(all->getFixedPriority(), -1);
  // Switching mode removes the one-by-one listener, so only the all-at-once one remains.
  EXPECT_EQ(settings->objectForKey("touchListenerOneByOne"), nullptr);
  // Unregistering drops the handler, so touches add nothing, while touch stays enabled ("0true").
  ASSERT_EQ(run("log = {} layer:unregisterScriptTouchHandler()"), "");
  touch(0, 50, 60);
  touch(2, 50, 60);
  EXPECT_EQ(eval("#log .. tostring(layer:isTouchEnabled())"), "0true");

  // The keypad handler receives a name rather than a key code.
  ASSERT_EQ(run(R"(
    log = {}
    layer:registerScriptKeypadHandler(function(k) log[#log + 1] = k end)
    layer:setKeyboardEnabled(true)
    layer:registerScriptAccelerateHandler(function(x, y, z, t) log[#log + 1] = x .. "/" .. y .. "/" .. z .. "/" .. t end)
    layer:setAccelerometerEnabled(true)
    assert(layer:isKeyboardEnabled() and layer:isAccelerometerEnabled())
  )"), "");
  // Back is pressed and then released; the pair adds one "backClicked" entry.
  dispatch(new EventKeyboard(EventKeyboard::KeyCode::KEY_BACK, true));
  dispatch(new EventKeyboard(EventKeyboard::KeyCode::KEY_BACK, false));
  Acceleration sample;
  sample.x = 1;
  sample.y = 2;
  sample.z = 3;
  sample.timestamp = 4;
  dispatch(new EventAcceleration(sample));
  EXPECT_EQ(eval("table.concat(log, ',')"), "backClicked,1/2/3/4");
}

// A layer's fixed-priority listener leaves the dispatcher with the layer:
// no listener calling back with a dead layer's address stays behind.
TEST_F(ScriptHooksTest, DestroyedLayerTakesItsListenersAlong) {
  // A one-by-one handler with fixed priority 5 and no swallowing.
  ASSERT_EQ(run(R"(
    layer = kt.Layer:create()
    layer:registerScriptTouchHandler(function() return true end, false, 5)
    layer:setTouchEnabled(true)
  )"), "");
  lua_getglobal(L, "layer");
  auto* layer = static_cast<Layer*>(static_cast<Ref*>(*static_cast<void**>(lua_touserdata(L, -1))));
  lua_pop(L, 1);
  auto* settings = dynamic_cast<__Dictionary*>(layer->getUserObject());
  ASSERT_NE(settings, nullptr);
  auto* listener = dynamic_cast<EventListener*>(settings->objectForKey("touchListenerOneByOne"));
  ASSERT_NE(listener, nullptr);
  // Retained so isRegistered can still be asked after the layer is gone.
  listener->retain();
  EXPECT_TRUE(listener->isRegistered());
  // Dropping the Lua reference, collecting, then draining the pool frees the layer; the listener
  // must leave the dispatcher with it.
  ASSERT_EQ(run("layer = nil collectgarbage()"), "");
  PoolManager::getInstance()->getCurrentPool()->clear();
  EXPECT_FALSE(listener->isRegistered());
  listener->release();
}

// CallFunc:create(f, data) inside a repeat passes the data table on the
// first run only; the data reference is released exactly once, copies
// included, and a non-table data value is never passed.
TEST_F(ScriptHooksTest, CallFuncDataInRepeat) {
  // f carries the data table {v = 7} inside a threefold repeat; g carries the number 5; h carries
  // an empty table. Two clones of h are made, and c1, c2 and h are executed directly, in that
  // order.
  ASSERT_EQ(run(R"(
    calls = {}
    local node = kt.Node:create()
    scene = kt.Scene:create() scene:addChild(node)
    kt.Director:getInstance():runWithScene(scene)
    local f = kt.CallFunc:create(function(target, data)
      calls[#calls + 1] = (target == node and "node" or "?") .. ":" .. (data and data.v or "none") end, {v = 7})
    node:runAction(kt.Repeat:create(kt.Sequence:create(kt.DelayTime:create(0.01), f), 3))
    local g = kt.CallFunc:create(function(t, d) calls[#calls + 1] = "g:" .. tostring(d) end, 5)
    node:runAction(g)
    local h = kt.CallFunc:create(function(t, d) calls[#calls + 1] = "h:" .. (d and "data" or "none") end, {})
    local c1, c2 = h:clone(), h:clone()
    c1:execute() c2:execute() h:execute()
  )"), "");
  // Ten frames, about 0.167 s, cover all three 0.01 s delays, with the first delay taking at least
  // one frame.
  frames(10);
  // Of h and its clones, only the first to run (c1) gets the data. g's number arrives as nil, and
  // the repeat passes {v = 7} only on its first run.
  EXPECT_EQ(eval("table.concat(calls, ',')"), "h:data,h:none,h:none,g:nil,node:7,node:none,node:none");
  // A reference released twice would come back twice from the free list.
  const int a = luaL_ref(L, LUA_REGISTRYINDEX);
  // luaL_ref takes each pushed boolean, so distinct references are expected unless one slot comes
  // back twice from the free list.
  lua_pushboolean(L, 1);
  const int b = luaL_ref(L, LUA_REGISTRYINDEX);
  lua_pushboolean(L, 1);
  const int c = luaL_ref(L, LUA_REGISTRYINDEX);
  // All three must differ pairwise.
  EXPECT_NE(a, b);
  EXPECT_NE(b, c);
  EXPECT_NE(a, c);
}

// Eases, splines and Bezier actions from point tables, sequences and
// spawns from arguments or a table move nodes where expected.
TEST_F(ScriptHooksTest, ActionsFromScripts) {
  // Sequence tolerates a nil between its actions, and an empty table gives nil. BezierBy with
  // fewer than three points gives nil. EaseElasticIn's default period is 0.3.
  ASSERT_EQ(run(R"(
    scene = kt.Scene:create()
    kt.Director:getInstance():runWithScene(scene)
    function add() local n = kt.Node:create() scene:addChild(n) return n end
    a, b, c, d, e, f = add(), add(), add(), add(), add(), add()
    a:runAction(kt.EaseSineIn:create(kt.MoveTo:create(0.1, {x = 100, y = 0})))
    local inner = kt.MoveBy:create(0.1, {x = 10, y = 0})
    local eased = kt.EaseIn:create(inner, 2)
    assert(eased:getInnerAction() == inner and tolua.type(eased) == "kt.EaseIn")
    assert(math.abs(kt.EaseElasticIn:create(kt.DelayTime:create(1)):getPeriod() - 0.3) < 1e-6)
    b:runAction(eased)
    c:runAction(kt.BezierTo:create(0.1, {{x = 0, y = 50}, {x = 50, y = 50}, {x = 60, y = 70}}))
    d:runAction(kt.CatmullRomTo:create(0.1, {{x = 0, y = 0}, {x = 20, y = 0}, {x = 20, y = 20}}))
    e:runAction(kt.Sequence:create(kt.MoveBy:create(0.05, {x = 5, y = 0}), nil, kt.MoveBy:create(0.05, {x = 0, y = 5})))
    f:runAction(kt.Spawn:create({kt.MoveBy:create(0.05, {x = 3, y = 0}), kt.RotateTo:create(0.05, 90)}))
    assert(kt.Sequence:create({}) == nil)
    assert(kt.BezierBy:create(1, {{x = 1, y = 1}}) == nil)
    assert(kt.Place:create({x = 1, y = 2}) and kt.RemoveSelf:create() and kt.Hide:create())
  )"), "");
  // Twenty frames, about 0.333 s, outlast every action here, the longest being 0.1 s.
  frames(20);
  // Each node must sit at its end point. c ends on the last Bezier point (60, 70) and d on the
  // last spline point (20, 20). e applies both moves, ending at (5, 5); f moves 3 and rotates to
  // 90.
  EXPECT_EQ(run(R"(
    local function at(n, x, y)
      local px, py = n:getPosition()
      assert(math.abs(px - x) < 0.01 and math.abs(py - y) < 0.01, px .. "," .. py)
    end
    at(a, 100, 0) at(b, 10, 0) at(c, 60, 70) at(d, 20, 20) at(e, 5, 5) at(f, 3, 0)
    assert(f:getRotation() == 90)
  )"), "");
}

// UserDefault answers defaults for missing keys; getStringFromFile reads a
// file's text and gives nil for a missing file.
TEST_F(ScriptHooksTest, UserDefaultAndFileText) {
  TempDir dir;
  const std::string path = dir.path() + "/note.txt";
  // The temporary file holds "hello"; its full path reaches Lua as the global notePath.
  std::ofstream(path) << "hello";
  lua_pushstring(L, path.c_str());
  lua_setglobal(L, "notePath");
  // A missing key gives the default passed in, or 0 for integers without one. The key that is set
  // is deleted again so that later runs start without it.
  EXPECT_EQ(run(R"(
    local u = kt.UserDefault:getInstance()
    assert(tolua.type(u) == "kt.UserDefault")
    assert(u:getIntegerForKey("hooks.missing", 42) == 42 and u:getIntegerForKey("hooks.missing") == 0)
    assert(u:getStringForKey("hooks.missing", "dflt") == "dflt")
    u:setIntegerForKey("hooks.n", 5)
    assert(u:getIntegerForKey("hooks.n", 1) == 5)
    u:deleteValueForKey("hooks.n")
    local fu = kt.FileUtils:getInstance()
    assert(fu:getStringFromFile(notePath) == "hello")
    assert(fu:getStringFromFile("no/such/file.txt") == nil)
  )"), "");
}

// A batch node's descendants come back as an array of sprites; reading it
// takes no reference on them.
TEST_F(ScriptHooksTest, BatchNodeDescendantsTakeNoReference) {
  // 2 by 2 RGBA data: 16 bytes, with only the first pixel filled with 255.
  const unsigned char pixels[16] = {255, 255, 255, 255};
  // Made with new, the texture holds one reference; the release at the end gives it up.
  auto* texture = new Texture2D();
  ASSERT_TRUE(texture->initWithData(pixels, sizeof pixels, PixelFormat::RGBA8888, 2, 2, Size(2, 2)));
  auto* batch = SpriteBatchNode::createWithTexture(texture);
  Sprite* sprites[] = {Sprite::createWithTexture(texture), Sprite::createWithTexture(texture)};
  for (Sprite* s : sprites) batch->addChild(s);
  // The count is taken before Lua sees the batch, to compare after both getDescendants calls.
  const unsigned int before = sprites[0]->getReferenceCount();
  object_to_luaval(L, "kt.SpriteBatchNode", batch);
  lua_setglobal(L, "batch");
  // Two calls return the same Lua value for the same sprite, and distinct values for the two
  // sprites.
  EXPECT_EQ(run(R"(
    local a, b = batch:getDescendants(), batch:getDescendants()
    assert(#a == 2 and tolua.type(a[1]) == "kt.Sprite" and a[1] == b[1] and a[2] ~= a[1])
  )"), "");
  EXPECT_EQ(sprites[0]->getReferenceCount(), before);
  texture->release();
}

// The hooks' error texts, and their refusal of values that are no live
// object of their class.
TEST_F(ScriptHooksTest, ErrorTexts) {
  // Locals shared by every case: a node, a one-by-one listener and the scheduler.
  const std::string setup =
      "local n, l = kt.Node:create(), kt.EventListenerTouchOneByOne:create() "
      "local s = kt.Director:getInstance():getScheduler()";
  // Each case is a call written as function and arguments, with the exact text it must raise. The
  // texts are compared whole, trailing spaces and newlines included, so they must match the
  // bindings' wording character for character.
  const LuaErrorCase cases[] = {
      {"n.registerScriptHandler, n", "kt.Node:registerScriptHandler has wrong number of arguments: 0, was expecting 1\n"},
      {"n.getPosition, n, 1, 2, 3", "kt.Node:getPosition function in Node has wrong number of arguments: 3, was expecting 0\n"},
      {"n.setAnchorPoint, n", "kt.Node:setAnchorPoint has wrong number of arguments: 0, was expecting 1 \n"},
      {"n.enumerateChildren, n, 'x'", "enumerateChildren has wrong number of arguments: 1, was expecting 2 \n"},
      {"n.setRotationQuat, n, 5", "kt.Node:setRotationQuat has wrong number of arguments: 1, was expecting 1 \n"},
      {"n.registerScriptHandler, nil, print", "invalid 'self' in function 'tolua_kite_Node_registerScriptHandler'"},
      {"n.registerScriptHandler, l, print", "invalid 'self' in function 'tolua_kite_Node_registerScriptHandler'"},
      {"s.scheduleScriptFunc, s, print, 1", "kt.Scheduler:scheduleScriptFunc has wrong number of arguments: 2, was expecting 3\n"},
      {"kt.CallFunc.create, kt.CallFunc", "kt.CallFunc:create has wrong number of arguments: 0, was expecting 1\n"},
      {"kt.CallFunc.create, kt.CallFunc, print, 1, 2", "kt.CallFunc:create has wrong number of arguments: 3, was expecting 1\n"},
      {"kt.Sequence.create, kt.Sequence", "kt.Sequence:create has wrong number of arguments: 0, was expecting 1\n"},
      {"kt.Sequence.create, kt.Sequence, n", "invalid arguments in function 'tolua_kite_Sequence_create'"},
      {"kt.CatmullRomTo.create, kt.CatmullRomTo, 1, {}", "kt.CatmullRomTo:create has wrong number of arguments: 2, was expecting 2\n"},
      {"kt.EventListenerMouse.create", "kt.EventListenerMouse:create has wrong number of arguments: -1, was expecting 0\n"},
      {"l.registerScriptHandler, l, print", "kt.EventListenerTouchOneByOne:registerScriptHandler has wrong number of arguments: 1, was expecting 2\n"},
      {"l.clone, n", "invalid 'self' in function 'tolua_kite_EventListenerTouchOneByOne_clone'"},
      {"kt.Layer:create().registerScriptTouchHandler, n, print", "invalid 'self' in function 'tolua_kite_Layer_registerScriptTouchHandler'"},
      {"kt.Repeat.create, kt.Repeat, nil, 2", "invalid arguments in function 'lua_kite_Repeat_create'"},
      {"kt.EaseSineIn.create, kt.EaseSineIn, nil", "invalid arguments in function 'lua_kite_EaseSineIn_create'"},
      {"kt.EaseIn.create, kt.EaseIn, kt.DelayTime:create(1)", "kt.EaseIn:create has wrong number of arguments: 1, was expecting 2\n "},
      {"kt.EaseElasticIn.create, kt.EaseElasticIn", "kt.EaseElasticIn:create has wrong number of arguments: 0, was expecting 2"},
      {"kt.ActionCamera:new().setEye, kt.ActionCamera:new(), 1, 2", "kt.ActionCamera:setEye has wrong number of arguments: 2, was expecting 1 \n"},
      {"kt.BezierBy.initWithDuration, kt.BezierTo:create(1, {{}, {}, {}}), 1, {}", "invalid arguments in function 'lua_kite_BezierBy_initWithDuration'"},
      {"kt.FileUtils:getInstance().renameFile, kt.FileUtils:getInstance(), 1, 2, 3, 4", "kt.FileUtils:renameFile has wrong number of arguments: 4, was expecting 3 \n"},
      {"kt.UserDefault:getInstance().getFloatForKey, kt.UserDefault:getInstance(), 'a', 1, 2", "kt.UserDefault:getFloatForKey has wrong number of arguments: 3, was expecting 1 \n"},
      {"kt.EventDispatcher:new().dispatchEvent, kt.EventDispatcher:new(), nil", "invalid arguments in function 'lua_kite_EventDispatcher_dispatchEvent'"},
      {"kt.Director:getInstance().endToLua, kt.Director:getInstance(), 1", "kt.Director:end has wrong number of arguments: 1, was expecting 0 \n"},
  };
  // The call text names each failing case in the test output.
  for (const auto& c : cases) EXPECT_EQ(luaErrorOf(L, setup, c.call), c.message) << c.call;
}

}  // namespace
}  // namespace kite::test
