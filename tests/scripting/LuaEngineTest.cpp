/*
 * Tests that the Lua engine passes script events (sendEvent) and listener events (handleEvent) to
 * Lua functions registered through ScriptHandlerMgr, and checks both the arguments each function
 * receives and the integer the engine returns. The EventDispatch fixture defines a Lua function
 * rec that writes a text description of its arguments into the global got, counts its calls in
 * calls and returns the global ret. Each test registers rec for an object and a handler type,
 * resets those globals, fires an event and compares got. Engine hooks are cleared before and after
 * every test, so paths that depend on a hook start with none set. Most tests end by checking that
 * the Lua stack is empty.
 */
#include <gtest/gtest.h>

#include <lua.hpp>

#include <cstdint>

#include "LuaTestClasses.h"
#include "foundation/ScriptSupport.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/ScriptHandlerMgr.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

using namespace kite;
using namespace kite::test;
using HandlerType = ScriptHandlerMgr::HandlerType;

namespace {

// Objects without a Lua type of their own arrive under the type the event
// names (the type of their first push, which sticks).
struct Obj : TestUnbound {};

class EventDispatch : public LuaEngineTest {
 protected:
  void SetUp() override {
    // The base SetUp runs first because the script below is run through its stack.
    LuaEngineTest::SetUp();
    // Records its arguments (userdata by Lua type) in `got`; returns `ret`.
    stack->executeString(
        "function describe(v) if type(v) == 'userdata' then return tolua.type(v) end "
        "if type(v) == 'table' then local t = {} for i = 1, #v do t[i] = describe(v[i]) end "
        "return '{' .. table.concat(t, ' ') .. '}' end return tostring(v) end "
        "function rec(...) local t = {} for i = 1, select('#', ...) do "
        "t[i] = describe((select(i, ...))) end got = table.concat(t, ','); calls = (calls or 0) + 1; "
        "return ret end");
    // Clears every hook so that checks of the no-hook path do not see a hook left by an earlier
    // test.
    LuaEngine::hooks() = LuaEngineHooks{};
  }
  void TearDown() override {
    // Handlers live in a process-wide singleton and are keyed by object pointer, so they are
    // removed here rather than left for later tests.
    for (Obj* o : {&owner, &other, &event, &item}) ScriptHandlerMgr::getInstance()->removeObjectAllHandlers(o);
    LuaEngine::hooks() = LuaEngineHooks{};
    LuaEngineTest::TearDown();
  }
  // Each call takes a fresh reference to rec, so one object can hold rec under several handler
  // types.
  void on(void* object, HandlerType type) {
    ScriptHandlerMgr::getInstance()->addObjectHandler(object, refFunction("rec"), type);
  }
  // ret is spliced into the script as Lua source: "1" makes rec return the number 1, and "nil"
  // makes it return nil. calls is zeroed so a test can tell whether rec ran at all.
  void reset(const char* ret = "nil") {
    stack->executeString((std::string("got = nil; calls = 0; ret = ") + ret).c_str());
  }
  // Gives "" when rec ran with no arguments, because table.concat of an empty table is empty.
  std::string got() { return eval("got"); }

  // touch and event are used only as addresses that are reinterpreted as engine pointers. Their
  // Lua type is whatever they are first pushed as.
  Obj owner, other, touch, event;
  Obj item;  // pushed as a menu item only (its type sticks)
};

// Node, menu, call-function, timer, keypad, common and control events.
TEST_F(EventDispatch, SendEventKinds) {
  // Node codes 0 to 4 each reach rec as an event name, and rec's return value of 1 comes back from
  // sendEvent.
  on(&owner, HandlerType::NODE);
  const struct {
    int code;
    const char* name;
  } nodeCases[] = {{0, "enter"}, {1, "exit"}, {2, "enterTransitionFinish"},
                   {3, "exitTransitionStart"}, {4, "cleanup"}};
  for (const auto& c : nodeCases) {
    reset("1");
    int code = c.code;
    ScriptPairData d(&owner, &code);
    ScriptEvent e(kNodeEvent, &d);
    EXPECT_EQ(1, engine->sendEvent(&e));
    EXPECT_EQ(c.name, got());
  }
  reset("1");
  // Code 5 has no name, so sendEvent returns 0 and rec is never called.
  int bad = 5;
  ScriptPairData badNode(&owner, &bad);
  ScriptEvent badEvent(kNodeEvent, &badNode);
  EXPECT_EQ(0, engine->sendEvent(&badEvent));
  EXPECT_EQ("0", eval("calls"));

  // Menu item: its tag through the hook, then the item.
  on(&item, HandlerType::MENU_CLICKED);
  ScriptPairData menu(&item, nullptr);
  ScriptEvent menuEvent(kMenuClickedEvent, &menu);
  reset();
  EXPECT_EQ(0, engine->sendEvent(&menuEvent));
  EXPECT_EQ("0", eval("calls"));  // no hook, no call
  // With a nodeTag hook set, rec receives the tag (12) and then the item as kt.MenuItem. The
  // result is still 0 because ret is nil.
  LuaEngine::hooks().nodeTag = [](void*) { return 12; };
  EXPECT_EQ(0, engine->sendEvent(&menuEvent));
  EXPECT_EQ("12,kt.MenuItem", got());

  // Call-function action: the target node when there is one.
  on(&owner, HandlerType::CALLFUNC);
  // A return of 2.9 comes back from sendEvent as 2.
  reset("2.9");
  ScriptPairData action(&owner, &other);
  ScriptEvent actionEvent(kCallFuncEvent, &action);
  EXPECT_EQ(2, engine->sendEvent(&actionEvent));
  EXPECT_EQ("kt.Node", got());
  // With no target node, rec is called with no arguments.
  ScriptPairData noTarget(&owner, nullptr);
  ScriptEvent noTargetEvent(kCallFuncEvent, &noTarget);
  engine->sendEvent(&noTargetEvent);
  EXPECT_EQ("", got());

  // Timer: the record's handler id and the elapsed time.
  reset("true");
  // Timer data carries the function reference itself, so no handler needs to be registered. A
  // return of true gives 1.
  ScriptTimerData timer(refFunction("rec"), 0.5f);
  ScriptEvent timerEvent(kScheduleEvent, &timer);
  EXPECT_EQ(1, engine->sendEvent(&timerEvent));
  EXPECT_EQ("0.5", got());
  // A schedule event with null data gives 0.
  ScriptEvent nullTimer(kScheduleEvent, nullptr);
  EXPECT_EQ(0, engine->sendEvent(&nullTimer));

  // Keypad: back and menu keys by name.
  on(&owner, HandlerType::LAYER_KEYPAD);
  // Key codes 7 and 18 reach rec only as their names. The key code and the object are not passed.
  for (auto [code, name] : {std::pair<int, const char*>{7, "backClicked"}, {18, "menuClicked"}}) {
    reset();
    ScriptKeyData k(static_cast<EventKeyboard::KeyCode>(code), &owner);
    ScriptEvent ke(kKeypadEvent, &k);
    engine->sendEvent(&ke);
    EXPECT_EQ(name, got());
  }

  // Common event: name and source, "kt.Ref" when the class name is empty.
  reset("3");
  // An empty class name pushes the source as kt.Ref. In the "bare" case below, a null source
  // passes the name alone.
  ScriptNamedEventData named(refFunction("rec"), "done", &touch, "");
  ScriptEvent namedEvent(kCommonEvent, &named);
  EXPECT_EQ(3, engine->sendEvent(&namedEvent));
  EXPECT_EQ("done,kt.Ref", got());
  ScriptNamedEventData bare(refFunction("rec"), "bare", nullptr);
  ScriptEvent bareEvent(kCommonEvent, &bare);
  engine->sendEvent(&bareEvent);
  EXPECT_EQ("bare", got());

  // Control events: one call per set bit with a handler, in bit order.
  stack->executeString("order = '' function c0(c, m) order = order .. '0:' .. m .. ' ' return 4 end "
                       "function c6(c, m) order = order .. tolua.type(c) .. ' 6:' .. m return 6 end");
  // Control handlers are registered at HandlerType(7 + bit). Bit 0 maps to type 7 and bit 6 maps
  // to type 13.
  ScriptHandlerMgr::getInstance()->addObjectHandler(&event, refFunction("c0"), HandlerType(7));
  ScriptHandlerMgr::getInstance()->addObjectHandler(&event, refFunction("c6"), HandlerType(13));
  // mask = 1 + 64 + 8 = 73. Bit 3 (type 10) has no handler and is skipped. Each handler gets the
  // object and the whole mask, and sendEvent returns the last handler's result, 6.
  int mask = (1 << 0) | (1 << 6) | (1 << 3);
  ScriptPairData control(&event, &mask);
  ScriptEvent controlEvent(kControlEvent, &control);
  EXPECT_EQ(6, engine->sendEvent(&controlEvent));
  EXPECT_EQ("0:73 kt.Ref 6:73", eval("order"));

  // A null event and an unhandled kind such as kRestartGame both give 0.
  EXPECT_EQ(0, engine->sendEvent(nullptr));
  ScriptEvent other_(kRestartGame, nullptr);
  EXPECT_EQ(0, engine->sendEvent(&other_));
  EXPECT_EQ(0, lua_gettop(L));
}

// Layer touches and accelerometer read the classes they need through hooks.
TEST_F(EventDispatch, LayerTouchAndAccelerometer) {
  on(&owner, HandlerType::LAYER_TOUCHES);
  // Touch events need the touchInfo hook. Without it, sendEvent returns 0.
  ScriptTouchData single(EventTouch::EventCode::ENDED, &owner, reinterpret_cast<Touch*>(&touch), nullptr);
  ScriptEvent singleEvent(kTouchEvent, &single);
  reset("1");
  EXPECT_EQ(0, engine->sendEvent(&singleEvent));  // no hook yet
  // The id is the pointer's parity plus 4, so each touch gets 4 or 5, which the test can predict
  // without knowing the address.
  LuaEngine::hooks().touchInfo = [](Touch* t, float* x, float* y, int* id) {
    *x = 10.5f;
    *y = 20;
    *id = static_cast<int>(reinterpret_cast<uintptr_t>(t) % 2) + 4;
    return true;
  };
  EXPECT_EQ(1, engine->sendEvent(&singleEvent));
  // A single touch passes the phase name, x and y; its id is not passed.
  EXPECT_EQ("ended,10.5,20", got());
  // Code 4 is outside the named phases, so nothing is sent and 0 is returned.
  ScriptTouchData outOfRange(static_cast<EventTouch::EventCode>(4), &owner, reinterpret_cast<Touch*>(&touch), nullptr);
  ScriptEvent outEvent(kTouchEvent, &outOfRange);
  EXPECT_EQ(0, engine->sendEvent(&outEvent));

  std::vector<Touch*> touches{reinterpret_cast<Touch*>(&touch), reinterpret_cast<Touch*>(&event)};
  ScriptTouchesData many(EventTouch::EventCode::BEGAN, &owner, touches, nullptr);
  ScriptEvent manyEvent(kTouchesEvent, &many);
  engine->sendEvent(&manyEvent);
  const std::string idA = std::to_string(reinterpret_cast<uintptr_t>(&touch) % 2 + 4);
  const std::string idB = std::to_string(reinterpret_cast<uintptr_t>(&event) % 2 + 4);
  // Several touches arrive as one flat table holding x, y and id for each touch in turn.
  EXPECT_EQ("began,{10.5 20 " + idA + " 10.5 20 " + idB + "}", got());
  std::vector<Touch*> none;
  ScriptTouchesData empty(EventTouch::EventCode::BEGAN, &owner, none, nullptr);
  ScriptEvent emptyEvent(kTouchesEvent, &empty);
  // An empty touch list gives 0.
  EXPECT_EQ(0, engine->sendEvent(&emptyEvent));

  on(&owner, HandlerType::LAYER_ACCELEROMETER);
  // The layer event narrows these doubles to float, which is why 0.1 reaches Lua as
  // 0.10000000149012.
  LuaEngine::hooks().accelerationInfo = [](void*, double v[4]) {
    v[0] = 0.25;
    v[1] = -1;
    v[2] = 0.1;  // narrowed to float for the layer event
    v[3] = 7;
    return true;
  };
  int acc = 0;
  ScriptPairData accel(&owner, &acc);
  ScriptEvent accelEvent(kAccelerometerEvent, &accel);
  engine->sendEvent(&accelEvent);
  EXPECT_EQ("0.25,-1,0.10000000149012,7", got());
  EXPECT_EQ(0, lua_gettop(L));
}

// Listener events: touch, touches, keyboard, mouse, custom and acceleration.
TEST_F(EventDispatch, ListenerEvents) {
  // These are reinterpreted fixture objects; only the Lua type each one is pushed as matters.
  auto* t = reinterpret_cast<Touch*>(&touch);
  auto* ev = reinterpret_cast<Event*>(&event);
  on(&owner, HandlerType::EVENT_TOUCH_BEGAN);
  LuaEventTouchData touchData{t, ev};
  ScriptPairData touchPair(&owner, &touchData);
  reset("true");
  // A true return gives 1. A nil return gives 0 (next check), and so does touch data with no
  // event.
  EXPECT_EQ(1, engine->handleEvent(HandlerType::EVENT_TOUCH_BEGAN, &touchPair));
  EXPECT_EQ("kt.Touch,kt.Event", got());
  reset();
  EXPECT_EQ(0, engine->handleEvent(HandlerType::EVENT_TOUCH_BEGAN, &touchPair));
  LuaEventTouchData noEvent{t, nullptr};
  ScriptPairData noEventPair(&owner, &noEvent);
  EXPECT_EQ(0, engine->handleEvent(HandlerType::EVENT_TOUCH_BEGAN, &noEventPair));

  on(&owner, HandlerType::EVENT_TOUCHES_ENDED);
  // Touches go to Lua as a table of kt.Touch values, followed by the event.
  LuaEventTouchesData touchesData{{t, reinterpret_cast<Touch*>(&other)}, ev};
  ScriptPairData touchesPair(&owner, &touchesData);
  engine->handleEvent(HandlerType::EVENT_TOUCHES_ENDED, &touchesPair);
  EXPECT_EQ("{kt.Touch kt.Touch},kt.Event", got());

  on(&owner, HandlerType::EVENT_KEYBOARD_RELEASED);
  // The key code (42) is pushed as a number, before the event.
  LuaEventKeyboarData key{42, ev};
  ScriptPairData keyPair(&owner, &key);
  engine->handleEvent(HandlerType::EVENT_KEYBOARD_RELEASED, &keyPair);
  EXPECT_EQ("42,kt.Event", got());

  on(&owner, HandlerType::EVENT_MOUSE_SCROLL);
  LuaEventMouseData mouse{ev};
  ScriptPairData mousePair(&owner, &mouse);
  engine->handleEvent(HandlerType::EVENT_MOUSE_SCROLL, &mousePair);
  EXPECT_EQ("kt.Event", got());

  on(&owner, HandlerType::EVENT_CUSTOM);
  // For a custom event, the data pointer itself is pushed as kt.EventCustom.
  ScriptPairData customPair(&owner, &other);
  engine->handleEvent(HandlerType::EVENT_CUSTOM, &customPair);
  EXPECT_EQ("kt.EventCustom", got());

  on(&owner, HandlerType::EVENT_ACC);
  // Listener acceleration keeps full double precision, unlike the layer accelerometer event above.
  LuaEngine::hooks().accelerationInfo = [](void*, double v[4]) {
    v[0] = 0.1;  // full precision here
    v[1] = v[2] = v[3] = 2;
    return true;
  };
  int acc = 0;
  LuaEventAccelerationData accData{&acc, ev};
  ScriptPairData accPair(&owner, &accData);
  engine->handleEvent(HandlerType::EVENT_ACC, &accPair);
  EXPECT_EQ("kt.Event,0.1,2,2,2", got());
  // handleEvent does not dispatch GL_NODE_DRAW, so it returns 0.
  EXPECT_EQ(0, engine->handleEvent(HandlerType::GL_NODE_DRAW, &accPair));
  EXPECT_EQ(0, lua_gettop(L));
}

// Table views, updater and armature wrappers.
TEST_F(EventDispatch, ViewUpdaterArmature) {
  // A touched cell passes the owner as kt.TableView and the cell as kt.TableViewCell. A null cell
  // gives 0.
  on(&owner, HandlerType::TABLECELL_TOUCHED);
  LuaTableViewEventData cell{&other};
  ScriptPairData cellPair(&owner, &cell);
  reset("1");
  EXPECT_EQ(1, engine->handleEvent(HandlerType::TABLECELL_TOUCHED, &cellPair));
  EXPECT_EQ("kt.TableView,kt.TableViewCell", got());
  LuaTableViewEventData noCell{nullptr};
  ScriptPairData noCellPair(&owner, &noCell);
  EXPECT_EQ(0, engine->handleEvent(HandlerType::TABLECELL_TOUCHED, &noCellPair));
  // A scroll event passes only the view.
  on(&owner, HandlerType::SCROLLVIEW_SCROLL);
  engine->handleEvent(HandlerType::SCROLLVIEW_SCROLL, &noCellPair);
  EXPECT_EQ("kt.TableView", got());

  // Data source: results go to the reader.
  stack->executeString("function size(view, i) return i * 10, i * 20 end function count(view) return 9 end");
  ScriptHandlerMgr::getInstance()->addObjectHandler(&owner, refFunction("size"), HandlerType::TABLECELL_SIZE_FOR_INDEX);
  ScriptHandlerMgr::getInstance()->addObjectHandler(&owner, refFunction("count"), HandlerType::TABLEVIEW_NUMS_OF_CELLS);
  int64_t index = 3;
  LuaTableViewEventData indexData{&index};
  ScriptPairData indexPair(&owner, &indexData);
  double w = 0, h = 0;
  // The reader receives the state and the number of results, and it must pop what it reads so the
  // stack is left balanced.
  auto reader = [&](lua_State* S, int n) {
    EXPECT_EQ(2, n);
    w = lua_tonumber(S, -2);
    h = lua_tonumber(S, -1);
    lua_pop(S, 2);
  };
  // Asking for two results with a reader returns 1 and hands both numbers to the reader.
  EXPECT_EQ(1, engine->handleEvent(HandlerType::TABLECELL_SIZE_FOR_INDEX, &indexPair, 2, reader));
  EXPECT_EQ(30, w);
  EXPECT_EQ(60, h);
  int cells = 0;
  // With zero results and no reader, the call returns 0.
  EXPECT_EQ(0, engine->handleEvent(HandlerType::TABLEVIEW_NUMS_OF_CELLS, &indexPair, 0, nullptr));
  EXPECT_EQ(1, engine->handleEvent(HandlerType::TABLEVIEW_NUMS_OF_CELLS, &indexPair, 1,
                                   [&](lua_State* S, int) { cells = int(lua_tointeger(S, -1)); lua_pop(S, 1); }));
  EXPECT_EQ(9, cells);
  stack->clean();

  on(&owner, HandlerType::ASSETSMANAGER_PROGRESS);
  on(&owner, HandlerType::ASSETSMANAGER_SUCCESS);
  // A progress event passes the percent, 40. A success event passes no arguments.
  int percent = 40;
  ScriptPairData updater(&owner, &percent);
  engine->handleEvent(HandlerType::ASSETSMANAGER_PROGRESS, &updater);
  EXPECT_EQ("40", got());
  engine->handleEvent(HandlerType::ASSETSMANAGER_SUCCESS, &updater);
  EXPECT_EQ("", got());

  // Armature handlers always give 0.
  on(&owner, HandlerType::ARMATURE_EVENT);
  // A frame event passes the bone as kts.Bone, then the event name and the two frame numbers.
  LuaArmatureFrameEventData frame{&other, "hit", 3, 5};
  LuaArmatureWrapperEventData wrapper{LuaArmatureWrapperEventData::LuaArmatureEventType::FRAME_EVENT, &frame};
  ScriptPairData armature(&owner, &wrapper);
  reset("1");
  EXPECT_EQ(0, engine->handleEvent(HandlerType::ARMATURE_EVENT, &armature));
  EXPECT_EQ("kts.Bone,hit,3,5", got());
  LuaArmatureMovementEventData movement{&other, 2, "walk"};
  // armature holds a pointer to wrapper, so reassigning wrapper changes the event that the same
  // pair carries.
  wrapper = {LuaArmatureWrapperEventData::LuaArmatureEventType::MOVEMENT_EVENT, &movement};
  engine->handleEvent(HandlerType::ARMATURE_EVENT, &armature);
  EXPECT_EQ("kts.Armature,2,walk", got());
  float progress = 0.5f;
  // FILE_ASYNC passes only the progress value.
  wrapper = {LuaArmatureWrapperEventData::LuaArmatureEventType::FILE_ASYNC, &progress};
  engine->handleEvent(HandlerType::ARMATURE_EVENT, &armature);
  EXPECT_EQ("0.5", got());
  EXPECT_EQ(0, lua_gettop(L));
}

// A dying pushed object: its userdata reads as no object and its handlers go.
TEST_F(EventDispatch, DyingObjectForgetsLuaSide) {
  // Pushing one object under two types gives the same userdata, as the rawequal check confirms.
  auto* n = new TestNode;
  n->tag = 4;
  stack->pushObject(n, "kt.Node");
  stack->pushObject(n, "kt.Sprite");
  EXPECT_TRUE(lua_rawequal(L, -1, -2));
  lua_setglobal(L, "n");
  stack->clean();
  const int h1 = refFunction("rec");
  const int h2 = refFunction("rec");
  ScriptHandlerMgr::getInstance()->addObjectHandler(n, h1, HandlerType::NODE);
  ScriptHandlerMgr::getInstance()->addObjectHandler(n, h2, HandlerType::EVENT_CUSTOM);
  EXPECT_EQ("4", eval("n:getTag()"));
  // Once the node is destroyed, its userdata reads as nil and both handler references are gone.
  n->release();
  EXPECT_EQ("nil", eval("n:getTag()"));
  EXPECT_FALSE(stack->pushFunctionByHandler(h1));
  EXPECT_FALSE(stack->pushFunctionByHandler(h2));
  EXPECT_EQ(0, ScriptHandlerMgr::getInstance()->getObjectHandler(n, HandlerType::NODE));
}

// parseConfig calls the script's hook when there is one.
TEST_F(EventDispatch, ParseConfig) {
  using CT = ScriptEngineProtocol::ConfigType;
  // Without a global __onParseConfig, parseConfig returns false.
  EXPECT_FALSE(engine->parseConfig(CT::KITESTUDIO, "{}"));
  // The hook receives the config type as a number (1 here, so seen is "1yes") and the string, and
  // its boolean result becomes parseConfig's result.
  stack->executeString("function __onParseConfig(t, s) seen = t .. s return s == 'yes' end");
  EXPECT_TRUE(engine->parseConfig(CT::KITESTUDIO, "yes"));
  EXPECT_EQ("1yes", eval("seen"));
  EXPECT_FALSE(engine->parseConfig(CT::KITESTUDIO, "no"));
  EXPECT_EQ(0, lua_gettop(L));
  EXPECT_EQ(kScriptTypeLua, engine->getScriptType());
}

}  // namespace
