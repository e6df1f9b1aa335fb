// Class tables of the ease, camera and spline actions.
#include "scripting/lua-bindings/classes/lua_kite_action_eases.h"

#include <cstring>

#include "actions/ActionCamera.h"
#include "actions/ActionCatmullRom.h"
#include "actions/ActionEase.h"
#include "scripting/lua-bindings/classes/lua_kite_actions.h"
#include "scripting/lua-bindings/manual/LuaBindingToolkit.h"
#include "scripting/lua-bindings/manual/LuaFreshObject.h"

namespace kite {

namespace {

// ---- eases ----

const LuaClass& luaClassActionEase() {
  static const LuaClass table = LuaClassBuilder<ActionEase>("ActionEase", &luaClassActionInterval())
                                    .member("initWithAction", &ActionEase::initWithAction)
                                    .notNull(0)
                                    .member("getInnerAction", &ActionEase::getInnerAction)
                                    .build();
  return table;
}

const LuaClass& luaClassEaseElastic() {
  using E = EaseElastic;
  static const LuaClass table = LuaClassBuilder<E>("EaseElastic", &luaClassActionEase())
                                    .member("setPeriod", &E::setPeriod)
                                    .member("initWithAction", luaDefaults(&E::initWithAction, 0.3f))
                                    .notNull(0)
                                    .member("getPeriod", &E::getPeriod)
                                    .build();
  return table;
}

const LuaClass& luaClassEaseBounce() {
  static const LuaClass table = LuaClassBuilder<EaseBounce>("EaseBounce", &luaClassActionEase()).build();
  return table;
}

const LuaClass& luaClassEaseRateAction() {
  using E = EaseRateAction;
  static const LuaClass table = LuaClassBuilder<E>("EaseRateAction", &luaClassActionEase())
                                    .member("setRate", &E::setRate)
                                    .member("initWithAction", &E::initWithAction)
                                    .notNull(0)
                                    .member("getRate", &E::getRate)
                                    .statics("create", &E::create)
                                    .notNull(0)
                                    .build();
  return table;
}

// The shared shape of a concrete ease: a bare "new" (no inner action until
// initWithAction), create from the inner action (and the rate for the rate
// eases).
template <class C>
LuaClass easeTable(const char* name, const LuaClass* base) {
  return LuaClassBuilder<C>(name, base)
      .constructorFrom(&luaNewFresh<C>)
      .statics("create", &C::create)
      .notNull(0)
      .build();
}
// The elastic eases: create with the period's default, or with a period.
template <class C>
LuaClass elasticTable(const char* name) {
  using B = LuaClassBuilder<C>;
  C* (*withDefault)(ActionInterval*) = [](ActionInterval* a) { return C::create(a); };
  return B(name, &luaClassEaseElastic())
      .constructorFrom(&luaNewFresh<C>)
      .staticOverloads("create", withDefault, B::template of<C*(ActionInterval*, float)>(&C::create))
      .notNull(0)
      .build();
}

const LuaClass& luaClassEaseBezierAction() {
  using E = EaseBezierAction;
  static const LuaClass table = LuaClassBuilder<E>("EaseBezierAction", &luaClassActionEase())
                                    .constructorFrom(&luaNewFresh<E>)
                                    .member("setBezierParamer", &E::setBezierParamer)
                                    .statics("create", &E::create)
                                    .notNull(0)
                                    .build();
  return table;
}

// ---- camera and spline actions ----

const LuaClass& luaClassActionCamera() {
  using A = ActionCamera;
  using B = LuaClassBuilder<A>;
  static const LuaClass table = LuaClassBuilder<A>("ActionCamera", &luaClassActionInterval())
                                    .constructor<>()
                                    .memberOverloads("setEye", B::of<void(float, float, float)>(&A::setEye),
                                                     B::of<void(const Vec3&)>(&A::setEye))
                                    .reports(1)
                                    .member("getEye", &A::getEye)
                                    .member("setUp", &A::setUp)
                                    .member("getCenter", &A::getCenter)
                                    .member("setCenter", &A::setCenter)
                                    .member("getUp", &A::getUp)
                                    .build();
  return table;
}

const LuaClass& luaClassOrbitCamera() {
  static const LuaClass table = LuaClassBuilder<OrbitCamera>("OrbitCamera", &luaClassActionCamera())
                                    .constructorFrom(&luaNewFresh<OrbitCamera>)
                                    .member("initWithDuration", &OrbitCamera::initWithDuration)
                                    .statics("create", &OrbitCamera::create)
                                    .build();
  return table;
}

const LuaClass& luaClassCardinalSplineTo() {
  using S = CardinalSplineTo;
  // The position is copied: the script's table is not written back.
  static const LuaClass table = LuaClassBuilder<S>("CardinalSplineTo", &luaClassActionInterval())
                                    .constructorFrom(&luaNewFresh<S>)
                                    .member("getPoints", &S::getPoints)
                                    .member("updatePosition", &S::updatePosition)
                                    .member("initWithDuration", &S::initWithDuration)
                                    .build();
  return table;
}

const LuaClass& luaClassCatmullRomTo() {
  static const LuaClass table = LuaClassBuilder<CatmullRomTo>("CatmullRomTo", &luaClassCardinalSplineTo())
                                    .member("initWithDuration", &CatmullRomTo::initWithDuration)
                                    .build();
  return table;
}
const LuaClass& luaClassCardinalSplineBy() {
  static const LuaClass table =
      LuaClassBuilder<CardinalSplineBy>("CardinalSplineBy", &luaClassCardinalSplineTo())
          .constructorFrom(&luaNewFresh<CardinalSplineBy>)
          .build();
  return table;
}
const LuaClass& luaClassCatmullRomBy() {
  static const LuaClass table = LuaClassBuilder<CatmullRomBy>("CatmullRomBy", &luaClassCardinalSplineBy())
                                    .member("initWithDuration", &CatmullRomBy::initWithDuration)
                                    .build();
  return table;
}

template <class C>
const LuaClass& ease(const char* name, const LuaClass& base) {
  static const LuaClass table = easeTable<C>(name, &base);
  return table;
}
template <class C>
const LuaClass& elastic(const char* name) {
  static const LuaClass table = elasticTable<C>(name);
  return table;
}

struct NamedTable {
  const char* name;
  const LuaClass* table;
};

}  // namespace

const LuaClass* luaActionEaseClass(const char* name) {
  static const NamedTable tables[] = {
      {"ActionEase", &luaClassActionEase()},
      {"EaseElastic", &luaClassEaseElastic()},
      {"EaseBounce", &luaClassEaseBounce()},
      {"EaseRateAction", &luaClassEaseRateAction()},
      {"EaseBezierAction", &luaClassEaseBezierAction()},
      {"ActionCamera", &luaClassActionCamera()},
      {"OrbitCamera", &luaClassOrbitCamera()},
      {"CardinalSplineTo", &luaClassCardinalSplineTo()},
      {"CatmullRomTo", &luaClassCatmullRomTo()},
      {"CardinalSplineBy", &luaClassCardinalSplineBy()},
      {"CatmullRomBy", &luaClassCatmullRomBy()},
      {"EaseQuadraticActionInOut", &ease<EaseQuadraticActionInOut>("EaseQuadraticActionInOut", luaClassActionEase())},
      {"EaseBackOut", &ease<EaseBackOut>("EaseBackOut", luaClassActionEase())},
      {"EaseQuadraticActionOut", &ease<EaseQuadraticActionOut>("EaseQuadraticActionOut", luaClassActionEase())},
      {"EaseSineInOut", &ease<EaseSineInOut>("EaseSineInOut", luaClassActionEase())},
      {"EaseIn", &ease<EaseIn>("EaseIn", luaClassEaseRateAction())},
      {"EaseExponentialInOut", &ease<EaseExponentialInOut>("EaseExponentialInOut", luaClassActionEase())},
      {"EaseExponentialOut", &ease<EaseExponentialOut>("EaseExponentialOut", luaClassActionEase())},
      {"EaseCircleActionInOut", &ease<EaseCircleActionInOut>("EaseCircleActionInOut", luaClassActionEase())},
      {"EaseQuarticActionOut", &ease<EaseQuarticActionOut>("EaseQuarticActionOut", luaClassActionEase())},
      {"EaseCubicActionIn", &ease<EaseCubicActionIn>("EaseCubicActionIn", luaClassActionEase())},
      {"EaseBounceOut", &ease<EaseBounceOut>("EaseBounceOut", luaClassEaseBounce())},
      {"EaseCircleActionIn", &ease<EaseCircleActionIn>("EaseCircleActionIn", luaClassActionEase())},
      {"EaseSineIn", &ease<EaseSineIn>("EaseSineIn", luaClassActionEase())},
      {"EaseBounceIn", &ease<EaseBounceIn>("EaseBounceIn", luaClassEaseBounce())},
      {"EaseBounceInOut", &ease<EaseBounceInOut>("EaseBounceInOut", luaClassEaseBounce())},
      {"EaseQuinticActionIn", &ease<EaseQuinticActionIn>("EaseQuinticActionIn", luaClassActionEase())},
      {"EaseBackInOut", &ease<EaseBackInOut>("EaseBackInOut", luaClassActionEase())},
      {"EaseQuinticActionInOut", &ease<EaseQuinticActionInOut>("EaseQuinticActionInOut", luaClassActionEase())},
      {"EaseQuarticActionInOut", &ease<EaseQuarticActionInOut>("EaseQuarticActionInOut", luaClassActionEase())},
      {"EaseCircleActionOut", &ease<EaseCircleActionOut>("EaseCircleActionOut", luaClassActionEase())},
      {"EaseCubicActionInOut", &ease<EaseCubicActionInOut>("EaseCubicActionInOut", luaClassActionEase())},
      {"EaseBackIn", &ease<EaseBackIn>("EaseBackIn", luaClassActionEase())},
      {"EaseQuarticActionIn", &ease<EaseQuarticActionIn>("EaseQuarticActionIn", luaClassActionEase())},
      {"EaseInOut", &ease<EaseInOut>("EaseInOut", luaClassEaseRateAction())},
      {"EaseExponentialIn", &ease<EaseExponentialIn>("EaseExponentialIn", luaClassActionEase())},
      {"EaseQuinticActionOut", &ease<EaseQuinticActionOut>("EaseQuinticActionOut", luaClassActionEase())},
      {"EaseCubicActionOut", &ease<EaseCubicActionOut>("EaseCubicActionOut", luaClassActionEase())},
      {"EaseOut", &ease<EaseOut>("EaseOut", luaClassEaseRateAction())},
      {"EaseSineOut", &ease<EaseSineOut>("EaseSineOut", luaClassActionEase())},
      {"EaseQuadraticActionIn", &ease<EaseQuadraticActionIn>("EaseQuadraticActionIn", luaClassActionEase())},
      {"EaseElasticOut", &elastic<EaseElasticOut>("EaseElasticOut")},
      {"EaseElasticInOut", &elastic<EaseElasticInOut>("EaseElasticInOut")},
      {"EaseElasticIn", &elastic<EaseElasticIn>("EaseElasticIn")},
  };
  for (const NamedTable& t : tables) {
    if (std::strcmp(t.name, name) == 0) return t.table;
  }
  return nullptr;
}

}  // namespace kite
