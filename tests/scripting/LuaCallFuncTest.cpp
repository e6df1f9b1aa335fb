#include <gtest/gtest.h>

#include <lua.hpp>

#include "LuaTestClasses.h"
#include "nodes/Node.h"
#include "scripting/lua-bindings/manual/LuaCallFunc.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaStack.h"
#include "scripting/lua-bindings/manual/ScriptHandlerMgr.h"

using namespace kite;
using namespace kite::test;
using HandlerType = ScriptHandlerMgr::HandlerType;

namespace {

class LuaCallFuncTest : public LuaEngineTest {};

// execute passes the action and its target to the function object; clone needs a type-2 handler
// and gives the copy its own id for the same Lua function.
TEST_F(LuaCallFuncTest, ExecuteAndClone) {
  auto* mgr = ScriptHandlerMgr::getInstance();
  std::vector<std::pair<void*, Node*>> calls;
  LuaCallFunc* action =
      LuaCallFunc::create([&](void* self, Node* target) { calls.emplace_back(self, target); });
  Node* node = Node::create();
  action->startWithTarget(node);
  action->execute();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].first, action);
  EXPECT_EQ(calls[0].second, node);

  EXPECT_EQ(action->clone(), nullptr);

  const int handler = refFunction("function() hits = (hits or 0) + 1 end");
  mgr->addObjectHandler(action, handler, HandlerType::CALLFUNC);
  LuaCallFunc* copy = action->clone();
  ASSERT_NE(copy, nullptr);
  const int copyHandler = mgr->getObjectHandler(copy, HandlerType::CALLFUNC);
  EXPECT_NE(copyHandler, 0);
  EXPECT_NE(copyHandler, handler);
  copy->startWithTarget(node);
  copy->execute();
  EXPECT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].first, copy);

  // Dropping the first action's handler leaves the copy's working.
  mgr->removeObjectAllHandlers(action);
  engine->getStack()->executeFunctionByHandler(copyHandler, 0);
  lua_getglobal(L, "hits");
  EXPECT_EQ(lua_tointeger(L, -1), 1);
  lua_pop(L, 1);
  mgr->removeObjectAllHandlers(copy);
}

}  // namespace
