/*
 * Checks how LuaStack pushes LuaValue trees and how LuaValue copies behave. Dicts become tables
 * keyed by name and arrays become tables indexed from 1, at any nesting shown. Each push leaves
 * one table, which the tests store as a global and read back through eval. The copy test needs no
 * engine and runs outside the fixture.
 */
#include <gtest/gtest.h>

#include <lua.hpp>

#include "LuaTestClasses.h"
#include "scripting/lua-bindings/manual/LuaStack.h"
#include "scripting/lua-bindings/manual/LuaValue.h"

using namespace kite;
using namespace kite::test;

namespace {

using LuaValuePush = LuaEngineTest;

// Nested dictionaries and lists arrive as the same nesting of tables.
TEST_F(LuaValuePush, NestedContainers) {
  LuaValueDict inner;
  inner["name"] = LuaValue::stringValue("leaf");
  inner["n"] = LuaValue::intValue(3);
  LuaValueArray list;
  list.push_back(LuaValue::floatValue(1.5f));
  list.push_back(LuaValue::dictValue(inner));
  LuaValueDict outer;
  // "list" in the dict is just the int 0; the array is pushed and stored on its own as the global
  // arr.
  outer["list"] = LuaValue::intValue(0);
  stack->pushLuaValueArray(list);
  lua_setglobal(L, "arr");
  // An empty dict still becomes a table of its own, which next shows to be empty.
  outer["empty"] = LuaValue::dictValue(LuaValueDict());
  stack->pushLuaValueDict(outer);
  lua_setglobal(L, "d");
  EXPECT_EQ(0, lua_gettop(L));
  EXPECT_EQ("true", eval("#arr == 2 and arr[1] == 1.5 and arr[2].name == 'leaf' and arr[2].n == 3"));
  EXPECT_EQ("true", eval("d.list == 0 and type(d.empty) == 'table' and next(d.empty) == nil"));
  stack->pushLuaValueArray(LuaValueArray());
  EXPECT_TRUE(lua_istable(L, -1));
  EXPECT_EQ(0u, lua_objlen(L, -1));
}

// Strings: a null text is empty, a zero byte ends the pushed text.
TEST_F(LuaValuePush, Strings) {
  // The cast selects the const char* form; a null text arrives as the empty string.
  stack->pushLuaValue(LuaValue::stringValue(static_cast<const char*>(nullptr)));
  EXPECT_STREQ("", lua_tostring(L, -1));
  // Although the std::string holds five bytes, the pushed text stops at the zero byte, giving "ab"
  // with length 2.
  stack->pushLuaValue(LuaValue::stringValue(std::string("ab\0cd", 5)));
  size_t len = 0;
  EXPECT_STREQ("ab", lua_tolstring(L, -1, &len));
  EXPECT_EQ(2u, len);
  stack->pushLuaValue(LuaValue::intValue(-3));
  EXPECT_EQ(-3, lua_tointeger(L, -1));
}

// Copies are deep: changing or dropping one leaves the other whole.
TEST(LuaValue, CopiesAreDeep) {
  LuaValueDict d;
  d["s"] = LuaValue::stringValue("text");
  LuaValue a = LuaValue::dictValue(d);
  LuaValue b = a;
  // Replacing a with an int must leave b's dict and its string intact, which requires that b holds
  // its own copy.
  a = LuaValue::intValue(1);
  ASSERT_EQ(LuaValueTypeDict, b.getType());
  EXPECT_EQ("text", b.dictValue().at("s").stringValue());
  EXPECT_EQ(1, a.intValue());
}

}  // namespace
