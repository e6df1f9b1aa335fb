// kt.AsyncTaskPool as scripts see it: owned and shared pools, the shared
// pool's destruction and the refused calls.
#include <gtest/gtest.h>

#include <lua.hpp>
#include <string>

#include "LuaErrorCases.h"
#include "ScriptTablesFixture.h"
#include "foundation/AsyncTaskPool.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"

namespace kite::test {
namespace {

class TaskPoolTableTest : public ScriptTablesTest {
 protected:
  void* globalPointer(const char* name) {
    lua_getglobal(L, name);
    void* p = lua_isuserdata(L, -1) ? *static_cast<void**>(lua_touserdata(L, -1)) : nullptr;
    lua_pop(L, 1);
    return p;
  }
  // True while the collector will destroy p with its Lua value.
  bool collectable(void* p) {
    lua_pushliteral(L, "tolua_gc");
    lua_rawget(L, LUA_REGISTRYINDEX);
    lua_pushlightuserdata(L, p);
    lua_rawget(L, -2);
    const bool owned = !lua_isnil(L, -1);
    lua_pop(L, 2);
    return owned;
  }
};

// A pool from "new" belongs to its value; the shared pool never does.
TEST_F(TaskPoolTableTest, OwnedAndSharedPools) {
  ASSERT_EQ(run(R"(
    own = kt.AsyncTaskPool:new()
    assert(tolua.type(own) == "kt.AsyncTaskPool" and own:stopTasks(0) == own)
    shared = kt.AsyncTaskPool:getInstance()
    assert(shared == kt.AsyncTaskPool:getInstance() and shared ~= own)
    assert(shared:stopTasks(2) == shared)
  )"), "");
  void* own = globalPointer("own");
  void* shared = globalPointer("shared");
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(shared, AsyncTaskPool::getInstance());
  EXPECT_TRUE(collectable(own));
  EXPECT_FALSE(collectable(shared));

  ASSERT_EQ(run("own = nil shared = nil collectgarbage() collectgarbage()"), "");
  EXPECT_FALSE(collectable(own));
  // The shared pool outlived its collected value.
  EXPECT_EQ(AsyncTaskPool::getInstance(), shared);
  EXPECT_EQ(run("assert(kt.AsyncTaskPool:getInstance():stopTasks(1))"), "");
}

// destoryInstance returns the class table, empties the old value and a
// later getInstance makes a new pool.
TEST_F(TaskPoolTableTest, DestroyingTheSharedPool) {
  EXPECT_EQ(run(R"(
    old = kt.AsyncTaskPool:getInstance()
    old.note = 1
    assert(kt.AsyncTaskPool:destoryInstance() == kt.AsyncTaskPool)
    assert(old.note == nil)
    fresh = kt.AsyncTaskPool:getInstance()
    assert(tolua.type(fresh) == "kt.AsyncTaskPool" and fresh ~= old and fresh:stopTasks(0) == fresh)
    -- twice in a row is harmless
    assert(kt.AsyncTaskPool:destoryInstance() == kt.AsyncTaskPool)
    assert(kt.AsyncTaskPool:destoryInstance() == kt.AsyncTaskPool)
  )"), "");
  EXPECT_EQ(globalPointer("old"), nullptr);
  EXPECT_EQ(globalPointer("fresh"), nullptr);
  EXPECT_EQ(run("old = nil fresh = nil"), "");
}

// Refused calls raise these texts and leave the pool usable.
TEST_F(TaskPoolTableTest, ErrorTexts) {
  const std::string setup = R"(
    local pool = kt.AsyncTaskPool:new()
    local stale = kt.AsyncTaskPool:getInstance()
    kt.AsyncTaskPool:destoryInstance()
  )";
  const LuaErrorCase cases[] = {
      {"stale.stopTasks, stale, 0", "invalid 'self' in function 'lua_kite_AsyncTaskPool_stopTasks'"},
      {"pool.stopTasks, pool, 5", "invalid arguments in function 'lua_kite_AsyncTaskPool_stopTasks'"},
      {"pool.stopTasks, pool, -1", "invalid arguments in function 'lua_kite_AsyncTaskPool_stopTasks'"},
      {"pool.stopTasks, pool, 'io'", "invalid arguments in function 'lua_kite_AsyncTaskPool_stopTasks'"},
      {"pool.stopTasks, pool", "kt.AsyncTaskPool:stopTasks has wrong number of arguments: 0, was expecting 1 \n"},
      {"kt.AsyncTaskPool.new, kt.AsyncTaskPool, 1",
       "kt.AsyncTaskPool:AsyncTaskPool has wrong number of arguments: 1, was expecting 0 \n"},
      {"kt.AsyncTaskPool.getInstance",
       "kt.AsyncTaskPool:getInstance has wrong number of arguments: -1, was expecting 0\n "},
      {"kt.AsyncTaskPool.destoryInstance, kt.AsyncTaskPool, 1",
       "kt.AsyncTaskPool:destoryInstance has wrong number of arguments: 1, was expecting 0\n "},
  };
  for (const auto& c : cases) EXPECT_EQ(luaErrorOf(L, setup, c.call), c.message) << c.call;
  EXPECT_EQ(run("local p = kt.AsyncTaskPool:new() assert(p:stopTasks(2) == p)"), "");
}

}  // namespace
}  // namespace kite::test
