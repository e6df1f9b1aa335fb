// The studio family over the binding toolkit: names from a kts unit, a base
// known only by Lua type, the container rows, and results of no Lua type.
#include <gtest/gtest.h>

#include <lua.hpp>
#include <map>
#include <string>
#include <vector>

#include "LuaErrorCases.h"
#include "LuaTestClasses.h"
#include "foundation/AutoreleasePool.h"
#include "foundation/Map.h"
#include "scripting/lua-bindings/manual/LuaBindingToolkit.h"

namespace kite {
namespace test {

// A test unit of the kts table, in the studio manner: an object result of no
// Lua type pushes nothing.
constexpr LuaUnit STUDIO_TEST_UNIT = {"kts", "kts.", "lua_kite_studiotest_", true};

struct StudioPart : Ref {
  explicit StudioPart(int v = 0) : value(v) {}
  int value;
};
// No Lua type of its own: a value of this class is left out of tables.
struct StudioHiddenPart : StudioPart {};
// No Lua type at all.
struct StudioSecret : Ref {};

struct StudioProbe : Ref {
  std::string got;
  Map<std::string, StudioPart*> parts;
  StudioSecret secret;

  void setInts(const std::vector<int>& v) {
    got = "ints";
    for (int i : v) got += " " + std::to_string(i);
  }
  void setFloats(const std::vector<float>& v) {
    got = "floats";
    for (float f : v) got += " " + std::to_string(f).substr(0, 4);
  }
  void setNames(const std::map<std::string, std::string>& m) {
    got = "names";
    for (const auto& e : m) got += " " + e.first + "=" + e.second;
  }
  const std::string& getGot() const { return got; }
  std::vector<float> getFloats() const { return {0.5f, -2.0f, 3.0f}; }
  const Map<std::string, StudioPart*>& getParts() const { return parts; }
  StudioPart* getPart(const std::string& name) const { return parts.at(name); }
  StudioSecret* getSecret(int) { return &secret; }
  static StudioSecret* findSecret() { return nullptr; }
  static StudioSecret* anySecret(int) {
    static StudioSecret s;
    return &s;
  }
};

const LuaClass& studioPartClass() {
  static const LuaClass table =
      LuaClassBuilder<StudioPart>(STUDIO_TEST_UNIT, "StudioPart", LuaNamedBase{"kt.Ref"}).build();
  return table;
}

const LuaClass& studioProbeClass() {
  using P = StudioProbe;
  static const LuaClass table = LuaClassBuilder<P>(STUDIO_TEST_UNIT, "StudioProbe", LuaNamedBase{"kts.ProcessBase"})
                                    .constructor<>()
                                    .member("setInts", &P::setInts)
                                    .member("setFloats", &P::setFloats)
                                    .member("setNames", &P::setNames)
                                    .member("getGot", &P::getGot)
                                    .member("getFloats", &P::getFloats)
                                    .member("getParts", &P::getParts)
                                    .member("getPart", &P::getPart)
                                    .member("getSecret", &P::getSecret)
                                    .statics("findSecret", &P::findSecret)
                                    .statics("anySecret", &P::anySecret)
                                    .build();
  return table;
}

class StudioUnitTest : public LuaEngineTest {
 protected:
  void SetUp() override {
    LuaEngineTest::SetUp();
    lua_settop(L, 0);
    luaRegisterClass(L, studioPartClass());
    luaRegisterClass(L, studioProbeClass());
  }
  void TearDown() override {
    PoolManager::getInstance()->getCurrentPool()->clear();
    LuaEngineTest::TearDown();
  }
};

// Names come from the unit: the type, the call names of the wrong-count
// texts, the function names of the invalid-arguments texts; a base that no
// module registers gives no inheritance and no error.
TEST_F(StudioUnitTest, NamesAndNamedOnlyBase) {
  const std::string setup = "local P = kts.StudioProbe local p = P:new()";
  const LuaErrorCase cases[] = {
      {"P.new, P, 1", "kts.StudioProbe:StudioProbe has wrong number of arguments: 1, was expecting 0 \n"},
      {"p.setInts, p", "kts.StudioProbe:setInts has wrong number of arguments: 0, was expecting 1 \n"},
      {"p.setInts, p, 5", "invalid arguments in function 'lua_kite_studiotest_StudioProbe_setInts'"},
      {"p.setNames, p, 'x'", "invalid arguments in function 'lua_kite_studiotest_StudioProbe_setNames'"},
      {"P.findSecret", "kts.StudioProbe:findSecret has wrong number of arguments: -1, was expecting 0\n "},
  };
  for (const LuaErrorCase& c : cases) EXPECT_EQ(luaErrorOf(L, setup, c.call), c.message) << c.call;
  runLua(L, (setup + " assert(tolua.type(p) == 'kts.StudioProbe', tolua.type(p))"
                     " assert(p.retain == nil and p.getGot ~= nil, 'no base, own entries only')"
                     " assert(kts.StudioPart.retain ~= nil, 'a named kt base links')")
                .c_str());
}

// The container parameters: arrays of integers and numbers, string maps;
// entries of another kind are skipped.
TEST_F(StudioUnitTest, ContainerParameters) {
  struct Case {
    const char* call;
    const char* got;
  };
  const Case cases[] = {
      {"p:setInts({1, '2', 3.9, -3.9, {}, true})", "ints 1 2 3 -3"},
      {"p:setInts({})", "ints"},
      {"p:setFloats({0.5, '1.5', {}, false})", "floats 0.50 1.50"},
      {"p:setNames({a = 'x', b = 2, [3] = 'c', d = {}, e = true})", "names 3=c a=x b=2"},
  };
  for (const Case& c : cases) {
    runLua(L, (std::string("local p = kts.StudioProbe:new() assert(") + c.call + " == p) probeGot = p:getGot()").c_str());
    EXPECT_EQ(eval("probeGot"), c.got) << c.call;
  }
}

// The container results, and object results whose class has no Lua type.
TEST_F(StudioUnitTest, ContainerAndObjectResults) {
  auto* probe = new StudioProbe;  // held here: the class has no retain of its own
  ASSERT_TRUE(object_to_luaval(L, "kts.StudioProbe", probe));
  lua_setglobal(L, "probe");
  runLua(L, "local f = probe:getFloats() assert(#f == 3 and f[1] == 0.5 and f[2] == -2 and f[3] == 3)");
  auto* shown = new StudioPart(7);
  auto* hidden = new StudioHiddenPart;
  probe->parts.insert("shown", shown);
  probe->parts.insert("hidden", hidden);
  shown->release();
  hidden->release();
  runLua(L,
         "local t = probe:getParts()"
         " local n = 0 for k in pairs(t) do n = n + 1 end"
         " assert(n == 1 and tolua.type(t.shown) == 'kts.StudioPart' and t.hidden == nil, 'only the typed value')"
         " assert(probe:getPart('shown') == t.shown, 'one Lua value per object')"
         " assert(probe:getPart('none') == nil, 'null is nil')"
         " assert(tolua.type(probe:getPart('hidden')) == 'kts.StudioPart', 'no type of its own: the declared one')"
         " assert(probe:getSecret(5) == probe, 'argument 1, not the last argument')"
         " assert(kts.StudioProbe:anySecret(1) == kts.StudioProbe, 'a static gives its class table')"
         " assert(kts.StudioProbe:findSecret() == nil)"
         " probe = nil");
  probe->release();
}

// object_to_luaval of an object of no Lua type, counted or not, pushes
// nothing; a registered fallback still takes it.
TEST_F(StudioUnitTest, ObjectToLuavalOfNoType) {
  StudioSecret secret;
  StudioHiddenPart hidden;
  EXPECT_FALSE(object_to_luaval(L, "kts.ColliderDetector", &secret));
  EXPECT_FALSE(object_to_luaval<StudioSecret>(L, nullptr, &secret));
  EXPECT_EQ(lua_gettop(L), 0);
  EXPECT_TRUE(object_to_luaval<StudioPart>(L, "kts.StudioPart", &hidden));
  EXPECT_STREQ(tolua_typename(L, -1), "kts.StudioPart");
  lua_settop(L, 0);
}

}  // namespace test
}  // namespace kite
