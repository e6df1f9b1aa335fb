// Class tables of the ease, camera and spline actions.
#include "scripting/lua-bindings/classes/lua_kite_action_eases.h"

#include "actions/ActionCamera.h"
#include "actions/ActionCatmullRom.h"
#include "actions/ActionEase.h"
#include "scripting/lua-bindings/classes/lua_kite_actions.h"
#include "scripting/lua-bindings/manual/LuaBindingToolkit.h"
#include "scripting/lua-bindings/manual/LuaFreshObject.h"

namespace kite {

// ---- eases ----

const LuaClass& luaClassActionEase() {
  // ActionEase takes the ActionInterval table from lua_kite_actions.cpp as its base. Calling
  // luaClassActionInterval() in this initialiser builds that base first. notNull(0) follows the
  // entry it guards, so initWithAction refuses a nil first argument, the inner action.
  static const LuaClass table = LuaClassBuilder<ActionEase>("ActionEase", &luaClassActionInterval())
                                    .member("initWithAction", &ActionEase::initWithAction)
                                    .notNull(0)
                                    .member("getInnerAction", &ActionEase::getInnerAction)
                                    .build();
  return table;
}

const LuaClass& luaClassEaseElastic() {
  using E = EaseElastic;
  // luaDefaults fills initWithAction's trailing period with 0.3f. For example,
  // ease:initWithAction(a) runs as initWithAction(a, 0.3).
  static const LuaClass table = LuaClassBuilder<E>("EaseElastic", &luaClassActionEase())
                                    .member("setPeriod", &E::setPeriod)
                                    .member("initWithAction", luaDefaults(&E::initWithAction, 0.3f))
                                    .notNull(0)
                                    .member("getPeriod", &E::getPeriod)
                                    .build();
  return table;
}

const LuaClass& luaClassEaseBounce() {
  // EaseBounce adds no entries of its own. lua_kite_actions.cpp passes it as the base of the
  // bounce curve eases, which reach ActionEase's members through it.
  static const LuaClass table = LuaClassBuilder<EaseBounce>("EaseBounce", &luaClassActionEase()).build();
  return table;
}

const LuaClass& luaClassEaseRateAction() {
  using E = EaseRateAction;
  // The first notNull(0) guards initWithAction's inner action and the second guards create's.
  // There is no "new" entry here, unlike the concrete eases built by luaClassCurveEase.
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

const LuaClass& luaClassEaseBezierAction() {
  using E = EaseBezierAction;
  // "new" goes through luaNewFresh rather than a public constructor, so it yields an object on
  // which no init has run.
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
  // ActionCamera uses constructor<>(), a direct constructor, where the other classes here use
  // luaNewFresh. setEye has two forms, three floats or one Vec3, and B::of names the overload each
  // form binds.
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
  // OrbitCamera reaches setEye, getCenter and the other camera entries through the ActionCamera
  // base, and adds only "new", its init and create.
  static const LuaClass table = LuaClassBuilder<OrbitCamera>("OrbitCamera", &luaClassActionCamera())
                                    .constructorFrom(&luaNewFresh<OrbitCamera>)
                                    .member("initWithDuration", &OrbitCamera::initWithDuration)
                                    .statics("create", &OrbitCamera::create)
                                    .build();
  return table;
}

// CardinalSplineTo is the root of the three spline classes below. Each of them reaches it through
// luaClassCardinalSplineTo(), directly or via CardinalSplineBy, so it is built before them.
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
  // Only initWithDuration is bound here. getPoints and updatePosition reach CatmullRomTo through
  // its CardinalSplineTo base.
  static const LuaClass table = LuaClassBuilder<CatmullRomTo>("CatmullRomTo", &luaClassCardinalSplineTo())
                                    .member("initWithDuration", &CatmullRomTo::initWithDuration)
                                    .build();
  return table;
}
const LuaClass& luaClassCardinalSplineBy() {
  // CardinalSplineBy adds just "new"; every method it shows in Lua comes from the CardinalSplineTo
  // table.
  static const LuaClass table =
      LuaClassBuilder<CardinalSplineBy>("CardinalSplineBy", &luaClassCardinalSplineTo())
          .constructorFrom(&luaNewFresh<CardinalSplineBy>)
          .build();
  return table;
}
const LuaClass& luaClassCatmullRomBy() {
  // CatmullRomBy derives from CardinalSplineBy, not from CatmullRomTo, so its Lua chain runs
  // CardinalSplineBy, then CardinalSplineTo, then ActionInterval.
  static const LuaClass table = LuaClassBuilder<CatmullRomBy>("CatmullRomBy", &luaClassCardinalSplineBy())
                                    .member("initWithDuration", &CatmullRomBy::initWithDuration)
                                    .build();
  return table;
}

}  // namespace kite
