// The older script interface: value constructors, KTString and KTArray over
// the legacy string and array, the kmGL* globals on the director's
// model-view stack, and tolua.cast with class and old names.
#include <gtest/gtest.h>

#include <cstdio>
#include <lua.hpp>
#include <string>

#include "LuaErrorCases.h"
#include "ScriptTablesFixture.h"
#include "app/Director.h"
#include "foundation/AutoreleasePool.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/lua_kite_deprecated.h"

namespace kite::test {
namespace {

// tolua++ puts the argument that failed on the lines after the message.
std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// Adds no members, so these tests use ScriptTablesTest's setup and helpers unchanged under their
// own suite name.
class DeprecatedTablesTest : public ScriptTablesTest {};

TEST_F(DeprecatedTablesTest, ValueConstructorsInBothForms) {
  // Each type is built both by calling the class table directly, as in KTPoint(3, 4), and through
  // new or new_local with the class passed as self; with no numbers every field reads 0.
  EXPECT_EQ(run(R"(
    local p = KTPoint(3, 4)
    assert(type(p) == "table" and p.x == 3 and p.y == 4, "point")
    local s = KTSize:new()
    assert(s.width == 0 and s.height == 0, "empty size")
    s = KTSize.new_local(KTSize, 5, 6)
    assert(s.width == 5 and s.height == 6, "size")
    local r = KTRect(1, 2, 3, 4)
    assert(r.x == 1 and r.y == 2 and r.width == 3 and r.height == 4, "rect")
    r = KTRect:new()
    assert(r.x == 0 and r.y == 0 and r.width == 0 and r.height == 0, "empty rect")
  )"),
            "");
}

TEST_F(DeprecatedTablesTest, ArgumentErrors) {
  // Each case gives a wrong count or type of arguments. KTPoint takes exactly two numbers, so one
  // and three are both refused. KTSize.new with {} as self is refused because self must be the
  // class. kmGLLoadMatrix refuses a non-table, a table holding a table, and a table of 17 numbers,
  // one more than a 4x4 matrix holds.
  const LuaErrorCase cases[] = {
      {"KTPoint.new, KTPoint, 1", "error in function 'new'."},
      {"KTPoint.new, KTPoint, 1, 2, 3", "error in function 'new'."},
      {"KTRect.new, KTRect, 1, 2, 3", "error in function 'new'."},
      {"KTSize.new, {}, 1, 2", "error in function 'new'."},
      {"KTSize, 'a', 2", "error in function 'new'."},
      {"kmGLTranslatef, 1, 2", "error in function 'kmGLTranslatef'."},
      {"kmGLPushMatrix, 1", "error in function 'kmGLPushMatrix'."},
      {"kmGLPopMatrix, {}", "error in function 'kmGLPopMatrix'."},
      {"kmGLLoadMatrix, 5", "error in function 'kmGLLoadMatrix'."},
      {"kmGLLoadMatrix, {1, {}, 3}", "error in function 'kmGLLoadMatrix'."},
      {"kmGLLoadMatrix, {1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1, 9}", "error in function 'kmGLLoadMatrix'."},
  };
  // Streaming c.call names the failing case in the test output, since every case shares one loop.
  for (const auto& c : cases) EXPECT_EQ(firstLine(luaErrorOf(L, "", c.call)), c.message) << c.call;
}

TEST_F(DeprecatedTablesTest, StringFunctions) {
  // The file is written in binary mode so its bytes are exactly "file text", with no newline
  // translation; createWithContentsOfFile is compared to that exact text.
  const std::string path = testing::TempDir() + "kt_string.txt";
  FILE* f = std::fopen(path.c_str(), "wb");
  // Stops the test before fputs and fclose could be handed a null stream.
  ASSERT_NE(f, nullptr);
  std::fputs("file text", f);
  std::fclose(f);
  // Worked values: "42.5" gives 42 as an integer and 42.5 as a float, its length is 4, and
  // compare("5") is negative because '4' sorts before '5'. createWithData takes at most the
  // string's own bytes, so 100 gives "ab", and a negative length gives "".
  EXPECT_EQ(run("local path = '" + path + R"('
    local s = KTString:create("42.5")
    assert(tolua.type(s) == "KTString", tolua.type(s))
    assert(s:intValue() == 42 and s:uintValue() == 42 and s:floatValue() == 42.5 and s:doubleValue() == 42.5)
    assert(s:boolValue() and not KTString:create("false"):boolValue() and s:length() == 4)
    assert(s:getCString() == "42.5" and s:compare("42.5") == 0 and s:compare("5") < 0)
    assert(s:isEqual(KTString:create("42.5")) and not s:isEqual(kt.Node:create()) and not s:isEqual(nil))
    assert(KTString:createWithData("abcdef", 3):getCString() == "abc", "first bytes")
    assert(KTString:createWithData("ab", 100):getCString() == "ab", "no more than the string")
    assert(KTString:createWithData("ab", -4):getCString() == "", "negative length")
    assert(KTString:createWithContentsOfFile(path):getCString() == "file text", "file")
    s:retain() s:release()  -- kt.Ref's entries
  )"),
            "");
  // Runs after the script has read the file, and still runs when an EXPECT above fails, because
  // EXPECT does not return early.
  std::remove(path.c_str());
}

TEST_F(DeprecatedTablesTest, ArrayFunctions) {
  // Traced order: after insertObject(other, 1) the array is sprite, other, node.
  // exchangeObjectAtIndex(0, 2) makes it node, other, sprite; exchangeObject(node, sprite) makes
  // it sprite, other, node; and reverseObjects gives node, other, sprite. That is the order same
  // is later built in. A missing or nil object's index is 4294967295, the largest unsigned 32-bit
  // value. For the reference counts, node is retained first so it outlives the array.
  // removeObject(node, nil) treats nil as false and keeps the array's reference, hence before + 1.
  // The two releases then drop that reference and the extra retain.
  EXPECT_EQ(run(R"(
    local sprite, node, other = kt.Sprite:create(), kt.Node:create(), kt.Node:create()
    local a = KTArray:createWithCapacity(4)
    assert(tolua.type(a) == "KTArray" and a:count() == 0 and a:capacity() == 4 and a:lastObject() == nil)
    a:addObject(sprite) a:addObject(node) a:insertObject(other, 1)
    assert(a:count() == 3 and a:indexOfObject(other) == 1 and a:indexOfObject(node) == 2)
    assert(tolua.type(a:objectAtIndex(0)) == "kt.Sprite" and a:objectAtIndex(0) == sprite, "own type")
    assert(a:objectAtIndex(3) == nil and a:objectAtIndex(-1) == nil, "past the count")
    assert(a:indexOfObject(kt.Node:create()) == 4294967295 and a:indexOfObject(nil) == 4294967295)
    assert(a:containsObject(node) and not a:containsObject(nil) and a:lastObject() == node)
    assert(a:containsObject(a:randomObject()))
    a:exchangeObjectAtIndex(0, 2) assert(a:objectAtIndex(0) == node)
    a:exchangeObject(node, sprite) assert(a:objectAtIndex(0) == sprite)
    a:reverseObjects() assert(a:objectAtIndex(0) == node and a:lastObject() == sprite)
    local strings = KTArray:createWithObject(KTString:create("c"))
    local copy = KTArray:createWithArray(strings)
    assert(copy:count() == 1 and not copy:isEqualToArray(strings), "clones")
    assert(KTArray:createWithArray(a):count() == 0, "nodes do not clone")
    local same = KTArray:createWithObject(node)
    same:addObjectsFromArray(KTArray:createWithObject(other)) same:addObject(sprite)
    assert(same:isEqualToArray(a))
    local fresh = kt.Node:create()
    same:replaceObjectAtIndex(0, fresh) assert(same:objectAtIndex(0) == fresh)
    same:removeObjectsInArray(KTArray:createWithObject(other)) assert(same:count() == 2)
    same:fastRemoveObject(nil) same:removeObject(nil) assert(same:count() == 2)
    same:fastRemoveObject(sprite) same:removeObject(fresh) assert(same:count() == 0)
    a:fastRemoveObjectAtIndex(0) a:removeObjectAtIndex(0) a:removeLastObject() assert(a:count() == 0)
    a:addObject(node) a:removeAllObjects() a:reduceMemoryFootprint() assert(a:count() == 0)
    a:retain() a:release()

    -- removeObject releases unless told not to; nil reads as false
    node:retain()
    local before = node:getReferenceCount()
    a:addObject(node) a:removeObject(node)
    assert(node:getReferenceCount() == before, "released")
    a:addObject(node) a:removeObject(node, nil)
    assert(node:getReferenceCount() == before + 1, "kept")
    node:release() node:release()
    gone = KTArray:create()
  )"),
            "");
  // Clearing the current autorelease pool drops the array that the global gone names, since
  // nothing retained it. The cases below expect later calls through gone to be refused with
  // invalid 'self'.
  PoolManager::getInstance()->getCurrentPool()->clear();
  const LuaErrorCase cases[] = {
      {"gone.count, gone", "invalid 'self' in function 'count'"},
      {"gone.replaceObjectAtIndex, gone, 0, kt.Node:create()", "invalid 'self' in function 'replaceObjectAtIndex'"},
  };
  for (const auto& c : cases) EXPECT_EQ(firstLine(luaErrorOf(L, "", c.call)), c.message) << c.call;
}

TEST_F(DeprecatedTablesTest, StringAndArrayArgumentErrors) {
  // Every case starts from these locals, so each call can pass an array, a string or a node where
  // another type is required.
  const std::string setup = "local a, s, n = KTArray:create(), KTString:create('x'), kt.Node:create()";
  // Among the cases: a string method called with an array or string as the wrong self, compare
  // with nil, createWithData without its length, and removeObject with 5 where a release flag is
  // read.
  const LuaErrorCase cases[] = {
      {"s.intValue, a", "error in function 'intValue'."},
      {"s.length, s, 1", "error in function 'length'."},
      {"s.compare, s, nil", "error in function 'compare'."},
      {"s.isEqual, s, 5", "error in function 'isEqual'."},
      {"KTString.create, s, 'x'", "error in function 'create'."},
      {"KTString.create, KTString", "error in function 'create'."},
      {"KTString.createWithData, KTString, 'x'", "error in function 'createWithData'."},
      {"KTString.createWithContentsOfFile, KTString, nil", "error in function 'createWithContentsOfFile'."},
      {"KTArray.createWithObject, KTArray, nil", "error in function 'createWithObject'."},
      {"KTArray.createWithArray, KTArray, s", "error in function 'createWithArray'."},
      {"KTArray.createWithCapacity, KTArray, 'x'", "error in function 'createWithCapacity'."},
      {"a.addObject, a, nil", "error in function 'addObject'."},
      {"a.addObject, a, {}", "error in function 'addObject'."},
      {"a.insertObject, a, nil, 0", "error in function 'insertObject'."},
      {"a.replaceObjectAtIndex, a, 0, nil", "error in function 'replaceObjectAtIndex'."},
      {"a.objectAtIndex, a", "error in function 'objectAtIndex'."},
      {"a.removeObject, a, n, 5", "error in function 'removeObject'."},
      {"a.count, s", "error in function 'count'."},
      {"a.exchangeObjectAtIndex, a, 0", "error in function 'exchangeObjectAtIndex'."},
  };
  for (const auto& c : cases) EXPECT_EQ(firstLine(luaErrorOf(L, setup, c.call)), c.message) << c.call;
}

// The stack functions act on the director's model-view stack; a refused
// load leaves it as it was.
TEST_F(DeprecatedTablesTest, MatrixStackGlobals) {
  auto* director = Director::getInstance();
  // Resetting the model-view top first makes the translations checked below independent of earlier
  // tests.
  director->loadIdentityMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
  // The lambda re-reads the stack on every call, so each check sees the top as it is at that
  // moment.
  const auto top = [&] { return director->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW); };
  // m[12], m[13] and m[14] hold the translation in this 16-entry layout, so this load places it at
  // (5, 6, 7).
  ASSERT_EQ(run("kmGLLoadMatrix({1,0,0,0, 0,1,0,0, 0,0,1,0, 5,6,7,1})"), "");
  EXPECT_FLOAT_EQ(top().m[12], 5);
  EXPECT_FLOAT_EQ(top().m[13], 6);
  EXPECT_FLOAT_EQ(top().m[14], 7);
  // Push copies the loaded top, and translating by (1, 2, 3) moves it to (6, 8, 10).
  ASSERT_EQ(run("kmGLPushMatrix() kmGLTranslatef(1, 2, 3)"), "");
  EXPECT_FLOAT_EQ(top().m[12], 6);
  EXPECT_FLOAT_EQ(top().m[14], 10);
  // The refused load must leave the pushed top untouched, so m[0] stays 1 and m[13] stays 8.
  EXPECT_NE(run("kmGLLoadMatrix({2, 2, {}})"), "");
  EXPECT_FLOAT_EQ(top().m[0], 1);
  EXPECT_FLOAT_EQ(top().m[13], 8);
  // Popping returns to the (5, 6, 7) matrix, but loading {2} replaces it completely, so m[12]
  // reads 0 instead of 5.
  ASSERT_EQ(run("kmGLPopMatrix() kmGLLoadMatrix({2})"), "");  // the rest as in the identity
  EXPECT_FLOAT_EQ(top().m[0], 2);
  EXPECT_FLOAT_EQ(top().m[5], 1);
  EXPECT_FLOAT_EQ(top().m[12], 0);
}

TEST_F(DeprecatedTablesTest, CastTakesClassAndOldNamesWithinTheClass) {
  int raw = 0;
  // A light userdata carries no tolua class, so casting it to any name gives nil.
  lua_pushlightuserdata(L, &raw);
  lua_setglobal(L, "raw");
  // Cast accepts the old names, the kt. class name and base classes such as Node and kt.Ref. The
  // result keeps the object's own type kt.Sprite and is the same value. Casting a plain Node down
  // to Sprite, or to an unrelated class, gives nil.
  EXPECT_EQ(run(R"(
    assert(tolua.cast(raw, "KTSprite") == nil and tolua.cast(raw, "Sprite") == nil, "a raw pointer")
    local sprite = kt.Sprite:create()
    for _, name in ipairs({"Sprite", "KTSprite", "kt.Sprite", "Node", "kt.Ref"}) do
      assert(tolua.type(tolua.cast(sprite, name)) == "kt.Sprite", name)
    end
    assert(tolua.cast(sprite, "Sprite") == sprite, "same value")
    assert(tolua.cast(sprite, "KTNoSuchClass") == nil, "no such class")
    assert(tolua.cast(sprite, "kt.Scene") == nil and tolua.cast(sprite, "Scene") == nil, "not its class")
    assert(tolua.cast(kt.Node:create(), "Sprite") == nil, "a base object")
    assert(tolua.cast(kt.Node:create(), "Node") ~= nil)
    assert(tolua.cast(5, "Sprite") == nil and tolua.cast(sprite, 5) == nil, "no userdata or name")
  )"),
            "");
}

// Only a table tolua is given the cast; the registration is safe without.
TEST_F(DeprecatedTablesTest, CastIsReplacedOnlyInATable) {
  // Keeps the real tolua table in oldTolua so it can be put back after tolua is replaced by a
  // number.
  ASSERT_EQ(run("oldTolua = tolua tolua = 5"), "");
  // Registering against a non-table tolua still returns 0 and, as checked next, leaves tolua as
  // the number 5.
  EXPECT_EQ(register_all_kite_manual_deprecated(L), 0);
  // A null state is also accepted and returns 0.
  EXPECT_EQ(register_all_kite_manual_deprecated(nullptr), 0);
  // Putting the original table back leaves tolua usable for the rest of this state's scripts.
  EXPECT_EQ(run("assert(tolua == 5) tolua = oldTolua"), "");
}

}  // namespace
}  // namespace kite::test
