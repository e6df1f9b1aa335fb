/*
 * Describes kt.AnimationFrame to Lua with kt.Ref as base. The table is built once in a
 * function-local static and registered by lua_register_kite_AnimationFrame.
 */
#include "scripting/lua-bindings/classes/lua_kite_AnimationFrame.h"

#include "nodes/Animation.h"
#include "nodes/SpriteFrame.h"
#include "scripting/lua-bindings/classes/lua_kite_Ref.h"
#include "scripting/lua-bindings/manual/LuaBindingToolkit.h"

namespace kite {

const LuaClass& luaClassAnimationFrame() {
  using B = LuaClassBuilder<AnimationFrame>;
  using F = AnimationFrame;
  // B::of fixes getUserInfo to its const form returning const ValueMap&, so &F::getUserInfo names
  // that one overload. create is the static way to make a frame, beside new from constructor<>().
  static const LuaClass table = B("AnimationFrame", &luaClassRef())
                                    .constructor<>()
                                    .member("setSpriteFrame", &F::setSpriteFrame)
                                    .member("getUserInfo", B::of<const ValueMap&() const>(&F::getUserInfo))
                                    .member("setDelayUnits", &F::setDelayUnits)
                                    .member("clone", &F::clone)
                                    .member("getSpriteFrame", &F::getSpriteFrame)
                                    .member("getDelayUnits", &F::getDelayUnits)
                                    .member("setUserInfo", &F::setUserInfo)
                                    .member("initWithSpriteFrame", &F::initWithSpriteFrame)
                                    .statics("create", &F::create)
                                    .build();
  return table;
}

}  // namespace kite

int lua_register_kite_AnimationFrame(lua_State* L) {
  return kite::luaRegisterClass(L, kite::luaClassAnimationFrame());
}
