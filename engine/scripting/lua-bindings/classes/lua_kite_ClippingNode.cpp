/*
 * Builds and registers the class tables of the two clipping nodes, each based on kt.Node's table.
 * Each accessor builds its table once, as a function-local static, and its registration function
 * returns luaRegisterClass's result.
 */
#include "scripting/lua-bindings/classes/lua_kite_ClippingNode.h"

#include "nodes/ClippingNode.h"
#include "nodes/ClippingRectangleNode.h"
#include "scripting/lua-bindings/classes/lua_kite_Node.h"
#include "scripting/lua-bindings/manual/LuaBindingToolkit.h"

namespace kite {

// No constructor entry: scripts make clipping nodes through create, either with a Node argument or
// with none. B::of picks the Node* form of the overloaded init, and each create form, by exact
// signature.
const LuaClass& luaClassClippingNode() {
  using B = LuaClassBuilder<ClippingNode>;
  using N = ClippingNode;
  static const LuaClass table = B("ClippingNode", &luaClassNode())
                                    .member("hasContent", &N::hasContent)
                                    .member("setInverted", &N::setInverted)
                                    .member("setStencil", &N::setStencil)
                                    .member("getAlphaThreshold", &N::getAlphaThreshold)
                                    .member("init", B::of<bool(Node*)>(&N::init))
                                    .member("getStencil", &N::getStencil)
                                    .member("setAlphaThreshold", &N::setAlphaThreshold)
                                    .member("isInverted", &N::isInverted)
                                    .staticOverloads("create", B::of<N*(Node*)>(&N::create), B::of<N*()>(&N::create))
                                    .build();
  return table;
}

// Also no constructor entry. create takes no argument or a const Rect&, and the scripted state is
// the clipping region and its enable flag.
const LuaClass& luaClassClippingRectangleNode() {
  using B = LuaClassBuilder<ClippingRectangleNode>;
  using N = ClippingRectangleNode;
  static const LuaClass table =
      B("ClippingRectangleNode", &luaClassNode())
          .member("isClippingEnabled", &N::isClippingEnabled)
          .member("setClippingEnabled", &N::setClippingEnabled)
          .member("getClippingRegion", &N::getClippingRegion)
          .member("setClippingRegion", &N::setClippingRegion)
          .staticOverloads("create", B::of<N*()>(&N::create), B::of<N*(const Rect&)>(&N::create))
          .build();
  return table;
}

}  // namespace kite

// Each function registers one table and returns luaRegisterClass's result.
int lua_register_kite_ClippingNode(lua_State* L) { return kite::luaRegisterClass(L, kite::luaClassClippingNode()); }
int lua_register_kite_ClippingRectangleNode(lua_State* L) {
  return kite::luaRegisterClass(L, kite::luaClassClippingRectangleNode());
}
