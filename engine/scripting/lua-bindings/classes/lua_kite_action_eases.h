// Class tables of the ease, camera and spline actions; lua_kite_actions.cpp's one
// ordered list of action classes names them.
#pragma once

#include "actions/ActionEase.h"
#include "scripting/lua-bindings/manual/LuaBindingToolkit.h"
#include "scripting/lua-bindings/manual/LuaFreshObject.h"

namespace kite {

const LuaClass& luaClassActionEase();
const LuaClass& luaClassEaseElastic();
const LuaClass& luaClassEaseBounce();
const LuaClass& luaClassEaseRateAction();
const LuaClass& luaClassEaseBezierAction();
const LuaClass& luaClassActionCamera();
const LuaClass& luaClassOrbitCamera();
const LuaClass& luaClassCardinalSplineTo();
const LuaClass& luaClassCatmullRomTo();
const LuaClass& luaClassCardinalSplineBy();
const LuaClass& luaClassCatmullRomBy();

// A concrete ease: a bare "new" (no inner action until initWithAction), create
// from the inner action (and the rate for the rate eases).
template <class C>
const LuaClass& luaClassCurveEase(const char* name, const LuaClass& base) {
  static const LuaClass table = LuaClassBuilder<C>(name, &base)
                                    .constructorFrom(&luaNewFresh<C>)
                                    .statics("create", &C::create)
                                    .notNull(0)
                                    .build();
  return table;
}

// An elastic ease: create with the period's default, or with a period.
template <class C>
const LuaClass& luaClassElasticEase(const char* name) {
  using B = LuaClassBuilder<C>;
  C* (*withDefault)(ActionInterval*) = [](ActionInterval* a) { return C::create(a); };
  static const LuaClass table =
      B(name, &luaClassEaseElastic())
          .constructorFrom(&luaNewFresh<C>)
          .staticOverloads("create", withDefault, B::template of<C*(ActionInterval*, float)>(&C::create))
          .notNull(0)
          .build();
  return table;
}

}  // namespace kite
