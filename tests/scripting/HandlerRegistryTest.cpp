/*
 * Tests for the registry that maps an object address and a handler type to a Lua function
 * reference id. Adding a second handler for the same type replaces the first and releases its
 * reference. An id shared by several types stays alive until its last pair is removed. Custom
 * types are numbered from the object's last pair, or from 10000 when it has none. The Lua-facing
 * ScriptHandlerMgr class checks its arguments. Plain ints stand in as objects, and TearDown clears
 * both of them, because the manager is a singleton whose pairs would otherwise carry over into the
 * next test.
 */
#include <gtest/gtest.h>

#include <lua.hpp>

#include "LuaTestClasses.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/ScriptHandlerMgr.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

using namespace kite;
using namespace kite::test;
using HandlerType = ScriptHandlerMgr::HandlerType;

namespace {

// Builds on LuaEngineTest, which supplies L, stack, refFunction and eval.
class HandlerRegistry : public LuaEngineTest {
 protected:
  // Clears both objects' pairs before the base teardown, so that handlers left behind by a failed
  // assert do not stay in the singleton for the next test.
  void TearDown() override {
    mgr->removeObjectAllHandlers(&a);
    mgr->removeObjectAllHandlers(&b);
    LuaEngineTest::TearDown();
  }
  // Looks the id up as a Lua function. Anything that is not a function there means the reference
  // was released. The pushed value is popped again so the stack stays balanced.
  bool alive(int handler) {
    toluafix_get_function_by_refid(L, handler);
    const bool r = lua_isfunction(L, -1);
    lua_pop(L, 1);
    return r;
  }
  // Lets the tests use raw type numbers such as 7, 13 or 1 that have no named enumerator.
  HandlerType t(int v) { return static_cast<HandlerType>(v); }

  ScriptHandlerMgr* mgr = ScriptHandlerMgr::getInstance();
  // Only the addresses of these two ints are used, as two distinct object keys. Their values never
  // matter.
  int a = 0, b = 0;  // two object addresses
};

// One handler per type: a replacement drops the old function, others stay.
TEST_F(HandlerRegistry, ReplaceAndRemove) {
  const int h1 = refFunction("function() end");
  const int h2 = refFunction("function() end");
  const int other = refFunction("function() end");
  mgr->addObjectHandler(&a, other, HandlerType::EVENT_TOUCH_MOVED);
  mgr->addObjectHandler(&a, h1, HandlerType::EVENT_TOUCH_BEGAN);
  // A second handler for the same object and type replaces h1, and the check below shows that h1's
  // reference was released.
  mgr->addObjectHandler(&a, h2, HandlerType::EVENT_TOUCH_BEGAN);
  EXPECT_FALSE(alive(h1));
  EXPECT_EQ(h2, mgr->getObjectHandler(&a, HandlerType::EVENT_TOUCH_BEGAN));
  EXPECT_EQ(other, mgr->getObjectHandler(&a, HandlerType::EVENT_TOUCH_MOVED));
  // Removing a pair releases its function, and a lookup of that type then returns 0, while the
  // pair under EVENT_TOUCH_MOVED is untouched.
  mgr->removeObjectHandler(&a, HandlerType::EVENT_TOUCH_BEGAN);
  EXPECT_FALSE(alive(h2));
  EXPECT_EQ(0, mgr->getObjectHandler(&a, HandlerType::EVENT_TOUCH_BEGAN));
  EXPECT_TRUE(alive(other));
  // A null object gets no entry, so the lookup that follows still returns 0.
  mgr->addObjectHandler(nullptr, other, HandlerType::NODE);
  EXPECT_EQ(0, mgr->getObjectHandler(nullptr, HandlerType::NODE));
  EXPECT_EQ(0, mgr->getObjectHandler(&b, HandlerType::NODE));
  mgr->removeObjectAllHandlers(&b);  // no entry: nothing
  // Removing all of a's handlers releases the function still held by its EVENT_TOUCH_MOVED pair.
  mgr->removeObjectAllHandlers(&a);
  EXPECT_FALSE(alive(other));
  EXPECT_EQ(0, mgr->getObjectHandler(&a, HandlerType::EVENT_TOUCH_MOVED));
}

// One id under several types (a control mask): removing one pair keeps the others working.
TEST_F(HandlerRegistry, SharedIdSurvivesUntilItsLastPair) {
  const int h = refFunction("function() return 1 end");
  mgr->addObjectHandler(&a, h, t(7));
  mgr->addObjectHandler(&a, h, t(13));
  // h is still held by the pair under type 13, so removing the pair under type 7 must not release
  // it.
  mgr->removeObjectHandler(&a, t(7));
  EXPECT_TRUE(alive(h));
  EXPECT_EQ(h, mgr->getObjectHandler(&a, t(13)));
  // Replacing the last pair that holds h drops h's final use, and its reference is released.
  mgr->addObjectHandler(&a, refFunction("function() end"), t(13));
  EXPECT_FALSE(alive(h));
}

// Custom handler types count on from the object's last pair.
TEST_F(HandlerRegistry, CustomTypes) {
  // An object with no pairs starts at 10000, and each further custom handler takes the next
  // number: 10000, 10001, 10002.
  EXPECT_EQ(10000, int(mgr->addCustomHandler(&a, refFunction("function() end"))));
  EXPECT_EQ(10001, int(mgr->addCustomHandler(&a, refFunction("function() end"))));
  EXPECT_EQ(10002, int(mgr->addCustomHandler(&a, refFunction("function() end"))));
  mgr->addObjectHandler(&b, refFunction("function() end"), HandlerType::NODE);
  // b's only pair is NODE, so the new custom type is one past NODE's value, which gives 1 here.
  EXPECT_EQ(1, int(mgr->addCustomHandler(&b, refFunction("function() end"))));
  mgr->removeObjectHandler(&b, HandlerType::NODE);
  mgr->removeObjectHandler(&b, t(1));
  // With both of b's pairs removed, b has none left, and numbering goes back to 10000.
  EXPECT_EQ(10000, int(mgr->addCustomHandler(&b, refFunction("function() end"))));
}

// The Lua class: argument checks with the exact texts ("#f" is tolua++'s
// marker for "error in function ..." with the argument's details), and the registry behind it.
TEST_F(HandlerRegistry, LuaClass) {
  // The TestNode is pushed as the global n with type kt.Node. The release at the end balances new.
  auto* n = new TestNode;
  stack->pushObject(n, "kt.Node");
  lua_setglobal(L, "n");
  // getInstance gives the same object whether it is called with a colon or with the class passed
  // explicitly.
  EXPECT_EQ("true", eval("ScriptHandlerMgr:getInstance() == ScriptHandlerMgr.getInstance(ScriptHandlerMgr)"));
  // Registers a handler with type 40. The lookup below shows that it is stored under
  // EVENT_TOUCH_BEGAN.
  stack->executeString(
      "mgr = ScriptHandlerMgr:getInstance(); mgr:registerScriptHandler(n, function() return 5 end, 40)");
  const int h = mgr->getObjectHandler(n, HandlerType::EVENT_TOUCH_BEGAN);
  EXPECT_NE(0, h);
  // An extra argument is refused, with tolua++'s "error in function" text. The check on the next
  // line shows that the failed call left EVENT_TOUCH_MOVED empty.
  EXPECT_NE(std::string::npos,
            eval("select(2, pcall(mgr.registerScriptHandler, mgr, n, print, 41, 'extra'))")
                .find("error in function 'registerScriptHandler'."));
  EXPECT_EQ(0, mgr->getObjectHandler(n, HandlerType::EVENT_TOUCH_MOVED));
  EXPECT_NE(std::string::npos, eval("select(2, pcall(mgr.unregisterScriptHandler, mgr, n))")
                                   .find("error in function 'unregisterScriptHandler'."));
  EXPECT_NE(std::string::npos, eval("select(2, pcall(mgr.removeObjectAllHandlers, mgr, 1))")
                                   .find("error in function 'removeObjectAllHandlers'."));
  EXPECT_NE(std::string::npos, eval("select(2, pcall(ScriptHandlerMgr.getInstance, 1))")
                                   .find("error in function 'getInstance'."));
  // The fractional 40.7 is accepted and removes the type-40 handler, as the lookup below confirms.
  stack->executeString("mgr:unregisterScriptHandler(n, 40.7)");
  EXPECT_EQ(0, mgr->getObjectHandler(n, HandlerType::EVENT_TOUCH_BEGAN));
  // Registers a handler with type 1 and then removes all of n's handlers. The check reads
  // MENU_CLICKED and expects 0.
  stack->executeString("mgr:registerScriptHandler(n, function() end, 1); mgr:removeObjectAllHandlers(n)");
  EXPECT_EQ(0, mgr->getObjectHandler(n, HandlerType::MENU_CLICKED));
  n->release();
}

}  // namespace
