/*
 * Checks the conversions between Lua values and the engine's Value containers, through a fixture
 * whose push places an expression's result on the stack and gives its index. The tests cover the
 * lenient readers (which shape a table takes, what is skipped, how the depth limit stops tables
 * that contain themselves), the variadic argument reader, the writers with a round trip back
 * through a reader, and the strict save readers, which report the key path of the first thing a
 * save could not hold. Most cases reset the stack or check its height, so leftover values can't
 * shift the indices used later.
 */
#include <string>

#include "ConversionFixture.h"
#include "foundation/Value.h"
#include "scripting/lua-bindings/manual/LuaConversions.h"

using namespace kite;
using kite::test::ConversionTest;

// luaval_to_ktvalue: arrays by entry 1, maps otherwise, numbers as doubles.
TEST_F(ConversionTest, ValueReaderShapes) {
  // Each case names the Value type expected and the description a correctly read Value gives.
  struct Case {
    const char* expr;
    Value::Type type;
    std::string description;  // Value::getDescription of the result
  };
  ValueVector v123{Value(1.0), Value(2.0), Value(3.0)};
  ValueMap twoB{{"2", Value("b")}};
  // A table with entry 1 reads as a vector, so "{10, x = 5}" keeps only 10 and drops the string
  // key. "{[2] = 'b'}" has no entry 1, so it reads as a map with the text key "2".
  const Case cases[] = {
      {"{1, 2, 3}", Value::Type::VECTOR, Value(v123).getDescription()},
      {"{}", Value::Type::MAP, Value(ValueMap()).getDescription()},
      {"{10, x = 5}", Value::Type::VECTOR, Value(ValueVector{Value(10.0)}).getDescription()},
      {"{[2] = 'b'}", Value::Type::MAP, Value(twoB).getDescription()},
      {"'5'", Value::Type::STRING, Value("5").getDescription()},
      {"false", Value::Type::BOOLEAN, Value(false).getDescription()},
      {"7", Value::Type::DOUBLE, Value(7.0).getDescription()},
  };
  for (const Case& c : cases) {
    int lo = push(c.expr);
    // The integer 3 is a sentinel; each of these shapes must replace it with the type expected.
    Value out(3);
    EXPECT_TRUE(luaval_to_ktvalue(L, lo, &out)) << c.expr;
    EXPECT_EQ(out.getType(), c.type) << c.expr;
    EXPECT_EQ(out.getDescription(), c.description) << c.expr;
    lua_settop(L, 0);
  }
  // Values with no Value form leave the output as it was.
  for (const char* expr : {"nil", "print", "coroutine.create(print)"}) {
    // nil, functions and threads still return true but write nothing, so the sentinel's INTEGER
    // type survives.
    int lo = push(expr);
    Value out(3);
    EXPECT_TRUE(luaval_to_ktvalue(L, lo, &out)) << expr;
    EXPECT_EQ(out.getType(), Value::Type::INTEGER) << expr;
  }
  Value out;
  // A null state or a null output is refused before anything is read.
  EXPECT_FALSE(luaval_to_ktvalue(nullptr, 1, &out));
  EXPECT_FALSE(luaval_to_ktvalue(L, 1, nullptr));
}

// Container readers: nesting, skipped kinds, appending and replacing.
TEST_F(ConversionTest, ContainerReaders) {
  // Reading merges into the map: "keep" stays, "list" is replaced by the read vector, and the
  // function value and the boolean key are skipped, which leaves two entries.
  ValueMap map{{"keep", Value(1)}, {"list", Value("old")}};
  push("{list = {1, {k = true}}, f = print, [true] = 1}");
  ASSERT_TRUE(luaval_to_ktvaluemap(L, 1, &map));
  ASSERT_EQ(map.size(), 2u);
  EXPECT_EQ(map["keep"].asInt(), 1);
  const ValueVector& list = map["list"].asValueVector();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].getType(), Value::Type::DOUBLE);
  EXPECT_TRUE(list[1].asValueMap().at("k").asBool());

  ValueVector vec{Value("first")};
  push("{1, print, 3}");
  // Index 2 is the second pushed table. The vector is appended to, giving "first", 1.0 and 3.0;
  // the function in the middle is skipped.
  ASSERT_TRUE(luaval_to_ktvaluevector(L, 2, &vec));
  ASSERT_EQ(vec.size(), 3u);  // appended to, the function skipped
  EXPECT_EQ(vec[2].asDouble(), 3.0);

  ValueMapIntKey intMap;
  // Every key becomes an int. Text keys use their leading number, so ' -12abc' gives -12 and 'z'
  // gives 0, and 1.5 is cut to 1; the five keys stay distinct.
  push("{['7'] = 'x', [8] = 'y', z = 1, [' -12abc'] = 2, [1.5] = 3}");
  ASSERT_TRUE(luaval_to_ktvaluemapintkey(L, 3, &intMap));
  EXPECT_EQ(intMap.size(), 5u);
  EXPECT_EQ(intMap[7].asString(), "x");
  EXPECT_EQ(intMap[8].asString(), "y");
  EXPECT_EQ(intMap[0].asDouble(), 1.0);
  EXPECT_EQ(intMap[-12].asDouble(), 2.0);
  EXPECT_EQ(intMap[1].asDouble(), 3.0);

  // The string at index 4 is refused by all three readers.
  push("'not a table'");
  EXPECT_FALSE(luaval_to_ktvaluemap(L, 4, &map));
  EXPECT_FALSE(luaval_to_ktvaluevector(L, 4, &vec));
  EXPECT_FALSE(luaval_to_ktvaluemapintkey(L, 4, &intMap));
}

// A table that contains itself is refused at the depth limit, the output untouched.
TEST_F(ConversionTest, SelfContainingTablesAreRefused) {
  // t.me points back to t, and in the second table t[2][1] does; both loops go on until the depth
  // limit stops them.
  const char* selfMap = "(function() local t = {a = 1}; t.me = t; return t end)()";
  const char* selfArray = "(function() local t = {1}; t[2] = {t}; return t end)()";
  ValueMap map{{"old", Value(1)}};
  push(selfMap);
  EXPECT_FALSE(luaval_to_ktvaluemap(L, 1, &map));
  EXPECT_EQ(map.size(), 1u);
  ValueVector vec;
  push(selfArray);
  EXPECT_FALSE(luaval_to_ktvaluevector(L, 2, &vec));
  EXPECT_TRUE(vec.empty());
  Value v(5);
  EXPECT_FALSE(luaval_to_ktvalue(L, 1, &v));
  EXPECT_EQ(v.asInt(), 5);
  // The failed reads leave only the two pushed tables on the stack.
  EXPECT_EQ(lua_gettop(L), 2);

  // Nesting within the limit still reads.
  std::string deep = "{";
  // Builds exactly KT_LUA_VALUE_MAX_DEPTH nested tables; with a limit of 3 this gives "{{{}}}".
  // Wrapping it once more goes past the limit and fails.
  for (int i = 1; i < KT_LUA_VALUE_MAX_DEPTH; ++i) deep += "{";
  deep += std::string(KT_LUA_VALUE_MAX_DEPTH, '}');
  push(deep);
  EXPECT_TRUE(luaval_to_ktvalue(L, -1, &v));
  push("{" + deep + "}");
  EXPECT_FALSE(luaval_to_ktvalue(L, -1, &v));
}

// The call's arguments from index 2 on, skipping values with no Value form.
TEST_F(ConversionTest, VariadicArguments) {
  push("'receiver'");
  push("3");
  push("'a'");
  push("true");
  push("nil");
  ValueVector args;
  // A count of 0 is refused, and -1 reads nothing but succeeds. A count of 4 reads indices 2
  // through 5, where the nil at 5 is skipped, which leaves three values.
  EXPECT_FALSE(luavals_variadic_to_ktvaluevector(L, 0, &args));
  EXPECT_TRUE(luavals_variadic_to_ktvaluevector(L, -1, &args));
  EXPECT_TRUE(args.empty());
  ASSERT_TRUE(luavals_variadic_to_ktvaluevector(L, 4, &args));
  ASSERT_EQ(args.size(), 3u);
  EXPECT_EQ(args[0].asDouble(), 3.0);
  EXPECT_EQ(args[1].asString(), "a");
  EXPECT_TRUE(args[2].asBool());
}

// Writers: none and byte vanish from containers; int keys become decimal text.
TEST_F(ConversionTest, ValueWriters) {
  // The empty Value and the byte Value are dropped, so the table holds 5 and 'a' at 1 and 2.
  ktvaluevector_to_luaval(L, {Value(), Value(5), Value(static_cast<unsigned char>(1)), Value("a")});
  EXPECT_TRUE(check("#v == 2 and v[1] == 5 and v[2] == 'a'"));
  ktvalue_to_luaval(L, Value());
  EXPECT_TRUE(lua_isnil(L, -1));
  ktvalue_to_luaval(L, Value(0.5f));
  EXPECT_EQ(lua_tonumber(L, -1), 0.5);
  ValueMapIntKey intMap{{-3, Value(true)}};
  // The int key -3 is written as the text key '-3'.
  ktvaluemapintkey_to_luaval(L, intMap);
  EXPECT_TRUE(check("v['-3'] == true"));
  ValueMap nested{{"list", Value(ValueVector{Value(1), Value(ValueMap{{"k", Value("x")}})})},
                  {"skip", Value()}};
  ktvaluemap_to_luaval(L, nested);
  EXPECT_TRUE(check("v.list[1] == 1 and v.list[2].k == 'x' and v.skip == nil"));
  // Round trip back through the readers.
  ValueMap back;
  // Reads the last written table back, so the nested map written from C++ comes back whole.
  ASSERT_TRUE(luaval_to_ktvaluemap(L, -1, &back));
  EXPECT_EQ(back["list"].asValueVector()[1].asValueMap().at("k").asString(), "x");
}

// The save readers: a table that reads back as written gives the lenient
// reading; anything else is refused with its key path as a script writes it.
TEST_F(ConversionTest, SavedTablesNameWhatWouldNotReadBack) {
  // where holds the prefix of the message expected. Accepted cases only check the result, since
  // any message starts with an empty prefix.
  const struct {
    const char* expr;
    const char* where;  // empty: accepted
  } maps[] = {
      {"{hero = {name = 'Ann', tags = {}, slots = {'a', {x = 1}}}}", ""},
      {"{}", ""},
      {"{hero = {onLevelUp = print}}", "hero.onLevelUp is a function, which a save cannot hold"},
      {"{inventory = {slots = {[1] = 'Potion', [3] = 'Herb'}}}", "inventory.slots[3] is an array entry after a gap"},
      {"{bag = {'Potion', count = 2}}", "bag.count is a string key in a table with array entries"},
      {"{bag = {'Potion', [1.5] = 2}}", "bag[1.5] is an array entry after a gap"},
      {"{list = {{a = 1}, {b = coroutine.create(print)}}}", "list[2].b is a thread, which a save cannot hold"},
      {"{map = {[2] = 'b'}}", "map[2] is a number key in a table without entry 1"},
      {"{['odd key'] = {['\\255'] = 'x\\0y'}}", "[\"odd key\"][\"\\xff\"] is text with a zero byte"},
      {"{flags = {[true] = 1}}", "flags[boolean] is a key of a kind a save cannot hold"},
      {"{1, 2}", "the table has array entries"},
      {"'text'", "the table is not a table"},
  };
  for (const auto& c : maps) {
    SCOPED_TRACE(c.expr);
    const int lo = push(c.expr);
    ValueMap strict, lenient;
    std::string where;
    const bool saved = luaval_to_saved_ktvaluemap(L, lo, &strict, &where);
    EXPECT_EQ(saved, *c.where == '\0');
    // rfind from position 0 tests that the message begins with the expected text, so the
    // explanation after it may change freely.
    EXPECT_EQ(where.rfind(c.where, 0), 0u) << where;
    if (saved) {
      ASSERT_TRUE(luaval_to_ktvaluemap(L, lo, &lenient));
      // For an accepted table the strict and lenient readers must agree, shown by equal
      // descriptions.
      EXPECT_EQ(Value(strict).getDescription(), Value(lenient).getDescription());
    }
    lua_settop(L, 0);
  }
  const struct {
    const char* expr;
    const char* where;
  } lists[] = {
      {"{'a', 2, {true}}", ""},
      {"{}", ""},
      {"{'a', nil, 'c'}", "[3] is an array entry after a gap"},
      {"{name = 'Ann'}", "the table has no entry 1"},
      {"{'a', {use = print}}", "[2].use is a function"},
  };
  // The vector cases use the same rules with paths that start at an index, e.g. "[3]" for the
  // entry after the nil gap.
  for (const auto& c : lists) {
    SCOPED_TRACE(c.expr);
    const int lo = push(c.expr);
    ValueVector strict;
    std::string where;
    EXPECT_EQ(luaval_to_saved_ktvaluevector(L, lo, &strict, &where), *c.where == '\0');
    EXPECT_EQ(where.rfind(c.where, 0), 0u) << where;
    lua_settop(L, 0);
  }
}
