// Units of the binding toolkit: the names each unit gives a class table,
// its module table, fields, and bases known by Lua type only.
#include <gtest/gtest.h>

#include <lua.hpp>
#include <string>

#include "LuaErrorCases.h"
#include "LuaTestClasses.h"
#include "foundation/AutoreleasePool.h"
#include "foundation/Vec3.h"
#include "scripting/lua-bindings/manual/LuaBindingToolkit.h"

namespace kite {
namespace test {

// A test-only module table of its own, a second unit of kt and the global table.
constexpr LuaUnit TEST_UNIT = {"kttest", "kttest.", "lua_kite_test_"};
constexpr LuaUnit TEST_KT_UNIT = {"kt", "kt.", "lua_kite_testkt_"};
constexpr LuaUnit TEST_GLOBAL_UNIT = {nullptr, "", "lua_unittest_"};

struct UnitBase : Ref {
  int tag = 0;
  int ping() const { return 1; }
};

// The same entries in every unit, so only the unit changes the names.
template <int N>
struct UnitProbe : UnitBase {
  explicit UnitProbe(int v) : value(v) {}
  int value;
  void setValue(int v) { value = v; }
  static int twice(int v) { return 2 * v; }
};

const LuaClass& unitBaseClass() {
  static const LuaClass table = LuaClassBuilder<UnitBase>("UnitBase")
                                    .constructor<>()
                                    .member("ping", &UnitBase::ping)
                                    .field("tag", &UnitBase::tag)
                                    .build();
  return table;
}

template <int N>
LuaClass probeTable(const LuaUnit& unit, const char* name) {
  using P = UnitProbe<N>;
  return LuaClassBuilder<P>(unit, name, &unitBaseClass())
      .template constructor<int>()
      .member("setValue", &P::setValue)
      .statics("twice", &P::twice)
      .build();
}

// A value class owned by Lua, with a data field and a getter/setter field.
struct UnitBox {
  Vec3 low;
  float scale = 1;
  float getScale() const { return scale; }
  void setScale(float s) { scale = s; }
};

const LuaClass& unitBoxClass() {
  static const LuaClass table = LuaClassBuilder<UnitBox>(TEST_UNIT, "UnitBox")
                                    .constructor<>()
                                    .field("_low", &UnitBox::low)
                                    .field("scale", &UnitBox::getScale, &UnitBox::setScale)
                                    .build();
  return table;
}

class BindingUnitTest : public LuaEngineTest {
 protected:
  void SetUp() override {
    LuaEngineTest::SetUp();
    lua_settop(L, 0);
  }
  void TearDown() override {
    PoolManager::getInstance()->getCurrentPool()->clear();
    LuaEngineTest::TearDown();
  }
};

// Every derived name follows from the unit and the class: Lua type, class
// table's place, call names, function names, constructor names.
TEST_F(BindingUnitTest, NamesFollowTheUnit) {
  static const LuaClass probeA = probeTable<1>(TEST_UNIT, "ProbeA");
  static const LuaClass probeB = probeTable<2>(TEST_KT_UNIT, "ProbeB");
  static const LuaClass probeC = probeTable<3>(TEST_GLOBAL_UNIT, "ProbeC");
  struct Case {
    const LuaClass* table;
    const char* classTable;
    const char* type;
    const char* ctorCall;
    const char* ctorFunction;
    const char* memberCall;
    const char* memberFunction;
    const char* staticCall;
  };
  const Case cases[] = {
      {&probeA, "kttest.ProbeA", "kttest.ProbeA", "kttest.ProbeA:ProbeA", "lua_kite_test_ProbeA_constructor",
       "kttest.ProbeA:setValue", "lua_kite_test_ProbeA_setValue", "kttest.ProbeA:twice"},
      {&probeB, "kt.ProbeB", "kt.ProbeB", "kt.ProbeB:ProbeB", "lua_kite_testkt_ProbeB_constructor",
       "kt.ProbeB:setValue", "lua_kite_testkt_ProbeB_setValue", "kt.ProbeB:twice"},
      {&probeC, "ProbeC", "ProbeC", "ProbeC:ProbeC", "lua_unittest_ProbeC_constructor", "ProbeC:setValue",
       "lua_unittest_ProbeC_setValue", "ProbeC:twice"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // Registered with no module open: the class opens its own.
    EXPECT_EQ(luaRegisterClass(L, *c.table), 1);
    EXPECT_EQ(lua_gettop(L), 0);
    const std::string T = c.classTable;
    const std::string setup = "local T = " + T + " local o = T:new(5)";
    runLua(L, (setup + " assert(tolua.type(o) == '" + c.type + "', tolua.type(o))" +
               " assert(o:setValue(7) == o and T:twice(4) == 8 and o:ping() == 1)")
                  .c_str());
    EXPECT_EQ(luaErrorOf(L, setup, "T.new, T"),
              std::string(c.ctorCall) + " has wrong number of arguments: 0, was expecting 1 \n");
    EXPECT_EQ(luaErrorOf(L, setup, "T.new, T, 'x'"),
              std::string("invalid arguments in function '") + c.ctorFunction + "'");
    EXPECT_EQ(luaErrorOf(L, setup, "o.setValue, o"),
              std::string(c.memberCall) + " has wrong number of arguments: 0, was expecting 1 \n");
    EXPECT_EQ(luaErrorOf(L, setup, "o.setValue, o, 'x'"),
              std::string("invalid arguments in function '") + c.memberFunction + "'");
    EXPECT_EQ(luaErrorOf(L, setup, "T.twice, T"),
              std::string(c.staticCall) + " has wrong number of arguments: 0, was expecting 1\n ");
  }
  // The missing table was made, kt was reused, and the kt base went into kt
  // whichever unit named it first.
  runLua(L,
         "assert(type(kttest) == 'table' and kt.Node ~= nil and kt.ProbeB ~= nil)"
         " assert(kt.UnitBase ~= nil and kttest.UnitBase == nil and rawget(_G, 'UnitBase') == nil)");
}

// A field reads a copy of the member and writes what converts into it.
TEST_F(BindingUnitTest, FieldsReadAndWrite) {
  luaRegisterClass(L, unitBoxClass());
  runLua(L,
         "local b = kttest.UnitBox:new()"
         " assert(b._low.x == 0 and b.scale == 1)"
         " b._low = {x = 1, y = 2}"
         " local low = b._low"
         " assert(low.x == 1 and low.y == 2 and low.z == 0)"
         " low.x = 9"
         " assert(b._low.x == 1, 'a read is a copy')"
         " b._low = 5"
         " assert(b._low.y == 2, 'a value that does not convert changes nothing')"
         " b.scale = 2.5"
         " assert(b.scale == 2.5)"
         " b.scale = 'x'"
         " assert(b.scale == 2.5)"
         " b.other = 3"
         " assert(b.other == 3, 'other keys stay plain')");
  EXPECT_TRUE(logs.contains("kttest.UnitBox:_low: the value does not convert"));

  // A Ref's field on an object that is gone is an error naming the field.
  luaRegisterClass(L, unitBaseClass());
  runLua(L, "made = kt.UnitBase:new() made.tag = 4 assert(made.tag == 4)");
  PoolManager::getInstance()->getCurrentPool()->clear();
  EXPECT_EQ(luaErrorOf(L, "", "function() return made.tag end"), "invalid 'self' in function 'lua_kite_UnitBase_tag'");
  EXPECT_EQ(luaErrorOf(L, "", "function() made.tag = 1 end"), "invalid 'self' in function 'lua_kite_UnitBase_tag'");
}

// A base known by Lua type only links when that type is registered and is
// otherwise no base at all, without an error.
TEST_F(BindingUnitTest, NamedBase) {
  luaRegisterClass(L, unitBaseClass());
  static const LuaClass linked =
      LuaClassBuilder<UnitProbe<4>>(TEST_UNIT, "Linked", LuaNamedBase{"kt.UnitBase"}).constructor<int>().build();
  static const LuaClass loner = LuaClassBuilder<UnitProbe<5>>(TEST_UNIT, "Loner", LuaNamedBase{"kttest.Missing"})
                                    .constructor<int>()
                                    .member("setValue", &UnitProbe<5>::setValue)
                                    .build();
  EXPECT_EQ(luaRegisterClass(L, linked), 1);
  EXPECT_EQ(luaRegisterClass(L, loner), 1);
  runLua(L,
         "local a = kttest.Linked:new(1) assert(a:ping() == 1)"
         " local b = kttest.Loner:new(1) assert(b:setValue(2) == b and b.ping == nil)"
         " assert(tolua.type(b) == 'kttest.Loner')");
}

}  // namespace test
}  // namespace kite
