// Small engine classes bound by hand for the scripting tests: kt.Ref,
// kt.Node (base kt.Ref, with getTag) and kt.Sprite (base kt.Node).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "foundation/Ref.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

struct lua_State;

namespace kite {
class LuaEngine;
class LuaStack;
}  // namespace kite

namespace kite::test {

class TestNode : public Ref {
 public:
  TestNode() = default;
  int tag = 0;
};

class TestSprite : public TestNode {};

// Plain class with no registered Lua type of its own.
class TestUnbound : public TestNode {};

// Registers the three types in the module "kt" and their run-time names.
void registerTestClasses(lua_State* L);

// Runs code on L; fails the test with the message on error.
void runLua(lua_State* L, const char* code);

// A fresh Lua engine, installed as the script engine, with the test classes,
// the event types of the dispatch tests, and search paths at a temp folder.
class LuaEngineTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Keeps the function that expr evaluates to; its handler id.
  int refFunction(const char* expr);
  // Evaluates expr in Lua as a string (tostring of the result).
  std::string eval(const char* expr);

  LuaEngine* engine = nullptr;
  LuaStack* stack = nullptr;
  lua_State* L = nullptr;
  TempDir dir;
  LogCapture logs;
};

}  // namespace kite::test
