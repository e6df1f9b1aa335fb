/*
 * Describes the engine's grid classes, grid effect actions, ActionTween and ActionManager to Lua
 * as LuaClass tables and registers them all from one entry point. Classes with their own accessor
 * keep the table in a function-local static built on first call; families sharing a member pattern
 * come from templates that return a table by value, and lua_register_kite_grids keeps those in
 * statics of its own. Bases are passed as pointers to parent tables, so building a table builds
 * its ancestors first: the FlipY3D table needs FlipX3D's, which needs Grid3DAction's, then
 * GridAction's and ActionInterval's. Registration then walks a fixed list.
 */
#include "scripting/lua-bindings/classes/lua_kite_grids.h"

#include "actions/ActionGrid.h"
#include "actions/ActionGrid3D.h"
#include "actions/ActionTiledGrid.h"
#include "actions/ActionTween.h"
#include "nodes/ActionManager.h"
#include "nodes/Grid.h"
#include "nodes/NodeGrid.h"
#include "renderer/Texture2D.h"
#include "scripting/lua-bindings/classes/lua_kite_Node.h"
#include "scripting/lua-bindings/classes/lua_kite_Ref.h"
#include "scripting/lua-bindings/classes/lua_kite_actions.h"
#include "scripting/lua-bindings/manual/LuaBindingToolkit.h"
#include "scripting/lua-bindings/manual/LuaFreshObject.h"

namespace kite {

namespace {

// ---- grids ----

const LuaClass& luaClassGridBase() {
  using G = GridBase;
  using B = LuaClassBuilder<G>;
  // No constructor is bound. initWithSize has four forms told apart by argument count and types:
  // (size), (size, rect), (size, texture, bool) and (size, texture, bool, rect); create offers
  // only the (size) and (size, texture, bool) forms.
  static const LuaClass table =
      B("GridBase", &luaClassRef())
          .member("setGridSize", &G::setGridSize)
          .member("setGridRect", &G::setGridRect)
          .member("afterBlit", &G::afterBlit)
          .member("getGridRect", &G::getGridRect)
          .member("afterDraw", &G::afterDraw)
          .member("beforeDraw", &G::beforeDraw)
          .member("calculateVertexPoints", &G::calculateVertexPoints)
          .member("isTextureFlipped", &G::isTextureFlipped)
          .member("getGridSize", &G::getGridSize)
          .member("getStep", &G::getStep)
          .member("set2DProjection", &G::set2DProjection)
          .member("setStep", &G::setStep)
          .member("setTextureFlipped", &G::setTextureFlipped)
          .member("blit", &G::blit)
          .member("setActive", &G::setActive)
          .member("getReuseGrid", &G::getReuseGrid)
          .memberOverloads("initWithSize", B::of<bool(const Size&)>(&G::initWithSize),
                           B::of<bool(const Size&, const Rect&)>(&G::initWithSize),
                           B::of<bool(const Size&, Texture2D*, bool)>(&G::initWithSize),
                           B::of<bool(const Size&, Texture2D*, bool, const Rect&)>(&G::initWithSize))
          .member("beforeBlit", &G::beforeBlit)
          .member("setReuseGrid", &G::setReuseGrid)
          .member("isActive", &G::isActive)
          .member("reuse", &G::reuse)
          .staticOverloads("create", B::of<G*(const Size&)>(&G::create),
                           B::of<G*(const Size&, Texture2D*, bool)>(&G::create))
          .build();
  return table;
}

// The four create forms of both mesh grids.
template <class G>
LuaClassBuilder<G>& meshCreate(LuaClassBuilder<G>& b) {
  using B = LuaClassBuilder<G>;
  // B depends on G, so of must be written B::template of; without the template keyword the < after
  // of would parse as a comparison. The builder is returned by reference so the caller can finish
  // it with build.
  return b.staticOverloads("create", B::template of<G*(const Size&)>(&G::create),
                           B::template of<G*(const Size&, const Rect&)>(&G::create),
                           B::template of<G*(const Size&, Texture2D*, bool)>(&G::create),
                           B::template of<G*(const Size&, Texture2D*, bool, const Rect&)>(&G::create));
}

const LuaClass& luaClassTiledGrid3D() {
  // The builder lives in a named variable inside a lambda run once to initialize the static, so
  // meshCreate can add the four create forms to it before build; the lambda's result is the
  // finished table.
  static const LuaClass table = [] {
    LuaClassBuilder<TiledGrid3D> b("TiledGrid3D", &luaClassGridBase());
    b.constructor<>();
    return meshCreate(b).build();
  }();
  return table;
}

const LuaClass& luaClassGrid3D() {
  static const LuaClass table = [] {
    LuaClassBuilder<Grid3D> b("Grid3D", &luaClassGridBase());
    // Same shape as TiledGrid3D plus the depth-test accessors; TiledGrid3D and Grid3D both take
    // GridBase's table as base, not each other.
    b.constructor<>()
        .member("getNeedDepthTestForBlit", &Grid3D::getNeedDepthTestForBlit)
        .member("setNeedDepthTestForBlit", &Grid3D::setNeedDepthTestForBlit);
    return meshCreate(b).build();
  }();
  return table;
}

const LuaClass& luaClassNodeGrid() {
  using N = NodeGrid;
  using B = LuaClassBuilder<N>;
  // create takes a rect or nothing, the two forms told apart by argument count.
  static const LuaClass table = B("NodeGrid", &luaClassNode())
                                    .constructorFrom(&luaNewFresh<N>)
                                    .member("setGridRect", &N::setGridRect)
                                    .member("setTarget", &N::setTarget)
                                    .member("setGrid", &N::setGrid)
                                    .member("getGrid", &N::getGrid)
                                    .member("getGridRect", &N::getGridRect)
                                    .staticOverloads("create", B::of<N*(const Rect&)>(&N::create), B::of<N*()>(&N::create))
                                    .build();
  return table;
}

// ---- grid action bases and instants ----

const LuaClass& luaClassGridAction() {
  // Neither new nor create is bound; getGrid and initWithDuration reach every effect table below,
  // since each descends from TiledGrid3DAction or Grid3DAction, both of which take this table as
  // base.
  static const LuaClass table = LuaClassBuilder<GridAction>("GridAction", &luaClassActionInterval())
                                    .member("getGrid", &GridAction::getGrid)
                                    .member("initWithDuration", &GridAction::initWithDuration)
                                    .build();
  return table;
}

const LuaClass& luaClassTiledGrid3DAction() {
  // Adds no members; it puts the TiledGrid3DAction name in the chain so tile effects inherit
  // GridAction's methods through it.
  static const LuaClass table = LuaClassBuilder<TiledGrid3DAction>("TiledGrid3DAction", &luaClassGridAction()).build();
  return table;
}

const LuaClass& luaClassGrid3DAction() {
  static const LuaClass table = LuaClassBuilder<Grid3DAction>("Grid3DAction", &luaClassGridAction())
                                    .member("getGridRect", &Grid3DAction::getGridRect)
                                    .build();
  return table;
}

const LuaClass& luaClassStopGrid() {
  // StopGrid and ReuseGrid are instant actions, based on ActionInstant rather than on GridAction.
  static const LuaClass table = LuaClassBuilder<StopGrid>("StopGrid", &luaClassActionInstant())
                                    .constructorFrom(&luaNewFresh<StopGrid>)
                                    .statics("create", &StopGrid::create)
                                    .build();
  return table;
}

const LuaClass& luaClassReuseGrid() {
  static const LuaClass table = LuaClassBuilder<ReuseGrid>("ReuseGrid", &luaClassActionInstant())
                                    .constructorFrom(&luaNewFresh<ReuseGrid>)
                                    .member("initWithTimes", &ReuseGrid::initWithTimes)
                                    .statics("create", &ReuseGrid::create)
                                    .build();
  return table;
}

// ---- effects ----

// new, initWithDuration and create: the family pattern.
template <class C>
LuaClass effect(const char* name, const LuaClass* base) {
  // Returns a fresh table on every call, unlike the accessors above; lua_register_kite_grids
  // stores each result in a static so it is built once and outlives the registration call.
  return LuaClassBuilder<C>(name, base)
      .constructorFrom(&luaNewFresh<C>)
      .member("initWithDuration", &C::initWithDuration)
      .statics("create", &C::create)
      .build();
}

// new, setAmplitudeRate, initWithDuration, getAmplitude, getAmplitudeRate, setAmplitude, create.
template <class C>
LuaClass amplitudeEffect(const char* name, const LuaClass* base) {
  // The base is a parameter: Waves3D, Liquid and Waves pass Grid3DAction, while JumpTiles3D and
  // WavesTiles3D pass TiledGrid3DAction.
  return LuaClassBuilder<C>(name, base)
      .constructorFrom(&luaNewFresh<C>)
      .member("setAmplitudeRate", &C::setAmplitudeRate)
      .member("initWithDuration", &C::initWithDuration)
      .member("getAmplitude", &C::getAmplitude)
      .member("getAmplitudeRate", &C::getAmplitudeRate)
      .member("setAmplitude", &C::setAmplitude)
      .statics("create", &C::create)
      .build();
}

// The same with a position: getAmplitudeRate, setAmplitude, getAmplitude, then the position.
template <class C>
LuaClass positionedEffect(const char* name) {
  // Only Twirl and Ripple3D use this template, and both share the Grid3DAction base fixed here.
  return LuaClassBuilder<C>(name, &luaClassGrid3DAction())
      .constructorFrom(&luaNewFresh<C>)
      .member("setAmplitudeRate", &C::setAmplitudeRate)
      .member("initWithDuration", &C::initWithDuration)
      .member("getAmplitudeRate", &C::getAmplitudeRate)
      .member("setAmplitude", &C::setAmplitude)
      .member("getAmplitude", &C::getAmplitude)
      .member("setPosition", &C::setPosition)
      .member("getPosition", &C::getPosition)
      .statics("create", &C::create)
      .build();
}

const LuaClass& luaClassFlipX3D() {
  using F = FlipX3D;
  // FlipX3D adds initWithSize to the duration init; FlipY3D below inherits both through this
  // table.
  static const LuaClass table = LuaClassBuilder<F>("FlipX3D", &luaClassGrid3DAction())
                                    .constructorFrom(&luaNewFresh<F>)
                                    .member("initWithSize", &F::initWithSize)
                                    .member("initWithDuration", &F::initWithDuration)
                                    .statics("create", &F::create)
                                    .build();
  return table;
}

const LuaClass& luaClassFlipY3D() {
  // Based on the FlipX3D table, so only new and its own create are added; create is bound to
  // FlipY3D::create so FlipY3D.create yields a FlipY3D.
  static const LuaClass table = LuaClassBuilder<FlipY3D>("FlipY3D", &luaClassFlipX3D())
                                    .constructorFrom(&luaNewFresh<FlipY3D>)
                                    .statics("create", &FlipY3D::create)
                                    .build();
  return table;
}

const LuaClass& luaClassLens3D() {
  using L = Lens3D;
  // Built by hand rather than by positionedEffect, because it carries lens effect and concave
  // setters instead of amplitude ones.
  static const LuaClass table = LuaClassBuilder<L>("Lens3D", &luaClassGrid3DAction())
                                    .constructorFrom(&luaNewFresh<L>)
                                    .member("setConcave", &L::setConcave)
                                    .member("initWithDuration", &L::initWithDuration)
                                    .member("setLensEffect", &L::setLensEffect)
                                    .member("getLensEffect", &L::getLensEffect)
                                    .member("setPosition", &L::setPosition)
                                    .member("getPosition", &L::getPosition)
                                    .statics("create", &L::create)
                                    .build();
  return table;
}

const LuaClass& luaClassPageTurn3D() {
  // Only create is bound; there is no new entry for this class.
  static const LuaClass table = LuaClassBuilder<PageTurn3D>("PageTurn3D", &luaClassGrid3DAction())
                                    .statics("create", &PageTurn3D::create)
                                    .build();
  return table;
}

const LuaClass& luaClassFadeOutTRTiles() {
  using F = FadeOutTRTiles;
  // Its tile methods are the ones FadeOutUpTiles, FadeOutDownTiles and FadeOutBLTiles inherit,
  // since fade gives those classes only new and create.
  static const LuaClass table = LuaClassBuilder<F>("FadeOutTRTiles", &luaClassTiledGrid3DAction())
                                    .constructorFrom(&luaNewFresh<F>)
                                    .member("turnOnTile", &F::turnOnTile)
                                    .member("turnOffTile", &F::turnOffTile)
                                    .member("transformTile", &F::transformTile)
                                    .member("testFunc", &F::testFunc)
                                    .statics("create", &F::create)
                                    .build();
  return table;
}

// new and create only.
template <class C>
LuaClass fade(const char* name, const LuaClass* base) {
  return LuaClassBuilder<C>(name, base).constructorFrom(&luaNewFresh<C>).statics("create", &C::create).build();
}

const LuaClass& luaClassFadeOutUpTiles() {
  // Built by fade but kept in this accessor's static because FadeOutDownTiles uses its address as
  // base; the static gives one table at a fixed address for the rest of the program.
  static const LuaClass table = fade<FadeOutUpTiles>("FadeOutUpTiles", &luaClassFadeOutTRTiles());
  return table;
}

const LuaClass& luaClassTurnOffTiles() {
  using T = TurnOffTiles;
  using B = LuaClassBuilder<T>;
  // create with three arguments (duration, size, unsigned int) meets the first form, with two
  // arguments the second.
  static const LuaClass table =
      B("TurnOffTiles", &luaClassTiledGrid3DAction())
          .constructorFrom(&luaNewFresh<T>)
          .member("turnOnTile", &T::turnOnTile)
          .member("turnOffTile", &T::turnOffTile)
          .member("initWithDuration", &T::initWithDuration)
          .staticOverloads("create", B::of<T*(float, const Size&, unsigned int)>(&T::create),
                           B::of<T*(float, const Size&)>(&T::create))
          .build();
  return table;
}

const LuaClass& luaClassShuffleTiles() {
  using S = ShuffleTiles;
  static const LuaClass table = LuaClassBuilder<S>("ShuffleTiles", &luaClassTiledGrid3DAction())
                                    .constructorFrom(&luaNewFresh<S>)
                                    .member("initWithDuration", &S::initWithDuration)
                                    .member("getDelta", &S::getDelta)
                                    .statics("create", &S::create)
                                    .build();
  return table;
}

// ---- tween and manager ----

const LuaClass& luaClassActionTween() {
  // No constructor is bound; initWithDuration and create are the only members added over
  // ActionInterval.
  static const LuaClass table = LuaClassBuilder<ActionTween>("ActionTween", &luaClassActionInterval())
                                    .member("initWithDuration", &ActionTween::initWithDuration)
                                    .statics("create", &ActionTween::create)
                                    .build();
  return table;
}

const LuaClass& luaClassActionManager() {
  using M = ActionManager;
  // notNull(0) and notNull(1) are chained right after addAction, the entry they follow in the
  // builder chain.
  static const LuaClass table = LuaClassBuilder<M>("ActionManager", &luaClassRef())
                                    .constructorFrom(&luaNewFresh<M>)
                                    .member("getActionByTag", &M::getActionByTag)
                                    .member("removeActionByTag", &M::removeActionByTag)
                                    .member("removeActionsByFlags", &M::removeActionsByFlags)
                                    .member("removeAllActions", &M::removeAllActions)
                                    .member("addAction", &M::addAction)
                                    .notNull(0)
                                    .notNull(1)
                                    .member("resumeTarget", &M::resumeTarget)
                                    .member("update", &M::update)
                                    .member("pauseTarget", &M::pauseTarget)
                                    .member("getNumberOfRunningActionsInTarget", &M::getNumberOfRunningActionsInTarget)
                                    .member("removeAllActionsFromTarget", &M::removeAllActionsFromTarget)
                                    .member("resumeTargets", &M::resumeTargets)
                                    .member("removeAction", &M::removeAction)
                                    .member("removeAllActionsByTag", &M::removeAllActionsByTag)
                                    .member("pauseAllRunningActions", &M::pauseAllRunningActions)
                                    .build();
  return table;
}

}  // namespace

}  // namespace kite

// In the order of the module's registration list.
int lua_register_kite_grids(lua_State* L) {
  using namespace kite;
  // grid3D and tiled point at statics inside their accessors, so they stay valid and are shared by
  // every table built from them below.
  const LuaClass* grid3D = &luaClassGrid3DAction();
  const LuaClass* tiled = &luaClassTiledGrid3DAction();
  // Template-built tables are held in statics: they are built on the first call only, and their
  // addresses stay the same across later calls.
  static const LuaClass waves3D = amplitudeEffect<Waves3D>("Waves3D", grid3D);
  static const LuaClass twirl = positionedEffect<Twirl>("Twirl");
  // FadeOutDownTiles takes FadeOutUpTiles's table as its base, and FadeOutBLTiles takes
  // FadeOutTRTiles's.
  static const LuaClass fadeDown = fade<FadeOutDownTiles>("FadeOutDownTiles", &luaClassFadeOutUpTiles());
  static const LuaClass fadeBL = fade<FadeOutBLTiles>("FadeOutBLTiles", &luaClassFadeOutTRTiles());
  static const LuaClass liquid = amplitudeEffect<Liquid>("Liquid", grid3D);
  static const LuaClass ripple = positionedEffect<Ripple3D>("Ripple3D");
  static const LuaClass shakyTiles = effect<ShakyTiles3D>("ShakyTiles3D", tiled);
  static const LuaClass splitRows = effect<SplitRows>("SplitRows", tiled);
  static const LuaClass waves = amplitudeEffect<Waves>("Waves", grid3D);
  static const LuaClass jump = amplitudeEffect<JumpTiles3D>("JumpTiles3D", tiled);
  static const LuaClass splitCols = effect<SplitCols>("SplitCols", tiled);
  static const LuaClass shaky = effect<Shaky3D>("Shaky3D", grid3D);
  static const LuaClass wavesTiles = amplitudeEffect<WavesTiles3D>("WavesTiles3D", tiled);
  static const LuaClass shattered = effect<ShatteredTiles3D>("ShatteredTiles3D", tiled);
  // Each of the 33 classes appears once, and every base built in this file comes before its
  // subclasses; e.g. GridBase, GridAction and TiledGrid3DAction lead the list.
  const LuaClass* list[] = {
      &luaClassGridBase(), &luaClassGridAction(), tiled, &luaClassFadeOutTRTiles(), &luaClassFadeOutUpTiles(),
      &fadeDown, &luaClassStopGrid(), grid3D, &luaClassFlipX3D(), &luaClassFlipY3D(), &waves3D,
      &luaClassActionTween(), &luaClassTiledGrid3D(), &luaClassNodeGrid(), &twirl, &fadeBL, &luaClassTurnOffTiles(),
      &liquid, &ripple, &luaClassLens3D(), &shakyTiles, &luaClassPageTurn3D(), &luaClassGrid3D(), &splitRows,
      &luaClassShuffleTiles(), &luaClassReuseGrid(), &luaClassActionManager(), &waves, &jump, &splitCols, &shaky,
      &wavesTiles, &shattered,
  };
  // Each registration's return value is dropped, and 1 is returned once all of them have run.
  for (const LuaClass* c : list) luaRegisterClass(L, *c);
  return 1;
}
