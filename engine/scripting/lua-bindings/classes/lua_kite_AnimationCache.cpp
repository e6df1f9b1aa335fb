/*
 * Describes kt.AnimationCache to Lua with kt.Ref as base. The table is built once in a
 * function-local static and registered by lua_register_kite_AnimationCache.
 */
#include "scripting/lua-bindings/classes/lua_kite_AnimationCache.h"

#include "nodes/Animation.h"
#include "nodes/AnimationCache.h"
#include "scripting/lua-bindings/classes/lua_kite_Ref.h"
#include "scripting/lua-bindings/manual/LuaBindingToolkit.h"

namespace kite {

const LuaClass& luaClassAnimationCache() {
  using B = LuaClassBuilder<AnimationCache>;
  using C = AnimationCache;
  // memberAs binds addAnimationsWithFile under the Lua name addAnimations, so scripts call
  // addAnimations and find no addAnimationsWithFile. getInstance and destroyInstance are statics,
  // called on the class rather than on an object.
  static const LuaClass table = B("AnimationCache", &luaClassRef())
                                    .constructor<>()
                                    .member("getAnimation", &C::getAnimation)
                                    .member("addAnimation", &C::addAnimation)
                                    .member("init", &C::init)
                                    .member("addAnimationsWithDictionary", &C::addAnimationsWithDictionary)
                                    .member("removeAnimation", &C::removeAnimation)
                                    .memberAs("addAnimations", "addAnimationsWithFile", &C::addAnimationsWithFile)
                                    .statics("destroyInstance", &C::destroyInstance)
                                    .statics("getInstance", &C::getInstance)
                                    .build();
  return table;
}

}  // namespace kite

int lua_register_kite_AnimationCache(lua_State* L) {
  return kite::luaRegisterClass(L, kite::luaClassAnimationCache());
}
