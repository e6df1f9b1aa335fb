/*
 * Describes kt.Animation to Lua. luaClassAnimation builds its class table once with kt.Ref as
 * base, and lua_register_kite_Animation hands that table to luaRegisterClass.
 */
#include "scripting/lua-bindings/classes/lua_kite_Animation.h"

#include "nodes/Animation.h"
#include "nodes/SpriteFrame.h"
#include "renderer/Texture2D.h"
#include "scripting/lua-bindings/classes/lua_kite_Ref.h"
#include "scripting/lua-bindings/manual/LuaBindingToolkit.h"

namespace kite {

const LuaClass& luaClassAnimation() {
  using B = LuaClassBuilder<Animation>;
  using A = Animation;
  using Frames = const Vector<AnimationFrame*>&;
  // The base is taken as a pointer to luaClassRef()'s table rather than named by string. create
  // has two forms: the frames form, whose unsigned last parameter defaults to 1u, and a
  // no-argument form. initWithSpriteFrames and createWithSpriteFrames default their last two
  // parameters to 0.0f and 1u.
  static const LuaClass table =
      B("Animation", &luaClassRef())
          .constructor<>()
          .member("getLoops", &A::getLoops)
          .member("addSpriteFrame", &A::addSpriteFrame)
          .member("setRestoreOriginalFrame", &A::setRestoreOriginalFrame)
          .member("clone", &A::clone)
          .member("getDuration", &A::getDuration)
          .member("initWithAnimationFrames", &A::initWithAnimationFrames)
          .member("init", &A::init)
          .member("setFrames", &A::setFrames)
          .member("getFrames", &A::getFrames)
          .member("setLoops", &A::setLoops)
          .member("setDelayPerUnit", &A::setDelayPerUnit)
          .member("addSpriteFrameWithFile", &A::addSpriteFrameWithFile)
          .member("getTotalDelayUnits", &A::getTotalDelayUnits)
          .member("getDelayPerUnit", &A::getDelayPerUnit)
          .member("initWithSpriteFrames", luaDefaults(&A::initWithSpriteFrames, 0.0f, 1u))
          .member("getRestoreOriginalFrame", &A::getRestoreOriginalFrame)
          .member("addSpriteFrameWithTexture", &A::addSpriteFrameWithTexture)
          .staticOverloads("create", luaDefaults(B::of<A*(Frames, float, unsigned int)>(&A::create), 1u),
                           B::of<A*()>(&A::create))
          .statics("createWithSpriteFrames", luaDefaults(&A::createWithSpriteFrames, 0.0f, 1u))
          .build();
  return table;
}

}  // namespace kite

int lua_register_kite_Animation(lua_State* L) { return kite::luaRegisterClass(L, kite::luaClassAnimation()); }
