// The binding toolkit against small classes registered here: counting,
// conversions, overloads, defaults, results, errors and registration.
#include <gtest/gtest.h>

#include <functional>
#include <lua.hpp>
#include <string>

#include "LuaTestClasses.h"
#include "foundation/AutoreleasePool.h"
#include "foundation/Vec2.h"
#include "foundation/Vec3.h"
#include "scripting/lua-bindings/classes/lua_kite_Ref.h"
#include "scripting/lua-bindings/manual/LuaBindingToolkit.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"

namespace kite {
namespace test {

struct BAction : Ref {};

// A structure with no conversion.
struct BAttrs {
  int depth = 0;
};

struct BNode : Ref {
  std::string calls;
  float x = 0, y = 0;
  bool visible = true;
  std::string name;
  unsigned char opacity = 255;
  short delta = 0;
  BNode* parent = nullptr;
  BAction* action = nullptr;
  Vector<BNode*> children;
  std::function<void()> onEnter = [] {};

  void addChild(BNode*) { calls += "a1;"; }
  void addChild(BNode*, int z) { calls += "a2:" + std::to_string(z) + ";"; }
  void addChild(BNode*, int z, int tag) { calls += "a3i:" + std::to_string(z) + "," + std::to_string(tag) + ";"; }
  void addChild(BNode*, int z, const std::string& n) { calls += "a3s:" + std::to_string(z) + "," + n + ";"; }
  void runAction(BAction* a) {
    action = a;
    calls += a ? "run;" : "run(null);";
  }
  void removeChild(BNode*, bool cleanup = true) { calls += cleanup ? "rm(true);" : "rm(false);"; }
  void removeAllChildrenWithCleanup(bool cleanup) { calls += cleanup ? "rmall(true);" : "rmall(false);"; }
  void attach(BNode* n) { parent = n; calls += "attach;"; }
  void setVisible(bool v) { visible = v; }
  void setPosition(float px, float py) {
    x = px;
    y = py;
  }
  BNode* getParent() const { return parent; }
  const std::string& getName() const { return name; }
  void setName(const std::string& n) { name = n; }
  void setOpacity(unsigned char o) { opacity = o; }
  void setDelta(short d) { delta = d; }
  void setOnEnterCallback(const std::function<void()>& f) { onEnter = f; }
  const Vector<BNode*>& getChildren() const { return children; }
  void place(float, const Vec3& v) { calls += "v3:" + std::to_string(int(v.x)) + "," + std::to_string(int(v.y)) + "," + std::to_string(int(v.z)) + ";"; }
  void place(float, const Vec2&) { calls += "v2;"; }
  void setAttrs(const BAttrs&, int) { calls += "attrs;"; }
  BAttrs getAttrs() const { return {}; }
  int getID() const { return 7; }
  void setKids(const Vector<BNode*>& kids, int) { children = kids; }
  virtual std::string describe() const { return "node"; }

  static int s_format;
  static BNode* s_instance;
  static void setDefaultFormat(int f) { s_format = f; }
  static int getDefaultFormat() { return s_format; }
  static BNode* getInstance() { return s_instance; }
  static int pick(float a, float b, float c) { return int(a + b + c); }
  static int pick(float a, float b) { return int(a * b); }
  static int make(int a, float b = 0.5f, int c = 1) { return int(a * 100 + b * 10 + c); }
};
int BNode::s_format = 0;
BNode* BNode::s_instance = nullptr;

struct BSprite : BNode {
  std::string describe() const override { return "sprite"; }
};
struct BUnbound : BNode {};
// Bound in the quiet manner.
struct BQuiet : BNode {};

struct BEvent : Ref {
  explicit BEvent(int t) : type(t) {}
  int type;
  int getType() const { return type; }
};

// A plain class that Lua owns when it makes one.
struct BPool {
  static int alive;
  BPool() { ++alive; }
  ~BPool() { --alive; }
  int size() const { return 3; }
};
int BPool::alive = 0;

}  // namespace test

template <>
struct LuaNoConversion<test::BAttrs> : std::true_type {};

namespace test {
namespace {

using AddChild1 = void (BNode::*)(BNode*);
using AddChild2 = void (BNode::*)(BNode*, int);
using AddChild3i = void (BNode::*)(BNode*, int, int);
using AddChild3s = void (BNode::*)(BNode*, int, const std::string&);
using Place3 = void (BNode::*)(float, const Vec3&);
using Place2 = void (BNode::*)(float, const Vec2&);
using Pick3 = int (*)(float, float, float);
using Pick2 = int (*)(float, float);

const LuaClass& nodeClass() {
  static const LuaClass table =
      LuaClassBuilder<BNode>("BNode", &luaClassRef())
          .constructor<>()
          .memberOverloads("addChild", static_cast<AddChild1>(&BNode::addChild),
                           static_cast<AddChild2>(&BNode::addChild), static_cast<AddChild3i>(&BNode::addChild),
                           static_cast<AddChild3s>(&BNode::addChild))
          .member("runAction", &BNode::runAction)
          .member("removeChild", luaDefaults(&BNode::removeChild, true))
          .memberAs("removeAllChildren", "removeAllChildrenWithCleanup",
                    luaDefaults(&BNode::removeAllChildrenWithCleanup, true))
          .message("removeAllChildren")
          .member("attach", &BNode::attach)
          .notNull(0)
          .member("setVisible", &BNode::setVisible)
          .member("setPosition", &BNode::setPosition)
          .member("getParent", &BNode::getParent)
          .member("getName", &BNode::getName)
          .member("setName", &BNode::setName)
          .member("setOpacity", &BNode::setOpacity)
          .member("setDelta", &BNode::setDelta)
          .member("setOnEnterCallback", &BNode::setOnEnterCallback)
          .member("getChildren", &BNode::getChildren)
          .memberOverloads("place", static_cast<Place3>(&BNode::place), static_cast<Place2>(&BNode::place))
          .member("setAttrs", &BNode::setAttrs)
          .member("getAttrs", &BNode::getAttrs)
          .memberAs("getId", "getID", &BNode::getID)
          .member("setKids", &BNode::setKids)
          .member("describe", &BNode::describe)
          .memberAs("setOpacityQuietly", "setOpacity", &BNode::setOpacity)
          .noResult()
          .statics("setDefaultFormat", &BNode::setDefaultFormat)
          .statics("getDefaultFormat", &BNode::getDefaultFormat)
          .statics("getInstance", &BNode::getInstance)
          .staticOverloads("pick", static_cast<Pick3>(&BNode::pick), static_cast<Pick2>(&BNode::pick))
          .statics("make", luaDefaults(&BNode::make, 0.5f, 1))
          .build();
  return table;
}
const LuaClass& quietClass() {
  static const LuaClass table =
      LuaClassBuilder<BQuiet>("BQuiet", &luaClassRef())
          .constructor<>()
          .memberOverloads("addChild", static_cast<AddChild1>(&BNode::addChild),
                           static_cast<AddChild2>(&BNode::addChild), static_cast<AddChild3i>(&BNode::addChild),
                           static_cast<AddChild3s>(&BNode::addChild))
          .quiet()
          .member("setName", &BNode::setName)
          .quiet()
          .member("getName", &BNode::getName)
          .quiet()
          .build();
  return table;
}
const LuaClass& spriteClass() {
  static const LuaClass table = LuaClassBuilder<BSprite>("BSprite", &nodeClass()).constructor<>().build();
  return table;
}
const LuaClass& actionClass() {
  static const LuaClass table = LuaClassBuilder<BAction>("BAction", &luaClassRef()).constructor<>().build();
  return table;
}
const LuaClass& eventClass() {
  static const LuaClass table =
      LuaClassBuilder<BEvent>("BEvent", &luaClassRef()).constructor<int>().member("getType", &BEvent::getType).build();
  return table;
}
const LuaClass& poolClass() {
  static const LuaClass table = LuaClassBuilder<BPool>("BPool").constructor<>().member("size", &BPool::size).build();
  return table;
}

class BindingToolkitTest : public LuaEngineTest {
 protected:
  void SetUp() override {
    LuaEngineTest::SetUp();
    luaBeginModuleKt(L);
    lua_register_kite_Ref(L);
    // BSprite first: its base is registered on the way.
    for (const LuaClass* c : {&spriteClass(), &nodeClass(), &actionClass(), &eventClass(), &poolClass(),
                            &quietClass()})
      luaRegisterClass(L, *c);
    luaEndModuleKt(L);
    lua_settop(L, 0);
    node = new BNode();
    child = new BNode();
    sprite = new BSprite();
    node->parent = sprite;
    stack->pushObject(node, "kt.BNode");
    lua_setglobal(L, "n");
    stack->pushObject(child, "kt.BNode");
    lua_setglobal(L, "c");
    stack->pushObject(sprite, "kt.BNode");
    lua_setglobal(L, "s");
    runLua(L, "a = kt.BAction:new()");
  }
  void TearDown() override {
    node->release();
    child->release();
    sprite->release();
    BNode::s_instance = nullptr;
    LuaEngineTest::TearDown();
  }

  BNode* node = nullptr;
  BNode* child = nullptr;
  BSprite* sprite = nullptr;
};

// The error text a protected call of fn(args) raises ("" when none).
std::string errorOf(lua_State* L, const std::string& fn, const std::string& args) {
  const std::string code = "local ok, e = pcall(" + fn + (args.empty() ? "" : ", " + args) +
                           ") if ok then return '' end return e";
  if (luaL_dostring(L, code.c_str()) != 0) return std::string("chunk: ") + lua_tostring(L, -1);
  std::string out = lua_tostring(L, -1);
  lua_settop(L, 0);
  return out;
}

struct ErrorCase {
  const char* fn;
  const char* args;
  const char* message;
};

template <size_t N>
void expectErrors(lua_State* L, const ErrorCase (&cases)[N]) {
  for (const auto& c : cases) EXPECT_EQ(errorOf(L, c.fn, c.args), c.message) << c.fn << "(" << c.args << ")";
}

// Members, overloaded members, members with defaults and constructors: blank, then newline.
TEST_F(BindingToolkitTest, WrongCountMemberFormat) {
  const ErrorCase cases[] = {
      {"n.addChild", "n, c, 'x'", "kt.BNode:addChild has wrong number of arguments: 2, was expecting 3 \n"},
      {"n.addChild", "n", "kt.BNode:addChild has wrong number of arguments: 0, was expecting 3 \n"},
      {"n.addChild", "n, c, 1, {}", "kt.BNode:addChild has wrong number of arguments: 3, was expecting 3 \n"},
      {"n.runAction", "n", "kt.BNode:runAction has wrong number of arguments: 0, was expecting 1 \n"},
      {"n.removeChild", "n, c, true, 1", "kt.BNode:removeChild has wrong number of arguments: 3, was expecting 1 \n"},
      {"n.removeAllChildren", "n, 1, 2",
       "kt.BNode:removeAllChildren has wrong number of arguments: 2, was expecting 0 \n"},
      {"n.getId", "n, 1", "kt.BNode:getID has wrong number of arguments: 1, was expecting 0 \n"},
      {"kt.BEvent.new", "kt.BEvent", "kt.BEvent:BEvent has wrong number of arguments: 0, was expecting 1 \n"},
      {"kt.BNode.new", "kt.BNode, 1", "kt.BNode:BNode has wrong number of arguments: 1, was expecting 0 \n"},
  };
  expectErrors(L, cases);
  EXPECT_EQ(node->calls, "");
}

// Statics, plain or with defaults: newline, then blank; a dot call has argc -1.
TEST_F(BindingToolkitTest, WrongCountStaticFormat) {
  const ErrorCase cases[] = {
      {"kt.BNode.getInstance", "", "kt.BNode:getInstance has wrong number of arguments: -1, was expecting 0\n "},
      {"kt.BNode.getInstance", "kt.BNode, 1", "kt.BNode:getInstance has wrong number of arguments: 1, was expecting 0\n "},
      {"kt.BNode.make", "kt.BNode", "kt.BNode:make has wrong number of arguments: 0, was expecting 1\n "},
      {"kt.BNode.make", "kt.BNode, 1, 2, 3, 4", "kt.BNode:make has wrong number of arguments: 4, was expecting 1\n "},
  };
  expectErrors(L, cases);
}

// Overloaded statics: nothing after the count, which is the last overload's.
TEST_F(BindingToolkitTest, WrongCountOverloadedStaticFormat) {
  const ErrorCase cases[] = {
      {"kt.BNode.pick", "kt.BNode, 1, 2, 3, 4", "kt.BNode:pick has wrong number of arguments: 4, was expecting 2"},
      {"kt.BNode.pick", "kt.BNode, 1, 'x'", "kt.BNode:pick has wrong number of arguments: 2, was expecting 2"},
      {"kt.BNode.pick", "", "kt.BNode:pick has wrong number of arguments: -1, was expecting 2"},
  };
  expectErrors(L, cases);
}

// A non-overloaded binding whose count is right but a conversion fails; no engine call.
TEST_F(BindingToolkitTest, InvalidArguments) {
  const ErrorCase cases[] = {
      {"n.runAction", "n, c", "invalid arguments in function 'lua_kite_BNode_runAction'"},
      {"n.runAction", "n, {}", "invalid arguments in function 'lua_kite_BNode_runAction'"},
      {"n.setVisible", "n, 'yes'", "invalid arguments in function 'lua_kite_BNode_setVisible'"},
      {"n.setPosition", "n, 'x', 2", "invalid arguments in function 'lua_kite_BNode_setPosition'"},
      {"n.setPosition", "n, 1, {}", "invalid arguments in function 'lua_kite_BNode_setPosition'"},
      {"n.removeChild", "n, a", "invalid arguments in function 'lua_kite_BNode_removeChild'"},
      {"n.removeAllChildren", "n, {}", "invalid arguments in function 'lua_kite_BNode_removeAllChildrenWithCleanup'"},
      {"n.setAttrs", "n, {}, 1", "invalid arguments in function 'lua_kite_BNode_setAttrs'"},
      {"n.attach", "n, nil", "invalid arguments in function 'lua_kite_BNode_attach'"},
      {"kt.BEvent.new", "kt.BEvent, 'x'", "invalid arguments in function 'lua_kite_BEvent_constructor'"},
      {"kt.BNode.make", "kt.BNode, {}", "invalid arguments in function 'lua_kite_BNode_make'"},
      {"n.setKids", "n, {c, s}, 'x'", "invalid arguments in function 'lua_kite_BNode_setKids'"},
  };
  expectErrors(L, cases);
  EXPECT_EQ(node->calls, "");
  EXPECT_EQ(node->parent, sprite);
  // The vector converted before the error let go of what it retained.
  EXPECT_EQ(child->getReferenceCount(), 1u);
  EXPECT_EQ(eval("#n:setKids({c, s}, 1):getChildren()"), "2");
  EXPECT_EQ(child->getReferenceCount(), 2u);
}

// A member on nil, a table, another class's object, a class table or a destroyed object.
TEST_F(BindingToolkitTest, InvalidSelf) {
  runLua(L, "gone = kt.BNode:new()");
  PoolManager::getInstance()->getCurrentPool()->clear();
  const ErrorCase cases[] = {
      {"n.setVisible", "nil, true", "invalid 'self' in function 'lua_kite_BNode_setVisible'"},
      {"n.setVisible", "", "invalid 'self' in function 'lua_kite_BNode_setVisible'"},
      {"n.setVisible", "{}, true", "invalid 'self' in function 'lua_kite_BNode_setVisible'"},
      {"n.setVisible", "a, true", "invalid 'self' in function 'lua_kite_BNode_setVisible'"},
      {"n.setVisible", "kt.BNode, true", "invalid 'self' in function 'lua_kite_BNode_setVisible'"},
      {"n.setVisible", "gone, true", "invalid 'self' in function 'lua_kite_BNode_setVisible'"},
      {"n.retain", "kt.BPool:new()", "invalid 'self' in function 'lua_kite_Ref_retain'"},
  };
  expectErrors(L, cases);
  // A subclass object is a valid receiver; once one has passed, another
  // class's object or a destroyed one of that subclass still does not.
  EXPECT_EQ(eval("s:describe()"), "sprite");
  runLua(L, "goneSprite = kt.BSprite:new()");
  PoolManager::getInstance()->getCurrentPool()->clear();
  const ErrorCase after[] = {
      {"n.describe", "goneSprite", "invalid 'self' in function 'lua_kite_BNode_describe'"},
      {"n.describe", "kt.BPool:new()", "invalid 'self' in function 'lua_kite_BNode_describe'"},
      {"n.describe", "{}", "invalid 'self' in function 'lua_kite_BNode_describe'"},
  };
  expectErrors(L, after);
  EXPECT_EQ(eval("n:describe() .. s:describe()"), "nodesprite");
}

int leaksOne(lua_State* L) {
  lua_pushnil(L);
  lua_pushnil(L);
  return 1;
}
int pushesOne(lua_State* L) {
  lua_pushinteger(L, 5);
  return 1;
}

// The stack guard refuses a binding that leaves more than its result.
TEST_F(BindingToolkitTest, StackGuard) {
#if KT_LUA_STACK_GUARD
  lua_register(L, "leaky", luaGuarded<leaksOne>);
  lua_register(L, "fine", luaGuarded<pushesOne>);
  EXPECT_EQ(errorOf(L, "leaky", "1"), "hand-written binding left 3 values for 1 results (given 1)");
  EXPECT_EQ(errorOf(L, "fine", "1"), "");
  EXPECT_EQ(eval("fine()"), "5");
#else
  GTEST_SKIP() << "stack guard off in this build";
#endif
}

// A hand-written member: takes its receiver, runs the function at index 2,
// then reads the receiver again. The reference count it finds; nil when
// index 1 holds no node.
int runThenRead(lua_State* L) {
  BNode* self = nullptr;
  if (!luaval_to_object(L, 1, "kt.BNode", &self)) self = nullptr;
  lua_pushvalue(L, 2);
  lua_call(L, 0, 0);
  if (!self) {
    lua_pushnil(L);
    return 1;
  }
  self->calls += "read;";
  lua_pushinteger(L, static_cast<lua_Integer>(self->getReferenceCount()));
  return 1;
}

// The guard holds an engine object at index 1 over the call, so a function
// the call runs that lets go of its last holder frees it only once the call
// is over; one retain and one release, also when the function raises. A
// class table and a plain user value are not held.
TEST_F(BindingToolkitTest, GuardHoldsTheReceiver) {
  lua_register(L, "runThenRead", luaGuarded<runThenRead>);
  runLua(L, "x = kt.BNode:new() x:retain() p = kt.BPool:new()");
  PoolManager::getInstance()->getCurrentPool()->clear();
  const struct {
    const char* expr;
    const char* value;
  } cases[] = {
      {"runThenRead(x, function() x:release() end)", "1"},
      {"pcall(x.getName, x)", "false"},
      {"runThenRead(n, function() end)", "2"},
      {"n:getReferenceCount()", "1"},
      {"select(2, pcall(runThenRead, n, function() error('raised', 0) end))", "raised"},
      {"n:getReferenceCount()", "1"},
      {"runThenRead(kt.BNode, function() end)", "nil"},
      {"runThenRead(p, function() end)", "nil"},
      {"p:size()", "3"},
  };
  for (const auto& c : cases) EXPECT_EQ(eval(c.expr), c.value) << c.expr;
  EXPECT_EQ(node->calls, "read;");
}

// Members and statics without result return argument 1, so calls chain.
TEST_F(BindingToolkitTest, ResultsAndChaining) {
  EXPECT_EQ(eval("n:setVisible(false) == n"), "true");
  EXPECT_FALSE(node->visible);
  EXPECT_EQ(eval("kt.BNode:setDefaultFormat(2) == kt.BNode"), "true");
  EXPECT_EQ(eval("kt.BNode:getDefaultFormat()"), "2");
  EXPECT_EQ(eval("n:setPosition(1.5, '2'):setName(5):getName()"), "5");
  EXPECT_FLOAT_EQ(node->x, 1.5f);
  EXPECT_FLOAT_EQ(node->y, 2.0f);
  EXPECT_EQ(eval("n:setName(nil):getName() == ''"), "true");
  EXPECT_EQ(eval("n:setVisible(nil) == n"), "true");
  EXPECT_FALSE(node->visible);
  // A byte saturates to its range; a short (a wire field) keeps the low 16
  // bits of a 32-bit read.
  runLua(L, "n:setOpacity(300) n:setDelta(70000)");
  EXPECT_EQ(node->opacity, 255);
  EXPECT_EQ(node->delta, static_cast<short>(70000));
  runLua(L, "n:setOpacity(-5)");
  EXPECT_EQ(node->opacity, 0);
  EXPECT_EQ(eval("n:getId()"), "7");
  EXPECT_EQ(eval("kt.BNode:make(2)"), "206");
  EXPECT_EQ(eval("kt.BNode:make(2, 0.3)"), "204");
  EXPECT_EQ(eval("kt.BNode:make(2, 0.3, 5)"), "208");
  // An entry marked as returning nothing returns no value at all.
  EXPECT_EQ(eval("select('#', n:setOpacityQuietly(7))"), "0");
  EXPECT_EQ(node->opacity, 7);
  // A result with no conversion pushes nothing: the caller sees argument 1.
  EXPECT_EQ(eval("n:getAttrs() == n"), "true");
}

// What the reference says a form returns: the kind of a scalar, an enum as
// an integer, a structure by its conversion's name through references, a
// class by its Lua type; nothing for no result or one with no conversion.
TEST_F(BindingToolkitTest, ResultNames) {
  enum class Kind { A };
  using luabind::luaResultName;
  const struct {
    const char* got;
    const char* want;
  } cases[] = {
      {luaResultName<bool>(), "boolean"},
      {luaResultName<int>(), "integer"},
      {luaResultName<unsigned char>(), "integer"},
      {luaResultName<Kind>(), "integer"},
      {luaResultName<float>(), "number"},
      {luaResultName<const std::string&>(), "string"},
      {luaResultName<const char*>(), "string"},
      {luaResultName<const Vec2&>(), "Vec2"},
      {luaResultName<Vec3>(), "Vec3"},
      {luaResultName<const Vector<BNode*>&>(), "array of objects"},
      {luaResultName<BNode*>(), "kt.BNode"},
      {luaResultName<const BSprite*>(), "kt.BSprite"},
      {luaResultName<BUnbound*>(), "object"},
      {luaResultName<void>(), nullptr},
      {luaResultName<BAttrs>(), nullptr},
  };
  for (const auto& c : cases) EXPECT_STREQ(c.got, c.want) << (c.want ? c.want : "(none)");
}

// Quiet entries: a failed conversion returns nothing and calls nothing, the
// first form whose counts fit is the only one tried, a call without a result
// returns nothing; wrong counts still raise.
TEST_F(BindingToolkitTest, QuietEntries) {
  auto* quiet = new BQuiet();
  stack->pushObject(quiet, "kt.BQuiet");
  lua_setglobal(L, "q");
  EXPECT_EQ(eval("select('#', q:setName('a'))"), "0");
  EXPECT_EQ(eval("q:getName()"), "a");
  EXPECT_EQ(eval("select('#', q:setName({}))"), "0");
  EXPECT_EQ(eval("q:getName()"), "a");
  EXPECT_EQ(eval("select('#', q:addChild(nil, 1, 'x'))"), "0");
  EXPECT_EQ(eval("select('#', q:addChild(nil, 1, 2))"), "0");
  EXPECT_EQ(errorOf(L, "q.setName", "q"), "kt.BQuiet:setName has wrong number of arguments: 0, was expecting 1 \n");
  EXPECT_EQ(errorOf(L, "q.addChild", "q, nil, {}"), "");
  EXPECT_EQ(errorOf(L, "q.addChild", "q"), "kt.BQuiet:addChild has wrong number of arguments: 0, was expecting 3 \n");
  EXPECT_EQ(errorOf(L, "q.getName", "5"), "invalid 'self' in function 'lua_kite_BQuiet_getName'");
  EXPECT_EQ(quiet->calls, "a3i:1,2;");
  EXPECT_EQ(quiet->name, "a");
  quiet->release();
}

// Overloads of equal count compete in order; defaults fill missing trailing arguments.
TEST_F(BindingToolkitTest, OverloadsAndDefaults) {
  runLua(L, "n:addChild(c) n:addChild(c, 1) n:addChild(c, 1, 2) n:addChild(c, 1, 'x') n:addChild(c, 1, nil)");
  EXPECT_EQ(node->calls, "a1;a2:1;a3i:1,2;a3s:1,x;a3s:1,;");
  node->calls.clear();
  runLua(L, "n:place(1, {x = 10, y = 20}) n:removeChild(c) n:removeChild(c, false) n:removeAllChildren()");
  EXPECT_EQ(node->calls, "v3:10,20,0;rm(true);rm(false);rmall(true);");
  EXPECT_EQ(eval("kt.BNode:pick(2, 3)"), "6");
  EXPECT_EQ(eval("kt.BNode:pick(2, 3, 4)"), "9");
}

// Object arguments: nil is null unless refused; a callback argument is never read.
TEST_F(BindingToolkitTest, ObjectAndCallbackArguments) {
  runLua(L, "n:runAction(a) n:runAction(nil) n:attach(s)");
  EXPECT_EQ(node->calls, "run;run(null);attach;");
  EXPECT_EQ(node->parent, sprite);
  bool called = false;
  node->onEnter = [&] { called = true; };
  runLua(L, "n:setOnEnterCallback(function() end)");
  EXPECT_FALSE(node->onEnter);
  EXPECT_FALSE(called);
}

// Objects keep one Lua value and travel as their most-derived registered type.
TEST_F(BindingToolkitTest, ObjectResults) {
  EXPECT_EQ(eval("n:getParent() == n:getParent()"), "true");
  EXPECT_EQ(eval("tolua.type(n:getParent())"), "kt.BSprite");
  EXPECT_EQ(eval("n:getParent():describe()"), "sprite");
  EXPECT_EQ(eval("c:getParent()"), "nil");
  auto* unbound = new BUnbound();
  node->children.pushBack(child);
  node->children.pushBack(unbound);
  node->children.pushBack(sprite);
  unbound->release();
  EXPECT_EQ(eval("#n:getChildren()"), "2");
  EXPECT_EQ(eval("n:getChildren()[2] == n:getParent()"), "true");
  BNode::s_instance = unbound;
  EXPECT_EQ(eval("tolua.type(kt.BNode:getInstance())"), "kt.BNode");
}

// new: Ref objects autoreleased (gone after the frame), plain objects owned and collected.
TEST_F(BindingToolkitTest, Constructors) {
  runLua(L, "made = kt.BNode:new() ev = kt.BEvent:new(4)");
  EXPECT_EQ(eval("tolua.type(made)"), "kt.BNode");
  EXPECT_EQ(eval("ev:getType()"), "4");
  EXPECT_EQ(eval("made:getReferenceCount()"), "1");
  PoolManager::getInstance()->getCurrentPool()->clear();
  EXPECT_EQ(errorOf(L, "made.setVisible", "made, true"), "invalid 'self' in function 'lua_kite_BNode_setVisible'");

  const int before = BPool::alive;
  runLua(L, "pool = kt.BPool:new()");
  EXPECT_EQ(BPool::alive, before + 1);
  EXPECT_EQ(eval("pool:size()"), "3");
  runLua(L, "pool = nil collectgarbage() collectgarbage()");
  EXPECT_EQ(BPool::alive, before);
}

// kt.Ref: retain and release return the object; a release to zero leaves a value with no object.
TEST_F(BindingToolkitTest, RefTable) {
  runLua(L, "r = kt.BNode:new():retain()");
  EXPECT_EQ(eval("r:getReferenceCount()"), "2");
  PoolManager::getInstance()->getCurrentPool()->clear();
  EXPECT_EQ(eval("r:release() == r"), "true");
  EXPECT_EQ(errorOf(L, "r.getReferenceCount", "r"), "invalid 'self' in function 'lua_kite_Ref_getReferenceCount'");
}

// Registration: class table is the registry metatable, base entries are inherited
// not copied, both type maps are filled.
TEST_F(BindingToolkitTest, Registration) {
  EXPECT_EQ(eval("getmetatable(kt.BSprite) == debug.getregistry()['kt.BSprite']"), "true");
  EXPECT_EQ(eval("rawget(debug.getregistry()['kt.BNode'], 'setVisible') == kt.BNode.setVisible"), "true");
  EXPECT_EQ(eval("rawget(debug.getregistry()['kt.BSprite'], 'setVisible')"), "nil");
  EXPECT_EQ(eval("rawget(debug.getregistry()['kt.BNode'], 'retain')"), "nil");
  EXPECT_EQ(eval("type(kt.BSprite.retain)"), "function");
  EXPECT_EQ(eval("kt.BPool.retain"), "nil");
  EXPECT_EQ(g_luaType[typeid(BSprite).name()], "kt.BSprite");
  EXPECT_EQ(g_luaType[typeid(Ref).name()], "kt.Ref");
  EXPECT_EQ(g_typeCast["BNode"], "kt.BNode");
  EXPECT_EQ(g_typeCast["Ref"], "kt.Ref");
  // Entries in the order written.
  const LuaClass& c = nodeClass();
  ASSERT_GE(c.entries.size(), 3u);
  EXPECT_EQ(c.entries[0]->luaName, "new");
  EXPECT_EQ(c.entries[1]->luaName, "addChild");
  EXPECT_EQ(c.entries[1]->expected, 3);
}

// A script step, then what an expression reads after it.
struct LookupStep {
  const char* code;
  const char* expr;
  const char* value;
};

template <size_t N>
void expectLookups(lua_State* L, const LookupStep (&steps)[N]) {
  for (const auto& step : steps) {
    runLua(L, step.code);
    const std::string code = std::string("return tostring(") + step.expr + ")";
    ASSERT_EQ(luaL_dostring(L, code.c_str()), 0) << lua_tostring(L, -1);
    EXPECT_EQ(std::string(lua_tostring(L, -1)), step.value) << step.code;
    lua_settop(L, 0);
  }
}

// Peer tables win over class methods the objects have already looked up,
// whether set by tolua.setpeer (with a metatable of their own too) or by an
// assignment; the class method is back once the peer is gone.
TEST_F(BindingToolkitTest, PeerTablesWinOverFoundMethods) {
  const LookupStep steps[] = {
      {"", "s:describe() .. n:describe() .. n:getName()", "spritenode"},
      {"tolua.setpeer(s, {describe = function() return 'peer' end})", "s:describe() .. n:describe()", "peernode"},
      {"tolua.setpeer(s, setmetatable({}, {__index = {describe = function() return 'lua' end}}))",
       "s:describe()", "lua"},
      {"tolua.setpeer(s, nil)", "s:describe()", "sprite"},
      {"n.getName = function() return 'assigned' end", "n:getName() .. '/' .. c:getName()", "assigned/"},
  };
  expectLookups(L, steps);
}

int describeNatively(lua_State* L) {
  lua_pushliteral(L, "native");
  return 1;
}

// Entries a class gains or changes after objects have used it: a base's new
// or replaced method seen by a derived object, a derived override added
// later, registration code entering a class table again.
TEST_F(BindingToolkitTest, MethodsAddedAfterUse) {
  const LookupStep steps[] = {
      {"", "s:describe() .. tostring(s.extra) .. tostring(kt.BSprite.extra)", "spritenilnil"},
      {"kt.BNode.extra = function() return 'base' end", "s:extra() .. kt.BSprite.extra()", "basebase"},
      {"kt.BNode.extra = function() return 'replaced' end", "s:extra()", "replaced"},
      {"kt.BSprite.extra = function() return 'derived' end", "s:extra() .. n:extra()", "derivedreplaced"},
  };
  expectLookups(L, steps);
  luaBeginModuleKt(L);
  tolua_beginmodule(L, "BNode");
  tolua_function(L, "describe", describeNatively);
  tolua_endmodule(L);
  luaEndModuleKt(L);
  EXPECT_EQ(eval("n:describe() .. s:describe()"), "nativenative");
}

// Destroyed objects whose methods were looked up before (one with a peer
// table) raise the binding's invalid-self error and keep no peer fields.
TEST_F(BindingToolkitTest, DestroyedObjectsAfterLookups) {
  runLua(L, "gone = kt.BSprite:new() gone:setVisible(true) "
            "peered = kt.BSprite:new() peered.tag = 1 peered:setVisible(true)");
  PoolManager::getInstance()->getCurrentPool()->clear();
  const ErrorCase cases[] = {
      {"gone.setVisible", "gone, false", "invalid 'self' in function 'lua_kite_BNode_setVisible'"},
      {"peered.setVisible", "peered, false", "invalid 'self' in function 'lua_kite_BNode_setVisible'"},
      {"peered.describe", "peered", "invalid 'self' in function 'lua_kite_BNode_describe'"},
  };
  expectErrors(L, cases);
  EXPECT_EQ(eval("peered.tag"), "nil");
}

}  // namespace
}  // namespace test
}  // namespace kite
