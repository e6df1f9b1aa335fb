/*
 * Builds the Lua class tables of the action hierarchy and registers them as one ordered list. Each
 * luaClassX function fills a function-local static through a LuaClassBuilder chain. It gets its
 * base table by calling the base's own function, so the first request for any class builds its
 * whole ancestry once. Templates such as twoActionsTable, repeatTable, moveTable and initAndCreate
 * share one chain shape among classes whose init and create entries match. luaActionClasses
 * gathers all the tables, including the ease, camera and spline ones from lua_kite_action_eases.h,
 * and lua_register_kite_actions walks that list in order.
 */
#include "scripting/lua-bindings/classes/lua_kite_actions.h"

#include "scripting/lua-bindings/classes/lua_kite_action_eases.h"

#include "actions/ActionCatmullRom.h"
#include "actions/ActionInstant.h"
#include "actions/ActionInterval.h"
#include "actions/ActionProgressTimer.h"
#include "actions/ActionTransform.h"
#include "actions/Animate.h"
#include "actions/Follow.h"
#include "actions/Speed.h"
#include "nodes/Action.h"
#include "nodes/Animation.h"
#include "nodes/Node.h"
#include "scripting/lua-bindings/classes/lua_kite_Ref.h"
#include "scripting/lua-bindings/manual/LuaBindingToolkit.h"
#include "scripting/lua-bindings/manual/LuaFreshObject.h"

namespace kite {

// A Bezier configuration has no Lua form here; the array-taking create does.
template <>
struct LuaNoConversion<_ktBezierConfig> : std::true_type {};

namespace {

// Inner actions and targets the engine reads refuse nil (notNull).

const LuaClass& luaClassAction() {
  using A = Action;
  // Action sits on the Ref table and is the root that every other table in this file reaches. It
  // has no "new" or create entry of its own.
  static const LuaClass table = LuaClassBuilder<A>("Action", &luaClassRef())
                                    .member("startWithTarget", &A::startWithTarget)
                                    .member("setOriginalTarget", &A::setOriginalTarget)
                                    .member("clone", &A::clone)
                                    .member("getOriginalTarget", &A::getOriginalTarget)
                                    .member("stop", &A::stop)
                                    .member("update", &A::update)
                                    .member("getTarget", &A::getTarget)
                                    .member("getFlags", &A::getFlags)
                                    .member("step", &A::step)
                                    .member("setTag", &A::setTag)
                                    .member("setFlags", &A::setFlags)
                                    .member("getTag", &A::getTag)
                                    .member("setTarget", &A::setTarget)
                                    .member("isDone", &A::isDone)
                                    .member("reverse", &A::reverse)
                                    .build();
  return table;
}

const LuaClass& luaClassFiniteTimeAction() {
  // FiniteTimeAction only adds the duration accessors, between Action and the ActionInterval and
  // ActionInstant tables.
  static const LuaClass table = LuaClassBuilder<FiniteTimeAction>("FiniteTimeAction", &luaClassAction())
                                    .member("setDuration", &FiniteTimeAction::setDuration)
                                    .member("getDuration", &FiniteTimeAction::getDuration)
                                    .build();
  return table;
}

}  // namespace

const LuaClass& luaClassActionInterval() {
  using I = ActionInterval;
  // ActionInterval sits outside the anonymous namespace because lua_kite_action_eases.cpp uses it
  // as the base of ActionEase, ActionCamera and CardinalSplineTo.
  static const LuaClass table = LuaClassBuilder<I>("ActionInterval", &luaClassFiniteTimeAction())
                                    .member("getAmplitudeRate", &I::getAmplitudeRate)
                                    .member("initWithDuration", &I::initWithDuration)
                                    .member("setAmplitudeRate", &I::setAmplitudeRate)
                                    .member("getElapsed", &I::getElapsed)
                                    .build();
  return table;
}

const LuaClass& luaClassActionInstant() {
  // ActionInstant adds no entries; instant<C> below uses it as the base of every instant action.
  static const LuaClass table = LuaClassBuilder<ActionInstant>("ActionInstant", &luaClassFiniteTimeAction()).build();
  return table;
}

namespace {

const LuaClass& luaClassSpeed() {
  using S = Speed;
  // Speed wraps one inner action. initWithAction and create refuse a nil first argument, but
  // setInnerAction carries no notNull here, unlike its counterpart in repeatTable.
  static const LuaClass table = LuaClassBuilder<S>("Speed", &luaClassAction())
                                    .constructorFrom(&luaNewFresh<S>)
                                    .member("setInnerAction", &S::setInnerAction)
                                    .member("getSpeed", &S::getSpeed)
                                    .member("setSpeed", &S::setSpeed)
                                    .member("initWithAction", &S::initWithAction)
                                    .notNull(0)
                                    .member("getInnerAction", &S::getInnerAction)
                                    .statics("create", &S::create)
                                    .notNull(0)
                                    .build();
  return table;
}

const LuaClass& luaClassFollow() {
  using F = Follow;
  // luaDefaults gives initWithTarget and create a trailing Rect::ZERO, so Follow.create(node) runs
  // as create(node, Rect::ZERO). Each notNull(0) makes its entry refuse a nil first argument.
  static const LuaClass table = LuaClassBuilder<F>("Follow", &luaClassAction())
                                    .constructorFrom(&luaNewFresh<F>)
                                    .member("setBoundarySet", &F::setBoundarySet)
                                    .member("initWithTarget", luaDefaults(&F::initWithTarget, Rect::ZERO))
                                    .notNull(0)
                                    .member("isBoundarySet", &F::isBoundarySet)
                                    .statics("create", luaDefaults(&F::create, Rect::ZERO))
                                    .notNull(0)
                                    .build();
  return table;
}

// ---- composites and interval actions ----
// "new" of a concrete action makes a bare object (no init has run): the
// constructors are not public, so it is made through luaNewFresh.

template <class C>
LuaClassBuilder<C> interval(const char* name) {
  // Returns an unfinished builder by value, so callers chain further entries onto the temporary
  // and end with build().
  return LuaClassBuilder<C>(name, &luaClassActionInterval());
}

// Sequence and Spawn: two actions in one.
template <class C>
const LuaClass& twoActionsTable(const char* name) {
  // Each instantiation has its own static, so twoActionsTable<Sequence> and twoActionsTable<Spawn>
  // hold separate tables. For a given C, only the name from the first call is used. Both notNull
  // calls follow initWithTwoActions, so neither of its two actions may be nil.
  static const LuaClass table = interval<C>(name)
                                    .constructorFrom(&luaNewFresh<C>)
                                    .member("initWithTwoActions", &C::initWithTwoActions)
                                    .notNull(0)
                                    .notNull(1)
                                    .build();
  return table;
}
const LuaClass& luaClassSequence() { return twoActionsTable<Sequence>("Sequence"); }
const LuaClass& luaClassSpawn() { return twoActionsTable<Spawn>("Spawn"); }

// Repeat and RepeatForever: one inner action, repeated.
template <class R>
const LuaClass& repeatTable(const char* name) {
  // setInnerAction, initWithAction and create each carry their own notNull(0), so every entry that
  // takes the inner action refuses nil.
  static const LuaClass table = interval<R>(name)
                                    .constructorFrom(&luaNewFresh<R>)
                                    .member("setInnerAction", &R::setInnerAction)
                                    .notNull(0)
                                    .member("initWithAction", &R::initWithAction)
                                    .notNull(0)
                                    .member("getInnerAction", &R::getInnerAction)
                                    .statics("create", &R::create)
                                    .notNull(0)
                                    .build();
  return table;
}
const LuaClass& luaClassRepeat() { return repeatTable<Repeat>("Repeat"); }
const LuaClass& luaClassRepeatForever() { return repeatTable<RepeatForever>("RepeatForever"); }

const LuaClass& luaClassRotateTo() {
  using R = RotateTo;
  using B = LuaClassBuilder<R>;
  // initWithDuration has two forms and create three. Each B::of spells the exact signature,
  // because an overloaded member's address needs a target type to pick one.
  static const LuaClass table =
      interval<R>("RotateTo")
          .constructorFrom(&luaNewFresh<R>)
          .memberOverloads("initWithDuration", B::of<bool(float, const Vec3&)>(&R::initWithDuration),
                           B::of<bool(float, float, float)>(&R::initWithDuration))
          .staticOverloads("create", B::of<R*(float, float)>(&R::create), B::of<R*(float, float, float)>(&R::create),
                           B::of<R*(float, const Vec3&)>(&R::create))
          .build();
  return table;
}

const LuaClass& luaClassRotateBy() {
  using R = RotateBy;
  using B = LuaClassBuilder<R>;
  // RotateBy is a sibling of RotateTo, not derived from it: both take ActionInterval as base. Its
  // initWithDuration set lists three floats first and carries reports(2).
  static const LuaClass table =
      interval<R>("RotateBy")
          .constructorFrom(&luaNewFresh<R>)
          .memberOverloads("initWithDuration", B::of<bool(float, float, float)>(&R::initWithDuration),
                           B::of<bool(float, float)>(&R::initWithDuration),
                           B::of<bool(float, const Vec3&)>(&R::initWithDuration))
          .reports(2)
          .staticOverloads("create", B::of<R*(float, float, float)>(&R::create), B::of<R*(float, float)>(&R::create),
                           B::of<R*(float, const Vec3&)>(&R::create))
          .build();
  return table;
}

// Returns the table by value with no static of its own, so each caller keeps the result in its own
// static. B depends on C, which is why of needs the template keyword. MoveTo passes
// luaClassMoveBy() as its base, so in Lua a MoveTo also answers MoveBy's entries.
template <class C, class Base>
LuaClass moveTable(const char* name, const LuaClass* base) {
  using B = LuaClassBuilder<C>;
  return B(name, base)
      .constructorFrom(&luaNewFresh<C>)
      .memberOverloads("initWithDuration", B::template of<bool(float, const Vec3&)>(&C::initWithDuration),
                       B::template of<bool(float, const Vec2&)>(&C::initWithDuration))
      .staticOverloads("create", B::template of<C*(float, const Vec3&)>(&C::create),
                       B::template of<C*(float, const Vec2&)>(&C::create))
      .build();
}
const LuaClass& luaClassMoveBy() {
  // The static is needed here because moveTable builds a new table on every call.
  static const LuaClass table = moveTable<MoveBy, ActionInterval>("MoveBy", &luaClassActionInterval());
  return table;
}
const LuaClass& luaClassMoveTo() {
  static const LuaClass table = moveTable<MoveTo, MoveBy>("MoveTo", &luaClassMoveBy());
  return table;
}

// Classes whose entries are one init and one create of the same signature;
// ignoredHook: what is called instead of a callback both take and ignore.
template <class C, class Init, class Create>
LuaClass initAndCreate(const char* name, const LuaClass* base, const char* initName, Init init, Create create,
                       const char* ignoredHook = nullptr) {
  // The same ignoredHook is attached after both the init entry and create, so the two stay alike.
  // initName lets FadeIn, FlipX, FlipY and Place bind their init under a name other than
  // initWithDuration.
  return LuaClassBuilder<C>(name, base)
      .constructorFrom(&luaNewFresh<C>)
      .member(initName, init)
      .ignoredCallback(ignoredHook)
      .statics("create", create)
      .ignoredCallback(ignoredHook)
      .build();
}

template <class C, class Init, class Create>
LuaClass progressTable(const char* name, Init init, Create create) {
  // This is initAndCreate with initName fixed to initWithDuration, no hook, and ActionInterval
  // always as base.
  return LuaClassBuilder<C>(name, &luaClassActionInterval())
      .constructorFrom(&luaNewFresh<C>)
      .member("initWithDuration", init)
      .statics("create", create)
      .build();
}
const LuaClass& luaClassProgressFromTo() {
  // Init and Create are deduced from the member pointers; only C is given explicitly.
  static const LuaClass table =
      progressTable<ProgressFromTo>("ProgressFromTo", &ProgressFromTo::initWithDuration, &ProgressFromTo::create);
  return table;
}
const LuaClass& luaClassProgressTo() {
  static const LuaClass table =
      progressTable<ProgressTo>("ProgressTo", &ProgressTo::initWithDuration, &ProgressTo::create);
  return table;
}

const LuaClass& luaClassSkewTo() {
  static const LuaClass table = initAndCreate<SkewTo>("SkewTo", &luaClassActionInterval(), "initWithDuration",
                                                      &SkewTo::initWithDuration, &SkewTo::create);
  return table;
}
// SkewBy takes SkewTo's table as its base. JumpTo on JumpBy, and FadeIn and FadeOut on FadeTo,
// follow the same pattern, so the derived class also answers the base's initWithDuration.
const LuaClass& luaClassSkewBy() {
  static const LuaClass table = initAndCreate<SkewBy>("SkewBy", &luaClassSkewTo(), "initWithDuration",
                                                      &SkewBy::initWithDuration, &SkewBy::create);
  return table;
}
const LuaClass& luaClassJumpBy() {
  static const LuaClass table = initAndCreate<JumpBy>("JumpBy", &luaClassActionInterval(), "initWithDuration",
                                                      &JumpBy::initWithDuration, &JumpBy::create);
  return table;
}
const LuaClass& luaClassJumpTo() {
  static const LuaClass table = initAndCreate<JumpTo>("JumpTo", &luaClassJumpBy(), "initWithDuration",
                                                      &JumpTo::initWithDuration, &JumpTo::create);
  return table;
}
const LuaClass& luaClassBlink() {
  static const LuaClass table = initAndCreate<Blink>("Blink", &luaClassActionInterval(), "initWithDuration",
                                                     &Blink::initWithDuration, &Blink::create);
  return table;
}
const LuaClass& luaClassFadeTo() {
  static const LuaClass table = initAndCreate<FadeTo>("FadeTo", &luaClassActionInterval(), "initWithDuration",
                                                      &FadeTo::initWithDuration, &FadeTo::create);
  return table;
}
const LuaClass& luaClassFadeIn() {
  // setReverseAction fills initAndCreate's init slot, so FadeIn binds no initWithDuration of its
  // own and reaches FadeTo's through its base.
  static const LuaClass table = initAndCreate<FadeIn>("FadeIn", &luaClassFadeTo(), "setReverseAction",
                                                      &FadeIn::setReverseAction, &FadeIn::create);
  return table;
}
const LuaClass& luaClassFadeOut() {
  static const LuaClass table = initAndCreate<FadeOut>("FadeOut", &luaClassFadeTo(), "setReverseAction",
                                                       &FadeOut::setReverseAction, &FadeOut::create);
  return table;
}
const LuaClass& luaClassTintBy() {
  static const LuaClass table = initAndCreate<TintBy>("TintBy", &luaClassActionInterval(), "initWithDuration",
                                                      &TintBy::initWithDuration, &TintBy::create);
  return table;
}
const LuaClass& luaClassActionFloat() {
  // The values are never reported to a script's function.
  static const LuaClass table =
      initAndCreate<ActionFloat>("ActionFloat", &luaClassActionInterval(), "initWithDuration",
                                 &ActionFloat::initWithDuration, &ActionFloat::create,
                                 "kt.Scheduler:scheduleScriptFunc calls a function every frame");
  return table;
}

const LuaClass& luaClassTintTo() {
  using T = TintTo;
  using B = LuaClassBuilder<T>;
  // initWithDuration has one form and is bound directly. create has two: a Color3B form and a
  // three-byte form, as in create(1.0, 255, 0, 0).
  static const LuaClass table =
      interval<T>("TintTo")
          .constructorFrom(&luaNewFresh<T>)
          .member("initWithDuration", &T::initWithDuration)
          .staticOverloads("create", B::of<T*(float, const Color3B&)>(&T::create),
                           B::of<T*(float, uint8_t, uint8_t, uint8_t)>(&T::create))
          .build();
  return table;
}

template <class C>
LuaClassBuilder<C>& scaleCreate(LuaClassBuilder<C>& b) {
  using B = LuaClassBuilder<C>;
  // Takes the builder by reference and returns that same reference, so ScaleTo and ScaleBy add the
  // identical three create overloads to builders they own.
  return b.staticOverloads("create", B::template of<C*(float, float, float)>(&C::create),
                           B::template of<C*(float, float)>(&C::create),
                           B::template of<C*(float, float, float, float)>(&C::create));
}
const LuaClass& luaClassScaleTo() {
  using S = ScaleTo;
  using B = LuaClassBuilder<S>;
  // Built in a lambda because scaleCreate needs a named builder: the temporary from interval<S>
  // cannot bind to its non-const reference parameter. The lambda runs once, as the static's
  // initialiser.
  static const LuaClass table = [] {
    B b = interval<S>("ScaleTo");
    b.constructorFrom(&luaNewFresh<S>);
    b.memberOverloads("initWithDuration", B::of<bool(float, float, float)>(&S::initWithDuration),
                      B::of<bool(float, float)>(&S::initWithDuration),
                      B::of<bool(float, float, float, float)>(&S::initWithDuration));
    return scaleCreate(b).build();
  }();
  return table;
}
const LuaClass& luaClassScaleBy() {
  static const LuaClass table = [] {
    // ScaleBy's base is ScaleTo, so it inherits the three initWithDuration forms and repeats only
    // "new" and create.
    LuaClassBuilder<ScaleBy> b("ScaleBy", &luaClassScaleTo());
    b.constructorFrom(&luaNewFresh<ScaleBy>);
    return scaleCreate(b).build();
  }();
  return table;
}

// initWithDuration of the Bezier actions always fails its conversion.
template <class C>
LuaClass bezierTable(const char* name, const LuaClass* base) {
  return LuaClassBuilder<C>(name, base)
      .constructorFrom(&luaNewFresh<C>)
      .member("initWithDuration", &C::initWithDuration)
      .build();
}
const LuaClass& luaClassBezierBy() {
  static const LuaClass table = bezierTable<BezierBy>("BezierBy", &luaClassActionInterval());
  return table;
}
// BezierTo derives from BezierBy in Lua, as MoveTo does from MoveBy.
const LuaClass& luaClassBezierTo() {
  static const LuaClass table = bezierTable<BezierTo>("BezierTo", &luaClassBezierBy());
  return table;
}

const LuaClass& luaClassDelayTime() {
  // DelayTime has no init entry; a script gets one through create or a bare "new".
  static const LuaClass table = interval<DelayTime>("DelayTime")
                                    .constructorFrom(&luaNewFresh<DelayTime>)
                                    .statics("create", &DelayTime::create).build();
  return table;
}

const LuaClass& luaClassAnimate() {
  using A = Animate;
  static const LuaClass table = interval<A>("Animate")
                                    .constructorFrom(&luaNewFresh<A>)
                                    .member("initWithAnimation", &A::initWithAnimation)
                                    .member("getAnimation", &A::getAnimation)
                                    .member("getCurrentFrameIndex", &A::getCurrentFrameIndex)
                                    .member("setAnimation", &A::setAnimation)
                                    .statics("create", &A::create)
                                    .build();
  return table;
}

const LuaClass& luaClassTargetedAction() {
  using T = TargetedAction;
  // notNull(1) guards the second argument of initWithTarget and of create and leaves the first
  // free. Indices count from zero, as twoActionsTable's 0 and 1 for its two actions show.
  static const LuaClass table = interval<T>("TargetedAction")
                                    .constructorFrom(&luaNewFresh<T>)
                                    .member("getForcedTarget", &T::getForcedTarget)
                                    .member("initWithTarget", &T::initWithTarget)
                                    .notNull(1)
                                    .member("setForcedTarget", &T::setForcedTarget)
                                    .statics("create", &T::create)
                                    .notNull(1)
                                    .build();
  return table;
}

// ---- instant actions ----

template <class C>
LuaClassBuilder<C> instant(const char* name) {
  // The counterpart of interval<C>, with ActionInstant as the base.
  return LuaClassBuilder<C>(name, &luaClassActionInstant());
}

template <class C>
LuaClass createOnly(const char* name) {
  // Builds a table with nothing but "new" and create; Hide, Show and ToggleVisibility share it.
  return instant<C>(name).constructorFrom(&luaNewFresh<C>).statics("create", &C::create).build();
}
const LuaClass& luaClassHide() {
  static const LuaClass table = createOnly<Hide>("Hide");
  return table;
}
const LuaClass& luaClassShow() {
  static const LuaClass table = createOnly<Show>("Show");
  return table;
}
const LuaClass& luaClassToggleVisibility() {
  static const LuaClass table = createOnly<ToggleVisibility>("ToggleVisibility");
  return table;
}

const LuaClass& luaClassCallFunc() {
  using C = CallFunc;
  // CallFunc has no create entry, so from Lua it is made only with a bare "new".
  static const LuaClass table = instant<C>("CallFunc")
                                    .constructorFrom(&luaNewFresh<C>)
                                    .member("execute", &C::execute)
                                    .member("getTargetCallback", &C::getTargetCallback)
                                    .member("setTargetCallback", &C::setTargetCallback)
                                    .build();
  return table;
}

const LuaClass& luaClassFlipX() {
  // The init entry appears in Lua as initWithFlipX, the name passed to initAndCreate.
  static const LuaClass table = initAndCreate<FlipX>("FlipX", &luaClassActionInstant(), "initWithFlipX",
                                                     &FlipX::initWithFlipX, &FlipX::create);
  return table;
}
const LuaClass& luaClassFlipY() {
  static const LuaClass table = initAndCreate<FlipY>("FlipY", &luaClassActionInstant(), "initWithFlipY",
                                                     &FlipY::initWithFlipY, &FlipY::create);
  return table;
}
const LuaClass& luaClassPlace() {
  static const LuaClass table = initAndCreate<Place>("Place", &luaClassActionInstant(), "initWithPosition",
                                                     &Place::initWithPosition, &Place::create);
  return table;
}
const LuaClass& luaClassRemoveSelf() {
  // luaDefaults gives create's last parameter a default of true, so RemoveSelf.create() passes
  // true.
  static const LuaClass table = instant<RemoveSelf>("RemoveSelf")
                                    .constructorFrom(&luaNewFresh<RemoveSelf>)
                                    .member("init", &RemoveSelf::init)
                                    .statics("create", luaDefaults(&RemoveSelf::create, true))
                                    .build();
  return table;
}

}  // namespace

}  // namespace kite

namespace kite {

// The action classes in the order of the module's registration list.
const std::vector<const LuaClass*>& luaActionClasses() {
  // Function-local static: the vector, and every table in it, is built on the first call. In this
  // list, each base class comes before the classes derived from it, for example MoveBy before
  // MoveTo and EaseRateAction before EaseIn. The luaClassCurveEase and luaClassElasticEase calls
  // keep one static per type, so a repeated call with the same type returns the first table
  // whatever name it passes.
  static const std::vector<const LuaClass*> list = {
      &luaClassAction(),
      &luaClassFiniteTimeAction(),
      &luaClassActionInstant(),
      &luaClassHide(),
      &luaClassActionInterval(),
      &luaClassActionCamera(),
      &luaClassProgressFromTo(),
      &luaClassMoveBy(),
      &luaClassMoveTo(),
      &luaClassJumpBy(),
      &luaClassActionEase(),
      &luaClassEaseElastic(),
      &luaClassElasticEase<EaseElasticOut>("EaseElasticOut"),
      &luaClassCurveEase<EaseQuadraticActionInOut>("EaseQuadraticActionInOut", luaClassActionEase()),
      &luaClassCurveEase<EaseBackOut>("EaseBackOut", luaClassActionEase()),
      &luaClassSkewTo(),
      &luaClassSkewBy(),
      &luaClassCurveEase<EaseQuadraticActionOut>("EaseQuadraticActionOut", luaClassActionEase()),
      &luaClassFadeTo(),
      &luaClassFadeIn(),
      &luaClassCurveEase<EaseSineInOut>("EaseSineInOut", luaClassActionEase()),
      &luaClassElasticEase<EaseElasticInOut>("EaseElasticInOut"),
      &luaClassEaseBounce(),
      &luaClassShow(),
      &luaClassFadeOut(),
      &luaClassCallFunc(),
      &luaClassEaseBezierAction(),
      &luaClassEaseRateAction(),
      &luaClassCurveEase<EaseIn>("EaseIn", luaClassEaseRateAction()),
      &luaClassCurveEase<EaseExponentialInOut>("EaseExponentialInOut", luaClassActionEase()),
      &luaClassCardinalSplineTo(),
      &luaClassCatmullRomTo(),
      &luaClassCurveEase<EaseExponentialOut>("EaseExponentialOut", luaClassActionEase()),
      &luaClassDelayTime(),
      &luaClassElasticEase<EaseElasticIn>("EaseElasticIn"),
      &luaClassCurveEase<EaseCircleActionInOut>("EaseCircleActionInOut", luaClassActionEase()),
      &luaClassCurveEase<EaseQuarticActionOut>("EaseQuarticActionOut", luaClassActionEase()),
      &luaClassCurveEase<EaseCubicActionIn>("EaseCubicActionIn", luaClassActionEase()),
      &luaClassFlipX(),
      &luaClassFlipY(),
      &luaClassRepeatForever(),
      &luaClassPlace(),
      &luaClassCurveEase<EaseBounceOut>("EaseBounceOut", luaClassEaseBounce()),
      &luaClassTintBy(),
      &luaClassActionFloat(),
      &luaClassCurveEase<EaseCircleActionIn>("EaseCircleActionIn", luaClassActionEase()),
      &luaClassBlink(),
      &luaClassJumpTo(),
      &luaClassCardinalSplineBy(),
      &luaClassCatmullRomBy(),
      &luaClassCurveEase<EaseSineIn>("EaseSineIn", luaClassActionEase()),
      &luaClassCurveEase<EaseBounceIn>("EaseBounceIn", luaClassEaseBounce()),
      &luaClassCurveEase<EaseQuinticActionIn>("EaseQuinticActionIn", luaClassActionEase()),
      &luaClassToggleVisibility(),
      &luaClassRepeat(),
      &luaClassTintTo(),
      &luaClassCurveEase<EaseBackInOut>("EaseBackInOut", luaClassActionEase()),
      &luaClassTargetedAction(),
      &luaClassRotateTo(),
      &luaClassScaleTo(),
      &luaClassBezierBy(),
      &luaClassBezierTo(),
      &luaClassCurveEase<EaseQuinticActionInOut>("EaseQuinticActionInOut", luaClassActionEase()),
      &luaClassSpawn(),
      &luaClassCurveEase<EaseQuarticActionInOut>("EaseQuarticActionInOut", luaClassActionEase()),
      &luaClassCurveEase<EaseCircleActionOut>("EaseCircleActionOut", luaClassActionEase()),
      &luaClassCurveEase<EaseCubicActionInOut>("EaseCubicActionInOut", luaClassActionEase()),
      &luaClassCurveEase<EaseBackIn>("EaseBackIn", luaClassActionEase()),
      &luaClassFollow(),
      &luaClassAnimate(),
      &luaClassCurveEase<EaseQuarticActionIn>("EaseQuarticActionIn", luaClassActionEase()),
      &luaClassCurveEase<EaseInOut>("EaseInOut", luaClassEaseRateAction()),
      &luaClassScaleBy(),
      &luaClassCurveEase<EaseExponentialIn>("EaseExponentialIn", luaClassActionEase()),
      &luaClassCurveEase<EaseQuinticActionOut>("EaseQuinticActionOut", luaClassActionEase()),
      &luaClassOrbitCamera(),
      &luaClassCurveEase<EaseCubicActionOut>("EaseCubicActionOut", luaClassActionEase()),
      &luaClassCurveEase<EaseOut>("EaseOut", luaClassEaseRateAction()),
      &luaClassCurveEase<EaseSineOut>("EaseSineOut", luaClassActionEase()),
      &luaClassRemoveSelf(),
      &luaClassRotateBy(),
      &luaClassProgressTo(),
      &luaClassSequence(),
      &luaClassCurveEase<EaseBounceInOut>("EaseBounceInOut", luaClassEaseBounce()),
      &luaClassCurveEase<EaseQuadraticActionIn>("EaseQuadraticActionIn", luaClassActionEase()),
      &luaClassSpeed(),
  };
  return list;
}

}  // namespace kite

int lua_register_kite_actions(lua_State* L) {
  // Registers the tables in list order and discards luaRegisterClass's result for each. The
  // function returns 1 whatever those calls returned.
  for (const kite::LuaClass* c : kite::luaActionClasses()) kite::luaRegisterClass(L, *c);
  return 1;
}
