/*
 * Builds the Lua class tables for the action timeline side of the studio module.
 * ActionTimelineNode and BoneNode derive from Node's table, ActionTimeline from the named
 * "kt.Action", Timeline and ActionTimelineData from Ref's table, and SkeletonNode from BoneNode's;
 * the cache has no base. It also adds an argument conversion for AnimationInfo and a result type,
 * so that getAnimationInfo returns either a table or nil. Two calls are routed through checking
 * wrappers: getAnimationInfo checks that the clip exists, and insertFrame checks the position.
 * Only BoneNode's accessor is exported, since SkeletonNode and other units use its table as a
 * base.
 */
#include "scripting/lua-bindings/classes/lua_kite_studio_timeline.h"

#include "editor-support/studio/timeline/ActionTimeline.h"
#include "editor-support/studio/timeline/ActionTimelineCache.h"
#include "editor-support/studio/timeline/BoneNode.h"
#include "editor-support/studio/timeline/SkeletonNode.h"
#include "editor-support/studio/timeline/Timeline.h"
#include "foundation/Log.h"
#include "scripting/lua-bindings/classes/lua_kite_Node.h"
#include "scripting/lua-bindings/classes/lua_kite_Ref.h"
#include "scripting/lua-bindings/manual/LuaFreshObject.h"
#include "scripting/lua-bindings/manual/studio/lua_kite_studio.h"

namespace kite {

namespace kst = kitestudio::timeline;

// This specialization lets bound members take an AnimationInfo parameter from a Lua argument,
// converted by luaval_to_animationInfo through LuaArgRecord.
template <>
struct LuaArg<kst::AnimationInfo> : LuaArgRecord<kst::AnimationInfo, luaval_to_animationInfo> {};

// A clip looked up by name: its table, or nil when none is filed under it.
struct LuaTimelineClip {
  // filed defaults to false, so the empty return in timelineClip produces the nil case without
  // setting any field.
  bool filed = false;
  kst::AnimationInfo info;
};
template <>
struct LuaResult<LuaTimelineClip> {
  static constexpr bool pushes = true;
  // When the clip was found, push converts it with animationInfo_to_luaval; otherwise it pushes
  // nil, so a script can test the result directly.
  static void push(lua_State* L, const LuaTimelineClip& clip) {
    if (clip.filed) animationInfo_to_luaval(L, clip.info);
    else lua_pushnil(L);
  }
};

namespace {

// Runs through luaWithSelf, so action is the Lua self object. For example,
// getAnimationInfo("walk") on a timeline with no clip named "walk" logs one line and returns nil.
// When the clip exists, its info is stored with filed set to true.
LuaTimelineClip timelineClip(kst::ActionTimeline* action, const std::string& name) {
  // The existence check comes first, so a missing name produces nil and a log line, and
  // getAnimationInfo is never called for it.
  if (!action->IsAnimationInfoExists(name)) {
    log("kts.ActionTimeline:getAnimationInfo: no clip named \"%s\"", name.c_str());
    return {};
  }
  return {true, action->getAnimationInfo(name)};
}

// A position outside 0 ... the frame count is refused.
void timelineInsertFrame(kst::Timeline* timeline, kst::Frame* frame, int index) {
  // The size is cast to int so it compares correctly with a signed index, which lets a negative
  // index fail the check below.
  const int count = static_cast<int>(timeline->getFrames().size());
  // The upper bound is inclusive, so index == count inserts after the last frame. With 3 frames,
  // positions 0 to 3 are accepted, while -1 or 4 are logged and the frame is not inserted.
  if (index < 0 || index > count) {
    log("kts.Timeline:insertFrame: index %d outside 0 ... %d refused", index, count);
    return;
  }
  timeline->insertFrame(frame, index);
}

const LuaClass& actionTimelineNodeTable() {
  using N = kst::ActionTimelineNode;
  using B = LuaClassBuilder<N>;
  // The explicit signature bool(Node*, ActionTimeline*) selects that one init overload for the Lua
  // entry.
  static const LuaClass table = B(KT_LUA_UNIT_STUDIO, "ActionTimelineNode", &luaClassNode())
                                    .constructor<>()
                                    .member("getRoot", &N::getRoot)
                                    .member("getActionTimeline", &N::getActionTimeline)
                                    .member("setActionTimeline", &N::setActionTimeline)
                                    .member("init", B::of<bool(Node*, kst::ActionTimeline*)>(&N::init))
                                    .member("setRoot", &N::setRoot)
                                    .statics("create", &N::create)
                                    .build();
  return table;
}

const LuaClass& actionTimelineTable() {
  using A = kst::ActionTimeline;
  using B = LuaClassBuilder<A>;
  // Each notNull(0) is chained directly after the member it applies to, so moving a member line
  // means moving its notNull with it. gotoFrameAndPlay puts four forms under one name: (int),
  // (int, bool), (int, int, bool) and (int, int, int, bool).
  static const LuaClass table =
      B(KT_LUA_UNIT_STUDIO, "ActionTimeline", LuaNamedBase{"kt.Action"})
          .constructor<>()
          .member("addTimeline", &A::addTimeline)
          .notNull(0)
          .member("getCurrentFrame", &A::getCurrentFrame)
          .member("getStartFrame", &A::getStartFrame)
          .member("pause", &A::pause)
          .member("init", &A::init)
          .member("removeTimeline", &A::removeTimeline)
          .notNull(0)
          .member("clearFrameEventCallFunc", &A::clearFrameEventCallFunc)
          .member("setLastFrameCallFunc", &A::setLastFrameCallFunc)
          .member("getTimelines", &A::getTimelines)
          .member("play", &A::play)
          .member("getAnimationInfo", luaWithSelf(&timelineClip))
          .member("resume", &A::resume)
          .member("removeAnimationInfo", &A::removeAnimationInfo)
          .member("getTimeSpeed", &A::getTimeSpeed)
          .member("addAnimationInfo", &A::addAnimationInfo)
          .member("getDuration", &A::getDuration)
          .member("gotoFrameAndPause", &A::gotoFrameAndPause)
          .member("isPlaying", &A::isPlaying)
          .memberOverloads("gotoFrameAndPlay", B::of<void(int)>(&A::gotoFrameAndPlay),
                           B::of<void(int, bool)>(&A::gotoFrameAndPlay),
                           B::of<void(int, int, bool)>(&A::gotoFrameAndPlay),
                           B::of<void(int, int, int, bool)>(&A::gotoFrameAndPlay))
          .member("IsAnimationInfoExists", &A::IsAnimationInfoExists)
          .member("getEndFrame", &A::getEndFrame)
          .member("setTimeSpeed", &A::setTimeSpeed)
          .member("clearLastFrameCallFunc", &A::clearLastFrameCallFunc)
          .member("setDuration", &A::setDuration)
          .member("setCurrentFrame", &A::setCurrentFrame)
          .statics("create", &A::create)
          .build();
  return table;
}

const LuaClass& actionTimelineDataTable() {
  using D = kst::ActionTimelineData;
  static const LuaClass table = LuaClassBuilder<D>(KT_LUA_UNIT_STUDIO, "ActionTimelineData", &luaClassRef())
                                    .constructor<>()
                                    .member("setActionTag", &D::setActionTag)
                                    .member("init", &D::init)
                                    .member("getActionTag", &D::getActionTag)
                                    .statics("create", &D::create)
                                    .build();
  return table;
}

const LuaClass& timelineTable() {
  using T = kst::Timeline;
  // This table uses constructorFrom with luaNewFresh<T> rather than the plain constructor<>() of
  // the tables above; SkeletonNode and BoneNode do the same. insertFrame goes through
  // timelineInsertFrame, so out-of-range positions are refused.
  static const LuaClass table = LuaClassBuilder<T>(KT_LUA_UNIT_STUDIO, "Timeline", &luaClassRef())
                                    .constructorFrom(&luaNewFresh<T>)
                                    .member("clone", &T::clone)
                                    .member("gotoFrame", &T::gotoFrame)
                                    .member("setNode", &T::setNode)
                                    .member("getActionTimeline", &T::getActionTimeline)
                                    .member("insertFrame", luaWithSelf(&timelineInsertFrame))
                                    .notNull(0)
                                    .member("setActionTag", &T::setActionTag)
                                    .member("addFrame", &T::addFrame)
                                    .notNull(0)
                                    .member("getFrames", &T::getFrames)
                                    .member("getActionTag", &T::getActionTag)
                                    .member("getNode", &T::getNode)
                                    .member("removeFrame", &T::removeFrame)
                                    .notNull(0)
                                    .member("setActionTimeline", &T::setActionTimeline)
                                    .member("stepToFrame", &T::stepToFrame)
                                    .statics("create", &T::create)
                                    .build();
  return table;
}

// Not reference counted: getInstance (hand-written) hands out the shared one,
// and destroyInstance empties every value holding it.
const LuaClass& actionTimelineCacheTable() {
  using C = kst::ActionTimelineCache;
  // createAction is entered as a static. The loading, purge and removal calls are members, called
  // on a cache instance.
  static const LuaClass table =
      LuaClassBuilder<C>(KT_LUA_UNIT_STUDIO, "ActionTimelineCache")
          .member("createActionFromJson", &C::createActionFromJson)
          .member("createActionWithFlatBuffersFile", &C::createActionWithFlatBuffersFile)
          .member("loadAnimationActionWithFlatBuffersFile", &C::loadAnimationActionWithFlatBuffersFile)
          .member("purge", &C::purge)
          .member("init", &C::init)
          .member("loadAnimationActionWithFile", &C::loadAnimationActionWithFile)
          .member("loadAnimationActionWithContent", &C::loadAnimationActionWithContent)
          .member("removeAction", &C::removeAction)
          .member("createActionWithFlatBuffersForSimulator", &C::createActionWithFlatBuffersForSimulator)
          .statics("destroyInstance", &C::destroyInstance)
          .statics("createAction", &C::createAction)
          .build();
  return table;
}

const LuaClass& skeletonNodeTable() {
  using S = kst::SkeletonNode;
  using B = LuaClassBuilder<S>;
  using SkinMap = std::map<std::string, std::string>;
  // SkeletonNode inherits every BoneNode entry through its base. changeSkins takes either a single
  // string or a map from string to string.
  static const LuaClass table = B(KT_LUA_UNIT_STUDIO, "SkeletonNode", &luaClassStudioBoneNode())
                                    .constructorFrom(&luaNewFresh<S>)
                                    .member("getBoneNode", &S::getBoneNode)
                                    .memberOverloads("changeSkins", B::of<void(const std::string&)>(&S::changeSkins),
                                                     B::of<void(const SkinMap&)>(&S::changeSkins))
                                    .member("addSkinGroup", &S::addSkinGroup)
                                    .member("getAllSubBonesMap", &S::getAllSubBonesMap)
                                    .statics("create", &S::create)
                                    .build();
  return table;
}

}  // namespace

// getChildBones and getSkins pick their const overloads, each returning a const reference to a
// Vector. addSkin takes (Node*, bool, bool) or (Node*, bool), and create takes an int or nothing.
const LuaClass& luaClassStudioBoneNode() {
  using N = kst::BoneNode;
  using B = LuaClassBuilder<N>;
  using Bones = Vector<N*>;
  using Skins = Vector<Node*>;
  static const LuaClass table =
      B(KT_LUA_UNIT_STUDIO, "BoneNode", &luaClassNode())
          .constructorFrom(&luaNewFresh<N>)
          .member("getDebugDrawWidth", &N::getDebugDrawWidth)
          .member("getChildBones", B::of<const Bones&() const>(&N::getChildBones))
          .member("getBlendFunc", &N::getBlendFunc)
          .member("getAllSubBones", &N::getAllSubBones)
          .member("setBlendFunc", &N::setBlendFunc)
          .member("setDebugDrawEnabled", &N::setDebugDrawEnabled)
          .member("getVisibleSkinsRect", &N::getVisibleSkinsRect)
          .member("getAllSubSkins", &N::getAllSubSkins)
          .memberOverloads("displaySkin", B::of<void(const std::string&, bool)>(&N::displaySkin),
                           B::of<void(Node*, bool)>(&N::displaySkin))
          .member("isDebugDrawEnabled", &N::isDebugDrawEnabled)
          .memberOverloads("addSkin", B::of<void(Node*, bool, bool)>(&N::addSkin), B::of<void(Node*, bool)>(&N::addSkin))
          .member("getRootSkeletonNode", &N::getRootSkeletonNode)
          .member("setDebugDrawLength", &N::setDebugDrawLength)
          .member("getSkins", B::of<const Skins&() const>(&N::getSkins))
          .member("getVisibleSkins", &N::getVisibleSkins)
          .member("setDebugDrawWidth", &N::setDebugDrawWidth)
          .member("getDebugDrawLength", &N::getDebugDrawLength)
          .member("setDebugDrawColor", &N::setDebugDrawColor)
          .member("getDebugDrawColor", &N::getDebugDrawColor)
          .staticOverloads("create", B::of<N*(int)>(&N::create), B::of<N*()>(&N::create))
          .build();
  return table;
}

}  // namespace kite

// Each registration function passes its prebuilt table to luaRegisterClass and returns the result.
int lua_register_kite_studio_ActionTimelineNode(lua_State* L) {
  return kite::luaRegisterClass(L, kite::actionTimelineNodeTable());
}
int lua_register_kite_studio_ActionTimeline(lua_State* L) {
  return kite::luaRegisterClass(L, kite::actionTimelineTable());
}
int lua_register_kite_studio_ActionTimelineData(lua_State* L) {
  return kite::luaRegisterClass(L, kite::actionTimelineDataTable());
}
int lua_register_kite_studio_Timeline(lua_State* L) { return kite::luaRegisterClass(L, kite::timelineTable()); }
int lua_register_kite_studio_ActionTimelineCache(lua_State* L) {
  return kite::luaRegisterClass(L, kite::actionTimelineCacheTable());
}
int lua_register_kite_studio_BoneNode(lua_State* L) { return kite::luaRegisterClass(L, kite::luaClassStudioBoneNode()); }
int lua_register_kite_studio_SkeletonNode(lua_State* L) {
  return kite::luaRegisterClass(L, kite::skeletonNodeTable());
}
