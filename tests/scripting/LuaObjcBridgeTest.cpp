#include <stdexcept>
#include <string>

#include "ConversionFixture.h"
#include "scripting/lua-bindings/manual/platform/LuaObjcBridge.h"
#include "support/LogCapture.h"

using namespace kite;

namespace {

class BridgeTest : public kite::test::ConversionTest {
 protected:
  void SetUp() override {
    ConversionTest::SetUp();
    // The bridge module must be open in L before any script calls it.
    LuaObjcBridge::luaopen_luaoc(L);
    auto reg = [](const char* sel, const char* type, std::function<Value(const ValueMap&)> fn) {
      // The type string selects how the result is converted. "@", "c", "i", "f" and "" are
      // accepted, and "d" is logged as unsupported.
      LuaObjcBridge::registerClassMethod("TestPlatform", sel, BridgeMethod{type, std::move(fn)});
    };
    reg("version", "@", [](const ValueMap&) { return Value("1.2"); });
    // echo keeps its argument map in received so that ArgumentDictionary can inspect it.
    reg("echo:", "@", [this](const ValueMap& args) {
      received = args;
      return Value(args);
    });
    reg("isReady", "c", [](const ValueMap&) { return Value(true); });
    reg("count", "i", [](const ValueMap&) { return Value(7); });
    reg("ratio", "f", [](const ValueMap&) { return Value(0.25f); });
    reg("nothing", "", [](const ValueMap&) { return Value(99); });
    reg("precise", "d", [](const ValueMap&) { return Value(0.1); });
    reg("fail", "@", [](const ValueMap&) -> Value { throw std::runtime_error("disk full"); });
    reg("nested", "@", [](const ValueMap&) {
      return Value(ValueMap{{"n", Value(3)},
                            {"flag", Value(true)},
                            {"inner", Value(ValueMap{{"s", Value("x")}})},
                            {"list", Value(ValueVector{Value(1)})},
                            {"none", Value()}});
    });
  }
  void TearDown() override {
    // Methods are registered through static calls, so the class is unregistered to keep the
    // registration from reaching other tests.
    LuaObjcBridge::unregisterClass("TestPlatform");
    ConversionTest::TearDown();
  }
  // Runs a script line calling the bridge; leaves its results in globals ok, r.
  void call(const std::string& args) {
    std::string chunk = "ok, r = LuaObjcBridge.callStaticMethod(" + args + ")";
    // Any Lua error stops the test and prints its message, because bridge failures are expected as
    // ok == false plus a code, never as errors.
    ASSERT_EQ(luaL_dostring(L, chunk.c_str()), 0) << lua_tostring(L, -1);
  }
  bool holds(const std::string& predicate) {
    push(predicate);
    bool b = lua_toboolean(L, -1) != 0;
    lua_pop(L, 1);
    return b;
  }
  ValueMap received;
};

}  // namespace

// Failures come back as false and the error code, never as a Lua error.
TEST_F(BridgeTest, ErrorCodes) {
  // The codes checked are: -1 for a missing or extra argument or a non-string selector, -2 for an
  // unknown class, -3 for an empty or invalid selector, and -5 for no matching method. A table
  // argument looks up "version:" instead of "version".
  const std::pair<const char*, int> cases[] = {
      {"'TestPlatform', 'version'", -1},
      {"'TestPlatform', {}, nil", -1},
      {"'TestPlatform', 'version', nil, 4", -1},
      {"'NoSuchClass', 'version', nil", -2},
      {"'TestPlatform', '', nil", -3},
      {"'TestPlatform', 'bad name', nil", -3},
      {"'TestPlatform', 'missing', nil", -5},
      {"'TestPlatform', 'version', {}", -5},  // the table asks for "version:"
      {"'TestPlatform', 'echo', nil", -5},
  };
  for (const auto& c : cases) {
    call(c.first);
    EXPECT_TRUE(holds("ok == false and r == " + std::to_string(c.second))) << c.first;
  }
  test::LogCapture logs;
  // A thrown exception gives -4 and logs its message.
  call("'TestPlatform', 'fail', nil");
  EXPECT_TRUE(holds("ok == false and r == -4"));
  EXPECT_TRUE(logs.contains("EXCEPTION THROW: disk full"));
}

// Results by return type; a non-table third argument calls the plain selector.
TEST_F(BridgeTest, ReturnTypes) {
  // A non-table third argument (5) still calls the plain selector. In the nested result, a vector
  // comes out as a string and an empty Value as nil.
  const std::pair<const char*, const char*> cases[] = {
      {"'TestPlatform', 'version', nil", "r == '1.2'"},
      {"'TestPlatform', 'version', 5", "r == '1.2'"},
      {"'TestPlatform', 'isReady', nil", "r == true"},
      {"'TestPlatform', 'count', nil", "r == 7"},
      {"'TestPlatform', 'ratio', nil", "r == 0.25"},
      {"'TestPlatform', 'nothing', nil", "r == nil"},
      {"'TestPlatform', 'nested', nil",
       "r.n == 3 and r.flag == true and r.inner.s == 'x' and type(r.list) == 'string' and r.none == nil"},
  };
  for (const auto& c : cases) {
    call(c.first);
    EXPECT_TRUE(holds(std::string("ok == true and ") + c.second)) << c.first;
  }
  test::LogCapture logs;
  call("'TestPlatform', 'precise', nil");
  // An unsupported "d" result leaves ok true and r nil.
  EXPECT_TRUE(holds("ok == true and r == nil"));
  EXPECT_TRUE(logs.contains("not support return type = d"));
}

// The argument table becomes a dictionary: floats, strings, booleans, function ids.
TEST_F(BridgeTest, ArgumentDictionary) {
  ASSERT_EQ(luaL_dostring(L, "f = function() end"), 0);
  // Of the seven entries, t = {} and [true] = 1 are dropped, leaving 5. The number becomes FLOAT,
  // the function becomes an INTEGER id, and key 2 becomes the string "2".
  call("'TestPlatform', 'echo', {name = 'x', n = 3, on = true, cb = f, t = {}, [2] = 'two', [true] = 1}");
  ASSERT_EQ(received.size(), 5u);
  EXPECT_EQ(received["name"].asString(), "x");
  EXPECT_EQ(received["n"].getType(), Value::Type::FLOAT);
  EXPECT_EQ(received["n"].asFloat(), 3.0f);
  EXPECT_EQ(received["on"].getType(), Value::Type::BOOLEAN);
  EXPECT_EQ(received["cb"].getType(), Value::Type::INTEGER);
  EXPECT_EQ(received["2"].asString(), "two");
  int firstId = received["cb"].asInt();
  EXPECT_GT(firstId, 0);
  // Passing the same function again yields the same id.
  call("'TestPlatform', 'echo', {cb = f}");
  EXPECT_EQ(received["cb"].asInt(), firstId);
}

// One id per function; each retain raises its count and leaves the stack.
TEST_F(BridgeTest, RetainLuaFunction) {
  push("function() end");
  push("function() end");
  int count = 0;
  // Retaining the same function twice returns the same id and raises count to 2. A different
  // function gets the next id, a + 1. Neither call changes the stack.
  int a = LuaBridge::retainLuaFunction(L, -2, &count);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(LuaBridge::retainLuaFunction(L, 1, &count), a);
  EXPECT_EQ(count, 2);
  int b = LuaBridge::retainLuaFunction(L, -1, nullptr);
  EXPECT_EQ(b, a + 1);
  EXPECT_EQ(lua_gettop(L), 2);
  EXPECT_EQ(LuaBridge::s_luaState, L);
}
