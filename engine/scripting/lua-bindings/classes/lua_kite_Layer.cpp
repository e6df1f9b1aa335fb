/*
 * Builds four class tables, kt.Layer, kt.LayerMultiplex, kt.LayerColor and kt.LayerGradient, each
 * on its parent's table. Asking for LayerGradient's table therefore first builds LayerColor's,
 * Layer's and Node's. Each table is a function-local static made on its first request and shared
 * by every state that the four lua_register_kite_ functions register it in. All four tables make
 * "new" through luaNewFresh.
 */
#include "scripting/lua-bindings/classes/lua_kite_Layer.h"

#include "nodes/Layer.h"
#include "scripting/lua-bindings/classes/lua_kite_Node.h"
#include "scripting/lua-bindings/manual/LuaBindingToolkit.h"
#include "scripting/lua-bindings/manual/LuaFreshObject.h"

namespace kite {

// The layers' constructors are not public: "new" makes a bare layer
// through luaNewFresh (no init has run).
const LuaClass& luaClassLayer() {
  // noResult follows the setClipRect entry and applies to it, so the script gets no value back
  // from that call.
  static const LuaClass table = LuaClassBuilder<Layer>("Layer", &luaClassNode())
                                    .member("setClipRect", &Layer::setClipRect)
                                    .noResult()
                                    .constructorFrom(&luaNewFresh<Layer>)
                                    .statics("create", &Layer::create)
                                    .build();
  return table;
}

// No create entry is bound in this table, so its own constructor is the luaNewFresh one. switchTo
// and switchToAndReleaseMe are two separate entries, and layers are added one at a time or given
// as a whole through initWithArray.
const LuaClass& luaClassLayerMultiplex() {
  using M = LayerMultiplex;
  static const LuaClass table = LuaClassBuilder<M>("LayerMultiplex", &luaClassLayer())
                                    .constructorFrom(&luaNewFresh<M>)
                                    .member("initWithArray", &M::initWithArray)
                                    .member("switchToAndReleaseMe", &M::switchToAndReleaseMe)
                                    .member("addLayer", &M::addLayer)
                                    .member("switchTo", &M::switchTo)
                                    .build();
  return table;
}

// create has three forms: no arguments, a color alone, or a color with two floats. initWithColor
// takes the one- and three-argument color forms.
const LuaClass& luaClassLayerColor() {
  using B = LuaClassBuilder<LayerColor>;
  using C = LayerColor;
  static const LuaClass table =
      B("LayerColor", &luaClassLayer())
          .constructorFrom(&luaNewFresh<C>)
          .member("changeWidthAndHeight", &C::changeWidthAndHeight)
          .member("getBlendFunc", &C::getBlendFunc)
          .member("setBlendFunc", &C::setBlendFunc)
          .member("changeWidth", &C::changeWidth)
          .memberOverloads("initWithColor", B::of<bool(const Color4B&)>(&C::initWithColor),
                           B::of<bool(const Color4B&, float, float)>(&C::initWithColor))
          .member("changeHeight", &C::changeHeight)
          .staticOverloads("create", B::of<C*()>(&C::create), B::of<C*(const Color4B&, float, float)>(&C::create),
                           B::of<C*(const Color4B&)>(&C::create))
          .build();
  return table;
}

// Because its base is LayerColor's table, a gradient also has changeWidth, changeHeight and the
// blend-function entries. Both initWithColor and create take two colors with or without a Vec2,
// and create also takes no arguments.
const LuaClass& luaClassLayerGradient() {
  using B = LuaClassBuilder<LayerGradient>;
  using G = LayerGradient;
  using C4 = const Color4B&;
  static const LuaClass table =
      B("LayerGradient", &luaClassLayerColor())
          .constructorFrom(&luaNewFresh<G>)
          .member("getStartColor", &G::getStartColor)
          .member("isCompressedInterpolation", &G::isCompressedInterpolation)
          .member("getStartOpacity", &G::getStartOpacity)
          .member("setVector", &G::setVector)
          .member("setStartOpacity", &G::setStartOpacity)
          .member("setCompressedInterpolation", &G::setCompressedInterpolation)
          .member("setEndOpacity", &G::setEndOpacity)
          .member("getVector", &G::getVector)
          .member("setEndColor", &G::setEndColor)
          .memberOverloads("initWithColor", B::of<bool(C4, C4, const Vec2&)>(&G::initWithColor),
                           B::of<bool(C4, C4)>(&G::initWithColor))
          .member("getEndColor", &G::getEndColor)
          .member("getEndOpacity", &G::getEndOpacity)
          .member("setStartColor", &G::setStartColor)
          .staticOverloads("create", B::of<G*()>(&G::create), B::of<G*(C4, C4)>(&G::create),
                           B::of<G*(C4, C4, const Vec2&)>(&G::create))
          .build();
  return table;
}

}  // namespace kite

// Each register function hands one shared table to luaRegisterClass. Registering LayerGradient
// does not call the other three register functions, even though building its table builds its
// bases' tables.
int lua_register_kite_Layer(lua_State* L) { return kite::luaRegisterClass(L, kite::luaClassLayer()); }
int lua_register_kite_LayerMultiplex(lua_State* L) {
  return kite::luaRegisterClass(L, kite::luaClassLayerMultiplex());
}
int lua_register_kite_LayerColor(lua_State* L) { return kite::luaRegisterClass(L, kite::luaClassLayerColor()); }
int lua_register_kite_LayerGradient(lua_State* L) {
  return kite::luaRegisterClass(L, kite::luaClassLayerGradient());
}
