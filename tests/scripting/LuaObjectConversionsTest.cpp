#include <string>
#include <vector>

#include "ConversionFixture.h"
#include "LuaTestClasses.h"
#include "foundation/Map.h"
#include "foundation/Vector.h"
#include "scripting/lua-bindings/manual/LuaConversions.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

using namespace kite;
using namespace kite::test;

namespace {

class TestAction : public Ref {};

// An engine class whose Ref part does not sit at its start.
struct Padding {
  virtual ~Padding() = default;
  double pad[3] = {};
};
class TestMixed : public Padding, public TestNode {};

// A plain class (not a Ref) with a Lua type.
struct TestPlain {
  int v = 5;
};
struct TestPlainUnbound {};

class ObjectConversions : public ConversionTest {
 protected:
  void SetUp() override {
    ConversionTest::SetUp();
    g_luaType.clear();
    toluafix_open(L);
    registerTestClasses(L);
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    tolua_module(L, "kt", 0);
    tolua_beginmodule(L, "kt");
    for (auto [name, type, base] : {std::tuple{"Action", "kt.Action", "kt.Ref"},
                                    std::tuple{"Mixed", "kt.Mixed", "kt.Node"},
                                    std::tuple{"Plain", "kt.Plain", ""}}) {
      tolua_usertype(L, type);
      tolua_cclass(L, name, type, base, nullptr);
    }
    tolua_endmodule(L);
    tolua_endmodule(L);
    g_luaType[typeid(TestAction).name()] = "kt.Action";
    g_luaType[typeid(TestMixed).name()] = "kt.Mixed";
    g_luaType[typeid(TestPlain).name()] = "kt.Plain";
  }
  void TearDown() override {
    for (Ref* r : owned) {
      if (r->_luaID) toluafix_remove_ktobject_by_refid(L, r->_luaID);
      r->release();
    }
    ConversionTest::TearDown();
    g_luaType.clear();
  }
  template <class T>
  T* make() {
    T* obj = new T;
    owned.push_back(obj);
    return obj;
  }
  // The Lua type of the value on the top (tolua_typename pushes it too).
  std::string typeOfTop() {
    std::string t = tolua_typename(L, -1);
    lua_pop(L, 1);
    return t;
  }
  std::vector<Ref*> owned;
};

}  // namespace

// The object's own registered class decides the Lua type; one userdata per object.
TEST_F(ObjectConversions, ObjectToLuaval) {
  auto* sprite = make<TestSprite>();
  auto* unbound = make<TestUnbound>();
  object_to_luaval<TestNode>(L, "kt.Node", sprite);
  EXPECT_EQ(typeOfTop(), "kt.Sprite");
  object_to_luaval<TestNode>(L, "kt.Node", unbound);
  EXPECT_EQ(typeOfTop(), "kt.Node");
  lua_settop(L, 0);
  object_to_luaval<TestNode>(L, "kt.Node", sprite);
  object_to_luaval<TestSprite>(L, "kt.Sprite", sprite);
  EXPECT_TRUE(lua_rawequal(L, -1, -2));
  object_to_luaval<TestNode>(L, "kt.Node", nullptr);
  EXPECT_TRUE(lua_isnil(L, -1));
  EXPECT_EQ(lua_gettop(L), 3);
  lua_settop(L, 0);

  // Plain classes: a tolua++ userdata; a type with no registration pushes nothing.
  TestPlain plain;
  object_to_luaval<TestPlain>(L, "kt.Plain", &plain);
  EXPECT_EQ(typeOfTop(), "kt.Plain");
  TestPlain* back = nullptr;
  EXPECT_TRUE(luaval_to_object(L, -1, "kt.Plain", &back));
  EXPECT_EQ(back, &plain);
  TestPlainUnbound none;
  EXPECT_FALSE(object_to_luaval<TestPlainUnbound>(L, "kt.Missing", &none));
  EXPECT_EQ(lua_gettop(L), 1);
}

// Reading checks the Lua type through its bases; the output stays on failure.
TEST_F(ObjectConversions, LuavalToObject) {
  auto* sprite = make<TestSprite>();
  auto* action = make<TestAction>();
  struct Case {
    std::function<void()> pushSecond;
    bool ok;
    TestNode* want;
  };
  TestNode* untouched = reinterpret_cast<TestNode*>(0x10);
  const Case cases[] = {
      {[&] { object_to_luaval(L, "kt.Sprite", sprite); }, true, sprite},
      {[&] { object_to_luaval(L, "kt.Action", action); }, false, untouched},
      {[&] { lua_pushnil(L); }, true, nullptr},
      {[&] { lua_pushnumber(L, 3); }, false, untouched},
      {[&] { lua_pushstring(L, "kt.Node"); }, false, untouched},
      {[&] { push("{}"); }, false, untouched},
      {[&] {
         push("{}");
         object_to_luaval(L, "kt.Sprite", sprite);
         lua_setfield(L, -2, ".c_instance");
       },
       true, sprite},
  };
  for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
    lua_settop(L, 0);
    lua_pushnil(L);
    cases[i].pushSecond();
    TestNode* out = untouched;
    EXPECT_EQ(luaval_to_object(L, 2, "kt.Node", &out), cases[i].ok) << "case " << i;
    EXPECT_EQ(out, cases[i].want) << "case " << i;
  }
  // The table standing for a userdata was replaced by it.
  EXPECT_TRUE(lua_isuserdata(L, 2));
  lua_settop(L, 1);
  TestNode* out = untouched;
  EXPECT_FALSE(luaval_to_object(L, 2, "kt.Node", &out));
  EXPECT_EQ(out, untouched);
}

// A destroyed object reads as null; a class with Ref not first reads back adjusted.
TEST_F(ObjectConversions, DestroyedAndAdjustedObjects) {
  auto* node = new TestNode;
  object_to_luaval(L, "kt.Node", node);
  toluafix_remove_ktobject_by_refid(L, node->_luaID);
  node->release();
  TestNode* out = reinterpret_cast<TestNode*>(0x10);
  EXPECT_TRUE(luaval_to_object(L, 1, "kt.Node", &out));
  EXPECT_EQ(out, nullptr);

  auto* mixed = make<TestMixed>();
  object_to_luaval<TestMixed>(L, "kt.Mixed", mixed);
  EXPECT_EQ(typeOfTop(), "kt.Mixed");
  TestMixed* asMixed = nullptr;
  ASSERT_TRUE(luaval_to_object(L, 2, "kt.Mixed", &asMixed));
  EXPECT_EQ(asMixed, mixed);
  TestNode* asNode = nullptr;
  ASSERT_TRUE(luaval_to_object(L, 2, "kt.Node", &asNode));
  EXPECT_EQ(asNode, static_cast<TestNode*>(mixed));
}

// The absent-argument flag lets an index above the top pass.
TEST_F(ObjectConversions, IsUsertypeAbsentArgument) {
  push("1");
  push("2");
  push("3");
  EXPECT_TRUE(luaval_is_usertype(L, 5, "kt.Node", 1));
  EXPECT_FALSE(luaval_is_usertype(L, 5, "kt.Node", 0));
  EXPECT_FALSE(luaval_is_usertype(L, 1, "kt.Node", 1));
}

// Vectors and maps to Lua hold only elements whose class is registered.
TEST_F(ObjectConversions, ContainersToLuaval) {
  auto* a = make<TestNode>();
  auto* b = make<TestUnbound>();
  auto* c = make<TestSprite>();
  Vector<TestNode*> vec;
  for (TestNode* n : {static_cast<TestNode*>(a), static_cast<TestNode*>(b), static_cast<TestNode*>(c)})
    vec.pushBack(n);
  ktvector_to_luaval(L, vec);
  ASSERT_EQ(lua_objlen(L, -1), 2u);
  lua_rawgeti(L, -1, 1);
  TestNode* first = nullptr;
  EXPECT_TRUE(luaval_to_object(L, -1, "kt.Node", &first));
  EXPECT_EQ(first, a);
  lua_pop(L, 1);
  EXPECT_TRUE(check("tolua.type(v[2]) == 'kt.Sprite'"));

  Map<std::string, TestNode*> map;
  map.insert("a", a);
  map.insert("b", b);
  map.insert("c", c);
  ktmap_string_key_to_luaval(L, map);
  EXPECT_TRUE(check("tolua.type(v.a) == 'kt.Node' and v.b == nil and tolua.type(v.c) == 'kt.Sprite'"));
}

// Reading a vector appends live objects of the element class and refuses any other class.
TEST_F(ObjectConversions, LuavalToKtvector) {
  auto* n1 = make<TestNode>();
  auto* s2 = make<TestSprite>();
  auto* action = make<TestAction>();
  auto* dead = new TestNode;
  object_to_luaval(L, "kt.Node", n1);
  lua_setglobal(L, "n1");
  object_to_luaval(L, "kt.Node", s2);
  lua_setglobal(L, "s2");
  object_to_luaval(L, "kt.Action", action);
  lua_setglobal(L, "action");
  object_to_luaval(L, "kt.Node", dead);
  lua_setglobal(L, "dead");
  toluafix_remove_ktobject_by_refid(L, dead->_luaID);
  dead->release();

  Vector<TestNode*> out;
  push("{n1, 5, 'x', dead, s2}");
  ASSERT_TRUE(luaval_to_ktvector(L, -1, &out));
  ASSERT_EQ(out.size(), 2);
  EXPECT_EQ(out.at(0), n1);
  EXPECT_EQ(out.at(1), s2);
  EXPECT_EQ(n1->getReferenceCount(), 2u);

  push("{n1, action}");
  EXPECT_FALSE(luaval_to_ktvector(L, -1, &out));
  EXPECT_EQ(out.size(), 2);
  EXPECT_EQ(n1->getReferenceCount(), 2u);

  Vector<TestSprite*> sprites;
  push("{s2, n1}");  // a kt.Node is not a kt.Sprite
  EXPECT_FALSE(luaval_to_ktvector(L, -1, &sprites));
  EXPECT_TRUE(sprites.empty());
  Vector<TestUnbound*> unbound;  // no Lua type to check against
  push("{n1}");
  EXPECT_FALSE(luaval_to_ktvector(L, -1, &unbound));
  push("'x'");
  EXPECT_FALSE(luaval_to_ktvector(L, -1, &out));
}
