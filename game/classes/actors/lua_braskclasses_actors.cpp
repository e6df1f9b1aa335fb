/*
 * Describes the Lua class tables of SpineEffect, SpineActor and SpineAnimation with the toolkit's
 * builder, and enters them into the current Lua module on request. Each table is built once, on
 * first use, in a function-local static, and later registrations reuse it. SpineEffect and
 * SpineActor name the Ref table as their base, and SpineAnimation names the Node table.
 */
#include "classes/actors/lua_braskclasses_actors.h"

#include <string>

#include "classes/GameLuaSupport.h"
#include "classes/actors/SpineAnimation.h"
#include "editor-support/spine/SkeletonAnimation.h"
#include "scripting/lua-bindings/classes/lua_kite_Node.h"
#include "scripting/lua-bindings/classes/lua_kite_Ref.h"
#include "scripting/lua-bindings/manual/LuaBindingToolkit.h"

using kite::LuaClass;
using kite::LuaClassBuilder;
using kite::luaDefaults;

namespace {

const LuaClass& luaClassSpineEffect() {
  // The create binding defaults scale to 1, so a script may pass only the name.
  static const LuaClass table = LuaClassBuilder<SpineEffect>(GAME_LUA_UNIT, "SpineEffect", &kite::luaClassRef())
                                    .constructor<>()
                                    .statics("create", luaDefaults(&SpineEffect::create, 1.0f))
                                    .build();
  return table;
}

const LuaClass& luaClassSpineActor() {
  static const LuaClass table = LuaClassBuilder<SpineActor>(GAME_LUA_UNIT, "SpineActor", &kite::luaClassRef())
                                    .constructor<>()
                                    .statics("setgcTime", &SpineActor::setgcTime)
                                    .noResult()
                                    .statics("create", luaDefaults(&SpineActor::create, 1.0f))
                                    .statics("gc", &SpineActor::gc)
                                    .noResult()
                                    .build();
  return table;
}

const LuaClass& luaClassSpineAnimation() {
  using S = SpineAnimation;
  static const LuaClass table =
      LuaClassBuilder<S>(GAME_LUA_UNIT, "SpineAnimation", &kite::luaClassNode())
          .constructor<>()
          .member("tint", &S::tint)
          .noResult()
          .member("setActionElapsed", &S::setActionElapsed)
          .noResult()
          .member("useDefaultShader", &S::useDefaultShader)
          .noResult()
          .member("removeEffectWithID", &S::removeEffectWithID)
          .noResult()
          .member("addEffect", &S::addEffect)
          .member("update", &S::update)
          .noResult()
          .member("isTerminated", &S::isTerminated)
          .member("init", luaDefaults(LuaClassBuilder<S>::of<bool(const char*, float)>(&S::init), 1.0f))
          .member("useShader", &S::useShader)
          .noResult()
          .member("getSkeletonAnimation", &S::getSkeletonAnimation)
          .member("setLoop", &S::setLoop)
          .noResult()
          .member("setAction", &S::setAction)
          .member("interruptSound", &S::interruptSound)
          .noResult()
          .member("getEffectWithID", &S::getEffectWithID)
          .member("setNextAction", &S::setNextAction)
          .member("setActionSpeeder", &S::setActionSpeeder)
          .noResult()
          .statics("create", luaDefaults(&S::create, 1.0f))
          .build();
  return table;
}

}  // namespace

// Each registration builds its table on first call and returns whatever luaRegisterClass returns.
int lua_register_braskclasses_SpineEffect(lua_State* L) { return kite::luaRegisterClass(L, luaClassSpineEffect()); }
int lua_register_braskclasses_SpineActor(lua_State* L) { return kite::luaRegisterClass(L, luaClassSpineActor()); }
int lua_register_braskclasses_SpineAnimation(lua_State* L) {
  return kite::luaRegisterClass(L, luaClassSpineAnimation());
}
