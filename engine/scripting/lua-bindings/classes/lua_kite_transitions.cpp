/*
 * Builds and registers the Lua class tables for the scene transitions. TransitionScene,
 * TransitionEaseScene, TransitionSceneOriented, TransitionFadeTR, TransitionPageTurn and
 * TransitionFade have their own accessors with function-local statics. Every other transition
 * comes from one of the templates plain, withAction, withEase or flip, which return a fresh
 * LuaClass by value. lua_register_kite_transitions keeps those results in its own static locals,
 * so they are built once and their addresses stay valid as bases, then registers all 37 tables in
 * one pass. Each table with a constructor takes it from luaNewFresh<T> rather than constructor<>.
 */
#include "scripting/lua-bindings/classes/lua_kite_transitions.h"

#include "actions/ActionInterval.h"
#include "actions/TransitionFade.h"
#include "actions/TransitionFlip.h"
#include "actions/TransitionGrid.h"
#include "actions/TransitionMotion.h"
#include "actions/TransitionProgress.h"
#include "actions/TransitionScene.h"
#include "scripting/lua-bindings/classes/lua_kite_Scene.h"
#include "scripting/lua-bindings/manual/LuaBindingToolkit.h"
#include "scripting/lua-bindings/manual/LuaFreshObject.h"

namespace kite {

namespace {

using Orientation = TransitionScene::Orientation;

const LuaClass& luaClassTransitionScene() {
  using T = TransitionScene;
  // The root transition table, based on the Scene table. withAction, withEase and the FadeTR,
  // PageTurn and Fade tables all name it as base.
  static const LuaClass table = LuaClassBuilder<T>("TransitionScene", &luaClassScene())
                                    .constructorFrom(&luaNewFresh<T>)
                                    .member("getInScene", &T::getInScene)
                                    .member("finish", &T::finish)
                                    .member("initWithDuration", &T::initWithDuration)
                                    .member("getDuration", &T::getDuration)
                                    .member("hideOutShowIn", &T::hideOutShowIn)
                                    .statics("create", &T::create)
                                    .build();
  return table;
}

// No new, no create: its one entry is hand-written (the receiver is reached
// through the object's Ref).
const LuaClass& luaClassTransitionEaseScene() {
  // Built with no base and no members. lua_register_kite_transitions registers it second, right
  // after TransitionScene.
  static const LuaClass table = LuaClassBuilder<TransitionEaseScene>("TransitionEaseScene").build();
  return table;
}

const LuaClass& luaClassTransitionSceneOriented() {
  using T = TransitionSceneOriented;
  // Base of the six flip tables, since flip<T> passes &luaClassTransitionSceneOriented(); this
  // table is therefore built before any flip.
  static const LuaClass table = LuaClassBuilder<T>("TransitionSceneOriented", &luaClassTransitionScene())
                                    .constructorFrom(&luaNewFresh<T>)
                                    .member("initWithDuration", &T::initWithDuration)
                                    .statics("create", &T::create)
                                    .build();
  return table;
}

// new and create(duration, scene): the shared shape.
template <class T>
LuaClass plain(const char* name, const LuaClass* base) {
  // Has no static of its own, so each call builds a new table, and callers store the result in a
  // static local. base must outlive the returned table; every caller passes one of those statics
  // or an accessor table.
  return LuaClassBuilder<T>(name, base).constructorFrom(&luaNewFresh<T>).statics("create", &T::create).build();
}

// new, action, easeActionWithAction, create: the moving and splitting roots.
template <class T>
LuaClass withAction(const char* name) {
  // The base is always TransitionScene. Tables such as TransitionMoveInB are then made with plain,
  // taking this result as their base.
  return LuaClassBuilder<T>(name, &luaClassTransitionScene())
      .constructorFrom(&luaNewFresh<T>)
      .member("action", &T::action)
      .member("easeActionWithAction", &T::easeActionWithAction)
      .statics("create", &T::create)
      .build();
}

// new, easeActionWithAction, create.
template <class T>
LuaClass withEase(const char* name) {
  // Used for TransitionShrinkGrow and TransitionTurnOffTiles, which bind no action member.
  return LuaClassBuilder<T>(name, &luaClassTransitionScene())
      .constructorFrom(&luaNewFresh<T>)
      .member("easeActionWithAction", &T::easeActionWithAction)
      .statics("create", &T::create)
      .build();
}

// The flips: create with the class's default orientation or a given one.
template <class T>
LuaClass flip(const char* name) {
  using B = LuaClassBuilder<T>;
  // B depends on T here, so B::template of is needed for the compiler to parse of as a member
  // template.
  return B(name, &luaClassTransitionSceneOriented())
      .constructorFrom(&luaNewFresh<T>)
      .staticOverloads("create", B::template of<T*(float, Scene*)>(&T::create),
                       B::template of<T*(float, Scene*, Orientation)>(&T::create))
      .build();
}

const LuaClass& luaClassTransitionFadeTR() {
  using T = TransitionFadeTR;
  // Its table is the base of TransitionFadeDown, TransitionFadeBL and TransitionFadeUp. It binds
  // actionWithSize beside easeActionWithAction.
  static const LuaClass table = LuaClassBuilder<T>("TransitionFadeTR", &luaClassTransitionScene())
                                    .constructorFrom(&luaNewFresh<T>)
                                    .member("easeActionWithAction", &T::easeActionWithAction)
                                    .member("actionWithSize", &T::actionWithSize)
                                    .statics("create", &T::create)
                                    .build();
  return table;
}

const LuaClass& luaClassTransitionPageTurn() {
  using T = TransitionPageTurn;
  static const LuaClass table = LuaClassBuilder<T>("TransitionPageTurn", &luaClassTransitionScene())
                                    .constructorFrom(&luaNewFresh<T>)
                                    .member("actionWithSize", &T::actionWithSize)
                                    .member("initWithDuration", &T::initWithDuration)
                                    .statics("create", &T::create)
                                    .build();
  return table;
}

const LuaClass& luaClassTransitionFade() {
  using T = TransitionFade;
  using B = LuaClassBuilder<T>;
  // initWithDuration and create each come in a form with and without a trailing const Color3B&,
  // pinned by signature under one Lua name.
  static const LuaClass table =
      B("TransitionFade", &luaClassTransitionScene())
          .constructorFrom(&luaNewFresh<T>)
          .memberOverloads("initWithDuration", B::of<bool(float, Scene*)>(&T::initWithDuration),
                           B::of<bool(float, Scene*, const Color3B&)>(&T::initWithDuration))
          .staticOverloads("create", B::of<T*(float, Scene*)>(&T::create),
                           B::of<T*(float, Scene*, const Color3B&)>(&T::create))
          .build();
  return table;
}

}  // namespace

}  // namespace kite

// In the order of the module's registration list, each after its base.
int lua_register_kite_transitions(lua_State* L) {
  using namespace kite;
  // scene is re-read on each call, but the accessor returns its single static table, so the
  // pointer is the same every time.
  const LuaClass* scene = &luaClassTransitionScene();
  // Static locals are initialized in declaration order, on the first call only, so moveInL exists
  // before moveInB, moveInT and moveInR take its address as base. Moving a derived line above its
  // base would pass the address of a table not yet built.
  static const LuaClass moveInL = withAction<TransitionMoveInL>("TransitionMoveInL");
  static const LuaClass moveInB = plain<TransitionMoveInB>("TransitionMoveInB", &moveInL);
  static const LuaClass moveInT = plain<TransitionMoveInT>("TransitionMoveInT", &moveInL);
  static const LuaClass moveInR = plain<TransitionMoveInR>("TransitionMoveInR", &moveInL);
  static const LuaClass rotoZoom = plain<TransitionRotoZoom>("TransitionRotoZoom", scene);
  static const LuaClass flipX = flip<TransitionFlipX>("TransitionFlipX");
  static const LuaClass progress = plain<TransitionProgress>("TransitionProgress", scene);
  static const LuaClass progressVertical = plain<TransitionProgressVertical>("TransitionProgressVertical", &progress);
  static const LuaClass flipAngular = flip<TransitionFlipAngular>("TransitionFlipAngular");
  static const LuaClass zoomFlipAngular = flip<TransitionZoomFlipAngular>("TransitionZoomFlipAngular");
  const LuaClass* fadeTR = &luaClassTransitionFadeTR();
  static const LuaClass fadeDown = plain<TransitionFadeDown>("TransitionFadeDown", fadeTR);
  static const LuaClass progressHorizontal =
      plain<TransitionProgressHorizontal>("TransitionProgressHorizontal", &progress);
  static const LuaClass splitCols = withAction<TransitionSplitCols>("TransitionSplitCols");
  static const LuaClass shrinkGrow = withEase<TransitionShrinkGrow>("TransitionShrinkGrow");
  static const LuaClass jumpZoom = plain<TransitionJumpZoom>("TransitionJumpZoom", scene);
  static const LuaClass flipY = flip<TransitionFlipY>("TransitionFlipY");
  static const LuaClass fadeBL = plain<TransitionFadeBL>("TransitionFadeBL", fadeTR);
  static const LuaClass turnOffTiles = withEase<TransitionTurnOffTiles>("TransitionTurnOffTiles");
  static const LuaClass splitRows = plain<TransitionSplitRows>("TransitionSplitRows", &splitCols);
  static const LuaClass radialCCW = plain<TransitionProgressRadialCCW>("TransitionProgressRadialCCW", &progress);
  static const LuaClass zoomFlipX = flip<TransitionZoomFlipX>("TransitionZoomFlipX");
  static const LuaClass crossFade = plain<TransitionCrossFade>("TransitionCrossFade", scene);
  static const LuaClass slideInL = withAction<TransitionSlideInL>("TransitionSlideInL");
  static const LuaClass slideInT = plain<TransitionSlideInT>("TransitionSlideInT", &slideInL);
  static const LuaClass inOut = plain<TransitionProgressInOut>("TransitionProgressInOut", &progress);
  static const LuaClass zoomFlipY = flip<TransitionZoomFlipY>("TransitionZoomFlipY");
  static const LuaClass fadeUp = plain<TransitionFadeUp>("TransitionFadeUp", fadeTR);
  static const LuaClass outIn = plain<TransitionProgressOutIn>("TransitionProgressOutIn", &progress);
  static const LuaClass radialCW = plain<TransitionProgressRadialCW>("TransitionProgressRadialCW", &progress);
  static const LuaClass slideInR = plain<TransitionSlideInR>("TransitionSlideInR", &slideInL);
  static const LuaClass slideInB = plain<TransitionSlideInB>("TransitionSlideInB", &slideInL);
  // Holds pointers only. The statics above and the accessor tables outlive the call, so nothing
  // the list points to is destroyed on return.
  const LuaClass* list[] = {
      scene, &luaClassTransitionEaseScene(), &moveInL, &moveInB, &moveInT, &moveInR, &rotoZoom,
      &luaClassTransitionSceneOriented(), &flipX, &progress, &progressVertical, &flipAngular, &zoomFlipAngular,
      fadeTR, &fadeDown, &progressHorizontal, &splitCols, &shrinkGrow, &jumpZoom, &flipY, &fadeBL, &turnOffTiles,
      &splitRows, &radialCCW, &luaClassTransitionPageTurn(), &zoomFlipX, &luaClassTransitionFade(), &crossFade,
      &slideInL, &slideInT, &inOut, &zoomFlipY, &fadeUp, &outIn, &radialCW, &slideInR, &slideInB,
  };
  // Adding a table to the list means raising 37 as well, or the build stops here.
  static_assert(sizeof(list) / sizeof(list[0]) == 37, "one table per transition class and the ease interface");
  // The results of luaRegisterClass are not checked; 1 is returned whatever they were.
  for (const LuaClass* c : list) luaRegisterClass(L, *c);
  return 1;
}
