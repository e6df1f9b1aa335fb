/*
 * Builds and registers the Lua class tables for the Spine skeleton nodes in the table sp.
 * skeletonRendererTable and skeletonAnimationTable describe the members through LuaClassBuilder.
 * Each table is built once, on its first request through luaClassSkeletonRenderer or
 * luaClassSkeletonAnimation, and cached in a function-local static. The animation table names the
 * renderer's table as its base, and the renderer's table names the node class.
 * register_all_kite_spine registers both between luaBeginModule and luaEndModule, and
 * register_spine_module runs that step before the hand-written additions.
 */
#include "scripting/lua-bindings/manual/spine/lua_kite_spine.h"

#include <string>
#include <type_traits>

#include "editor-support/spine/SkeletonAnimation.h"
#include "scripting/lua-bindings/classes/lua_kite_Node.h"
#include "scripting/lua-bindings/manual/LuaBindingToolkit.h"

// Native Spine records scripts cannot hold: reading one always fails and
// returning one pushes nothing.
namespace kite {
// Each specialization marks one Spine record type as unconvertible for the binding toolkit, so
// members whose signatures mention it can still be listed.
template <>
struct LuaNoConversion<spAtlas*> : std::true_type {};
template <>
struct LuaNoConversion<spSkeletonData*> : std::true_type {};
template <>
struct LuaNoConversion<spTrackEntry*> : std::true_type {};
template <>
struct LuaNoConversion<spSkeleton*> : std::true_type {};
}  // namespace kite

namespace kite {

namespace {

using spine::SkeletonAnimation;
using spine::SkeletonRenderer;

// The renderer's set-up step, reachable by name.
struct RendererAccess : SkeletonRenderer {
  using SkeletonRenderer::initialize;
};

// Entries that take native records: counted, never called.
void initWithData(spSkeletonData*, bool) {}
void setTrackStartListener(spTrackEntry*, const spine::StartListener&) {}
void setTrackEndListener(spTrackEntry*, const spine::EndListener&) {}
void setTrackCompleteListener(spTrackEntry*, const spine::CompleteListener&) {}
void setTrackEventListener(spTrackEntry*, const spine::EventListener&) {}

// The Spine unit: sp.SkeletonRenderer, lua_kite_spine_SkeletonRenderer_<method>.
constexpr LuaUnit KT_LUA_UNIT_SPINE = {"sp", "sp.", "lua_kite_spine_"};

// Builds the renderer table from the node class base, then reshapes its constructor entry so it
// takes either no arguments or the two file names with an optional scale.
LuaClass skeletonRendererTable() {
  using R = SkeletonRenderer;
  using B = LuaClassBuilder<R>;
  // The code after build() treats entries.front() as the constructor entry, so constructor<>()
  // must stay the first call in this chain.
  LuaClass c = B(KT_LUA_UNIT_SPINE, "SkeletonRenderer", &luaClassNode())
                   .constructor<>()
                   .member("setTimeScale", &R::setTimeScale)
                   .member("getDebugSlotsEnabled", &R::getDebugSlotsEnabled)
                   .member("setBonesToSetupPose", &R::setBonesToSetupPose)
                   .member("initWithData", luaDefaults(&initWithData, false))
                   .member("setDebugSlotsEnabled", &R::setDebugSlotsEnabled)
                   .member("setSlotsToSetupPose", &R::setSlotsToSetupPose)
                   .member("setToSetupPose", &R::setToSetupPose)
                   .member("getBlendFunc", &R::getBlendFunc)
                   .member("initialize", &RendererAccess::initialize)
                   .member("setDebugBonesEnabled", &R::setDebugBonesEnabled)
                   .member("getDebugBonesEnabled", &R::getDebugBonesEnabled)
                   .member("getTimeScale", &R::getTimeScale)
                   .memberOverloads("initWithFile", luaDefaults(&R::initWithFile, 1.0f))
                   .member("setBlendFunc", &R::setBlendFunc)
                   .memberOverloads("setSkin", B::of<bool(const char*)>(&R::setSkin),
                                    B::of<bool(const std::string&)>(&R::setSkin))
                   .member("getSkeleton", &R::getSkeleton)
                   .staticOverloads("createWithFile", luaDefaults(&R::createWithFile, 1.0f))
                   .build();
  // new() | new(json, atlas[, scale]): the files are loaded, no init follows.
  LuaEntry& ctor = *c.entries.front();
  // Adds the (json, atlas, scale) form with scale defaulting to 1.0f, so both new(json, atlas) and
  // new(json, atlas, 2.0) reach it.
  ctor.forms.emplace_back(
      luabind::makeForm<R>(luaDefaults(LuaCtor<const std::string&, const std::string&, float>{}, 1.0f)));
  // Flags the entry as having several forms; the new() form and the file form now share it.
  ctor.overloaded = true;
  // The expected count is taken from the form just added, not from the zero-argument form.
  ctor.expected = ctor.forms.back()->minArgs;
  return c;
}

// Builds the animation table on top of the renderer's table; calling luaClassSkeletonRenderer here
// means the renderer table is always built first. clearTrack defaults its track to 0 when it is
// called without one.
LuaClass skeletonAnimationTable() {
  using A = SkeletonAnimation;
  return LuaClassBuilder<A>(KT_LUA_UNIT_SPINE, "SkeletonAnimation", &luaClassSkeletonRenderer())
      .member("setStartListener", &A::setStartListener)
      .member("setTrackEventListener", &setTrackEventListener)
      .member("setTrackCompleteListener", &setTrackCompleteListener)
      .member("setTrackStartListener", &setTrackStartListener)
      .member("setCompleteListener", &A::setCompleteListener)
      .member("setTrackEndListener", &setTrackEndListener)
      .member("setEventListener", &A::setEventListener)
      .member("setMix", &A::setMix)
      .member("setEndListener", &A::setEndListener)
      .member("initialize", &A::initialize)
      .member("clearTracks", &A::clearTracks)
      .member("clearTrack", luaDefaults(&A::clearTrack, 0))
      .build();
}

}  // namespace

const LuaClass& luaClassSkeletonRenderer() {
  // The static is initialised on the first call only, and C++11 makes that initialisation
  // thread-safe; later calls return the same table.
  static const LuaClass table = skeletonRendererTable();
  return table;
}

const LuaClass& luaClassSkeletonAnimation() {
  static const LuaClass table = skeletonAnimationTable();
  return table;
}

}  // namespace kite

// Returns whatever luaRegisterClass reports for the renderer table.
int lua_register_kite_spine_SkeletonRenderer(lua_State* L) {
  return kite::luaRegisterClass(L, kite::luaClassSkeletonRenderer());
}

int lua_register_kite_spine_SkeletonAnimation(lua_State* L) {
  return kite::luaRegisterClass(L, kite::luaClassSkeletonAnimation());
}

int register_all_kite_spine(lua_State* L) {
  // The module table is opened before the classes are registered and closed after them. The
  // renderer is registered ahead of the animation class, which names it as its base.
  kite::luaBeginModule(L, kite::KT_LUA_UNIT_SPINE);
  lua_register_kite_spine_SkeletonRenderer(L);
  lua_register_kite_spine_SkeletonAnimation(L);
  kite::luaEndModule(L, kite::KT_LUA_UNIT_SPINE);
  return 1;
}

int register_spine_module(lua_State* L) {
  // The generated tables must come first, because register_all_kite_spine_manual adds its entries
  // only when the metatable sp.SkeletonAnimation already exists.
  static const lua_CFunction steps[] = {register_all_kite_spine, register_all_kite_spine_manual};
  return kite::luaRunModuleSteps(L, steps);
}
