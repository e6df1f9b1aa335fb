// Small engine classes bound by hand for the scripting tests: kt.Ref,
// kt.Node (base kt.Ref, with getTag) and kt.Sprite (base kt.Node).
#pragma once

#include "foundation/Ref.h"

struct lua_State;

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

}  // namespace kite::test
