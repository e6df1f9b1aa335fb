// The kt.Node and kt.Scene class tables as scripts use them: building a tree
// through create, reading it back, subclasses, identity of Lua values, and
// the contract's error texts.
#include <gtest/gtest.h>

#include <lua.hpp>
#include <string>

#include "LuaErrorCases.h"
#include "ScriptTablesFixture.h"
#include "app/Director.h"
#include "foundation/AutoreleasePool.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaStack.h"

namespace kite::test {
namespace {

// A fresh Lua engine whose kt module is the one register_all_kite made.
class NodeTableTest : public ScriptTablesTest {
 protected:
  // The error text of pcall(args) after setup (called directly, so luaL_error
  // adds no chunk position).
  std::string errorOf(const std::string& setup, const std::string& args) {
    // Builds one chunk: the setup runs first, then args is spliced in as pcall's comma list, so
    // "n.addChild, n, c, 'x'" becomes pcall(n.addChild, n, c, 'x'). A call that unexpectedly
    // succeeds raises 'no error' at chunk level, so it cannot pass as the expected message.
    const std::string code = setup + " local ok, e = pcall(" + args + ") if ok then error('no error') end return e";
    // A chunk that fails as a whole (a broken setup, or the 'no error' raised above) comes back
    // prefixed with "chunk: ", which no expected message in the table starts with, so the case
    // fails visibly instead of matching by accident.
    if (luaL_dostring(L, code.c_str()) != 0) return std::string("chunk: ") + lua_tostring(L, -1);
    // The value on top is e, the error value pcall caught from the binding, which for these cases
    // is the message text compared word for word.
    std::string out = lua_tostring(L, -1);
    // Empties the stack so each errorOf call starts from the same state and returned values do not
    // pile up across the many cases of one test.
    lua_settop(L, 0);
    return out;
  }
};

// A script builds a tree through kt.Node:create() and reads every value back.
TEST_F(NodeTableTest, ScriptBuildsAndReadsATree) {
  // run yields "" only when the whole chunk ran, so the first failing assert makes this
  // expectation show its message. Worked numbers: g sits at (1, 2) under a at (10, 20), so its
  // transform to root has translation 11 and 22 in entries 13 and 14. setOpacity(300) reads back
  // 255, and addChild's tag 9 replaces the "3" set earlier on c.
  EXPECT_EQ(run(R"(
    local root = kt.Node:create()
    local a, b, c = kt.Node:create(), kt.Node:create(), kt.Node:create()
    assert(tolua.type(a) == "kt.Node")
    -- setters chain: each returns the node itself
    assert(a:setName("a"):setTag(1):setPosition(10, 20) == a)
    b:setName("b"):setTag(2):setPosition({x = 3, y = 4})
    c:setName(7):setTag("3")
    root:addChild(a)
    root:addChild(b, 5)
    root:addChild(c, -1, 9)
    assert(c:getTag() == 9)
    root:addChild(kt.Node:create(), 2, "named")
    assert(root:getChildrenCount() == 4)
    local kids = root:getChildren()
    assert(#kids == 4 and kids[1] == a and kids[2] == b and kids[3] == c)
    assert(root:getChildByName("a") == a and root:getChildByTag(9) == c)
    assert(root:getChildByName("named"):getLocalZOrder() == 2)
    assert(root:getChildByName("missing") == nil)
    assert(c:getName() == "7" and b:getLocalZOrder() == 5 and c:getLocalZOrder() == -1)
    assert(a:getPositionX() == 10 and a:getPositionY() == 20)
    local p = b:getPosition3D()
    assert(p.x == 3 and p.y == 4 and p.z == 0)
    assert(a:getParent() == root and root:getParent() == nil)
    -- transforms: to the parent, or to a given ancestor (translation at 13, 14)
    local g = kt.Node:create():setPosition(1, 2)
    a:addChild(g)
    assert(g:getNodeToParentTransform()[13] == 1)
    local m = g:getNodeToParentTransform(root)
    assert(#m == 16 and m[13] == 11 and m[14] == 22)
    assert(g:getNodeToParentAffineTransform(root).tx == 11)
    local w = g:convertToWorldSpace({x = 0, y = 0})
    assert(w.x == 11 and w.y == 22)
    a:setScale(2) assert(a:getScaleX() == 2 and a:getScaleY() == 2)
    a:setScale(2, 3) assert(a:getScaleX() == 2 and a:getScaleY() == 3)
    a:setOpacity(300) assert(a:getOpacity() == 255)
    a:setColor({r = 1, g = 2, b = 3})
    local col = a:getColor() assert(col.r == 1 and col.g == 2 and col.b == 3)
    a:setVisible(false) assert(a:isVisible() == false)
    -- defaults: removeChild and removeChildByTag clean up by default
    root:removeChildByTag(9)
    root:removeChild(b, nil)
    assert(root:getChildrenCount() == 2 and b:getParent() == nil)
    a:removeFromParent()
    assert(#root:getChildren() == 1 and a:getParent() == nil)
    root:removeAllChildren()
    assert(#root:getChildren() == 0)
  )"), "");
}

// A scene answers every kt.Node entry, its overrides run, and base-class
// getters hand it back under its own type as the same Lua value.
TEST_F(NodeTableTest, SubclassAnswersBaseEntries) {
  // The scene's own description override runs, giving "<Scene | tag = 12>" after setTag(12).
  // n:getParent(), a base-class getter, returns the very Lua value s typed as kt.Scene.
  // getDefaultCamera lives only in the Scene table, while kt.Node has none.
  EXPECT_EQ(run(R"(
    local s = kt.Scene:create()
    assert(tolua.type(s) == "kt.Scene")
    local n = kt.Node:create()
    assert(s:addChild(n, 0, 4) == s)
    s:setTag(12)
    assert(s:getDescription() == "<Scene | tag = 12>")
    assert(n:getDescription():sub(1, 6) == "<Node ")
    assert(n:getParent() == s and tolua.type(n:getParent()) == "kt.Scene")
    assert(n:getScene() == s and n:getParent() == n:getParent())
    assert(s:getChildByTag(4) == n)
    assert(kt.Scene:createWithSize({width = 10, height = 20}):getContentSize().height == 20)
    assert(kt.Scene.getDefaultCamera == s.getDefaultCamera and kt.Node.getDefaultCamera == nil)
  )"), "");
}

// "new" builds a plain node (no init), autoreleased; setMessageRect returns no value.
TEST_F(NodeTableTest, NewAndMessageRect) {
  // A node from new starts with reference count 1. setMessageRect returns zero values, so chaining
  // :setTag onto its result indexes nil, and the pcall therefore reports false.
  EXPECT_EQ(run(R"(
    local n = kt.Node:new()
    assert(tolua.type(n) == "kt.Node" and n:getReferenceCount() == 1)
    assert(select("#", n:setMessageRect({x = 1, y = 2, width = 10, height = 20})) == 0)
    local r = n:getMessageRect()
    assert(r.x == 1 and r.y == 2 and r.width == 10 and r.height == 20)
    assert(not pcall(function() n:setMessageRect({}):setTag(1) end))
  )"), "");
}

// Wrong counts and invalid arguments of a few entries, word for word.
TEST_F(NodeTableTest, ErrorTexts) {
  // Every case's args string refers to n and c, so this setup is prepended to each chunk and
  // builds both nodes afresh for every case.
  const std::string setup = "local n, c = kt.Node:create(), kt.Node:create()";
  // Counts in these messages exclude self: "n, c, 'x'" reports 2 for addChild. kt.Node.create
  // called with no arguments at all reports -1. Trailing " \n" and "\n " differ between entries
  // and are compared exactly.
  const LuaErrorCase cases[] = {
      {"n.setPosition, n, 10", "kt.Node:setPosition has wrong number of arguments: 1, was expecting 1 \n"},
      {"n.addChild, n, c, 'x'", "kt.Node:addChild has wrong number of arguments: 2, was expecting 3 \n"},
      {"n.removeFromParent, n, 1, 2", "kt.Node:removeFromParent has wrong number of arguments: 2, was expecting 0 \n"},
      {"n.removeAllChildren, n, 1, 2",
       "kt.Node:removeAllChildren has wrong number of arguments: 2, was expecting 0 \n"},
      {"n.setOnExitCallback, n", "kt.Node:setOnExitCallback has wrong number of arguments: 0, was expecting 1 \n"},
      {"n.visit, n, nil, {}", "kt.Node:visit has wrong number of arguments: 2, was expecting 3 \n"},
      {"n.removeChild, n", "kt.Node:removeChild has wrong number of arguments: 0, was expecting 1 \n"},
      {"kt.Node.new, kt.Node, 1", "kt.Node:Node has wrong number of arguments: 1, was expecting 0 \n"},
      {"kt.Node.create", "kt.Node:create has wrong number of arguments: -1, was expecting 0\n "},
      {"kt.Scene.createWithSize, kt.Scene", "kt.Scene:createWithSize has wrong number of arguments: 0, was expecting 1\n "},
      {"n.removeChild, n, c, 'x'", "invalid arguments in function 'lua_kite_Node_removeChild'"},
      {"n.runAction, n, c", "invalid arguments in function 'lua_kite_Node_runAction'"},
      {"n.setVisible, n, 'yes'", "invalid arguments in function 'lua_kite_Node_setVisible'"},
      {"n.setParent, n, {}", "invalid arguments in function 'lua_kite_Node_setParent'"},
      // Objects the engine would dereference refuse nil.
      {"n.convertTouchToNodeSpace, n, nil", "invalid arguments in function 'lua_kite_Node_convertTouchToNodeSpace'"},
      {"n.visit, n, nil, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0",
       "kt.Node:visit has wrong number of arguments: 3, was expecting 3 \n"},
      {"kt.Scene:create().render, kt.Scene:create(), nil", "invalid arguments in function 'lua_kite_Scene_render'"},
  };
  // Each failure prints its call string so the mismatching case can be found, and since errorOf
  // reruns the setup for every case, no case sees nodes or state left behind by another.
  for (const auto& c : cases) EXPECT_EQ(errorOf(setup, c.call), c.message) << c.call;
}

}  // namespace
}  // namespace kite::test
