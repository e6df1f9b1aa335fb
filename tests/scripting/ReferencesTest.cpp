#include <gtest/gtest.h>

#include <lua.hpp>

#include "LuaTestClasses.h"
#include "scripting/lua-bindings/manual/tolua_ext.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

using namespace kite;
using namespace kite::test;

namespace {

class References : public ::testing::Test {
 protected:
  void SetUp() override {
    g_luaType.clear();
    L = luaL_newstate();
    luaL_openlibs(L);
    toluafix_open(L);
    registerTestClasses(L);
  }
  void TearDown() override { lua_close(L); }

  void push(TestNode* n, const char* type) {
    EXPECT_EQ(0, toluafix_pushusertype_ktobject(L, n->_ID, &n->_luaID, n, type));
  }
  // Number of entries of a registry table.
  int mapSize(const char* key) {
    lua_getfield(L, LUA_REGISTRYINDEX, key);
    int n = 0;
    lua_pushnil(L);
    while (lua_next(L, -2)) {
      ++n;
      lua_pop(L, 1);
    }
    lua_pop(L, 1);
    return n;
  }
  bool globalIs(const char* code) {
    std::string chunk = std::string("return ") + code;
    luaL_dostring(L, chunk.c_str());
    bool r = lua_toboolean(L, -1);
    lua_pop(L, 1);
    return r;
  }

  lua_State* L = nullptr;
};

// Class tables take the engine's form: a marked table over the registry metatable.
TEST_F(References, ClassTablesAreMarkedAndShareTheTypeMetatable) {
  EXPECT_TRUE(globalIs("kt.Node['.isclass'] == true"));
  EXPECT_TRUE(globalIs("getmetatable(kt.Node) == debug.getregistry()['kt.Node']"));
  EXPECT_TRUE(globalIs("kt.Node ~= debug.getregistry()['kt.Node']"));
  EXPECT_TRUE(globalIs("rawget(debug.getregistry()['kt.Node'], 'getTag') ~= nil"));
  EXPECT_TRUE(globalIs("rawget(kt.Node, 'getTag') == nil"));
  // Functions are found through the class table and its bases.
  EXPECT_TRUE(globalIs("type(kt.Node.getTag) == 'function'"));
  EXPECT_TRUE(globalIs("kt.Sprite.getTag == kt.Node.getTag"));

  auto* s = new TestSprite;
  s->tag = 7;
  push(s, "kt.Node");
  lua_setglobal(L, "s");
  EXPECT_TRUE(globalIs("s.getTag == kt.Node.getTag and s:getTag() == 7"));
  EXPECT_TRUE(globalIs("getmetatable(s) == getmetatable(kt.Sprite)"));
  // A function assigned to a class table is seen by the class, its subclasses and
  // its objects (this used to overflow the C stack).
  ASSERT_EQ(0, luaL_dostring(L, "kt.Node.extra = function(self) return 41 end"));
  EXPECT_TRUE(globalIs("rawget(kt.Node, 'extra') == nil and kt.Node.extra ~= nil"));
  EXPECT_TRUE(globalIs("kt.Sprite.extra == kt.Node.extra and s:extra() == 41"));
  toluafix_remove_ktobject_by_refid(L, s->_luaID);
  s->release();
}

// One object pushed twice, under two names, is one userdata of its first type.
TEST_F(References, SameObjectSameUserdata) {
  auto* n = new TestNode;
  push(n, "kt.Node");
  push(n, "kt.Sprite");
  EXPECT_TRUE(lua_rawequal(L, -1, -2));
  EXPECT_EQ(n->_luaID, static_cast<int>(n->_ID));
  lua_getfield(L, LUA_REGISTRYINDEX, TOLUA_REFID_TYPE_MAPPING);
  lua_rawgeti(L, -1, n->_luaID);
  EXPECT_STREQ("kt.Node", lua_tostring(L, -1));
  lua_settop(L, 0);
  toluafix_remove_ktobject_by_refid(L, n->_luaID);
  n->release();
}

// The most-derived registered type wins; an unbound class falls back to the name given.
TEST_F(References, PushesUnderDynamicType) {
  auto* s = new TestSprite;
  push(s, "kt.Ref");
  lua_setglobal(L, "s");
  EXPECT_TRUE(globalIs("tolua.type(s) == 'kt.Sprite'"));
  g_luaType.clear();
  auto* u = new TestUnbound;
  push(u, "kt.Ref");
  lua_setglobal(L, "u");
  EXPECT_TRUE(globalIs("tolua.type(u) == 'kt.Ref'"));
  for (TestNode* o : {static_cast<TestNode*>(s), static_cast<TestNode*>(u)}) {
    toluafix_remove_ktobject_by_refid(L, o->_luaID);
    o->release();
  }
}

// Null object or id pointer pushes nil.
TEST_F(References, NullPushesNil) {
  int id = 0;
  EXPECT_EQ(-1, toluafix_pushusertype_ktobject(L, 1, &id, nullptr, "kt.Node"));
  EXPECT_TRUE(lua_isnil(L, -1));
  auto* n = new TestNode;
  EXPECT_EQ(-1, toluafix_pushusertype_ktobject(L, 1, nullptr, n, "kt.Node"));
  EXPECT_TRUE(lua_isnil(L, -1));
  EXPECT_EQ(2, lua_gettop(L));
  n->release();
}

// A destroyed object's userdata reads as no object and leaves no map entry.
TEST_F(References, DestroyedObjectReadsNull) {
  auto* n = new TestNode;
  n->tag = 3;
  push(n, "kt.Node");
  lua_setglobal(L, "n");
  runLua(L, "n.extra = 5");  // a peer field
  EXPECT_TRUE(globalIs("n:getTag() == 3 and n.extra == 5"));
  EXPECT_EQ(1, mapSize(TOLUA_REFID_PTR_MAPPING));
  EXPECT_EQ(0, toluafix_remove_ktobject_by_refid(L, n->_luaID));
  EXPECT_EQ(0, lua_gettop(L));
  EXPECT_TRUE(globalIs("n:getTag() == nil and n.extra == nil"));
  EXPECT_EQ(0, mapSize(TOLUA_REFID_PTR_MAPPING));
  EXPECT_EQ(0, mapSize(TOLUA_REFID_TYPE_MAPPING));
  EXPECT_EQ(0, mapSize(TOLUA_VALUE_ROOT));
  // Forgetting again: no longer known.
  EXPECT_EQ(-2, toluafix_remove_ktobject_by_refid(L, n->_luaID));
  EXPECT_EQ(-1, toluafix_remove_ktobject_by_refid(L, 0));
  n->release();
}

// Once Lua has collected the userdata the maps are still cleared, with -3.
TEST_F(References, CollectedUserdataGivesMinusThree) {
  auto* n = new TestNode;
  push(n, "kt.Node");
  lua_pop(L, 1);
  tolua_remove_value_from_root(L, n);
  lua_gc(L, LUA_GCCOLLECT, 0);
  EXPECT_EQ(-3, toluafix_remove_ktobject_by_refid(L, n->_luaID));
  EXPECT_EQ(0, mapSize(TOLUA_REFID_PTR_MAPPING));
  EXPECT_EQ(0, mapSize(TOLUA_REFID_TYPE_MAPPING));
  n->release();
}

// The value root keeps a pushed object's userdata alive through collections.
TEST_F(References, RootKeepsUserdataAlive) {
  auto* n = new TestNode;
  push(n, "kt.Node");
  lua_pushvalue(L, -1);
  lua_setglobal(L, "first");
  lua_pop(L, 1);
  runLua(L, "first.mark = 1; first = nil");
  lua_gc(L, LUA_GCCOLLECT, 0);
  push(n, "kt.Node");
  lua_setglobal(L, "again");
  EXPECT_TRUE(globalIs("again.mark == 1"));
  toluafix_remove_ktobject_by_refid(L, n->_luaID);
  n->release();
}

// Function ids: one function kept twice has two ids; each drops alone.
TEST_F(References, FunctionIds) {
  runLua(L, "function f() return 42 end");
  lua_getglobal(L, "f");
  const int a = toluafix_ref_function(L, -1, 0);
  const int b = toluafix_ref_function(L, lua_gettop(L), 0);
  lua_pop(L, 1);
  EXPECT_GT(a, 0);
  EXPECT_EQ(a + 1, b);
  toluafix_remove_function_by_refid(L, a);
  toluafix_get_function_by_refid(L, a);
  EXPECT_TRUE(lua_isnil(L, -1));
  toluafix_get_function_by_refid(L, b);
  ASSERT_TRUE(lua_isfunction(L, -1));
  lua_call(L, 0, 1);
  EXPECT_EQ(42, lua_tointeger(L, -1));
  toluafix_get_function_by_refid(L, 999999);
  EXPECT_TRUE(lua_isnil(L, -1));
  lua_pushinteger(L, 1);
  EXPECT_EQ(0, toluafix_ref_function(L, -1, 0));
}

// isfunction checks the index against the stack and records "[not function]".
TEST_F(References, IsFunction) {
  tolua_Error err{};
  lua_pushinteger(L, 1);
  runLua(L, "g = function() end");
  lua_getglobal(L, "g");
  EXPECT_TRUE(toluafix_isfunction(L, 2, nullptr, 0, &err));
  EXPECT_FALSE(toluafix_isfunction(L, 3, nullptr, 0, &err));
  EXPECT_STREQ("[not function]", err.type);
  EXPECT_EQ(3, err.index);
  EXPECT_FALSE(toluafix_isfunction(L, 1, nullptr, 0, &err));
}

}  // namespace
