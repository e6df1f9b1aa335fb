// Hand-written timeline entries: the shared cache and the frame-event
// function of a timeline action.
#include <memory>

#include "editor-support/studio/timeline/ActionTimeline.h"
#include "editor-support/studio/timeline/ActionTimelineCache.h"
#include "scripting/lua-bindings/manual/LuaHookSupport.h"
#include "scripting/lua-bindings/manual/studio/lua_kite_studio.h"

namespace kite {

namespace {

namespace kst = kitestudio::timeline;

// A plain user object of the one shared cache (not reference counted: its
// values are emptied when destroyInstance deletes it).
// lua-form kts.ActionTimelineCache:getInstance () → kts.ActionTimelineCache
int timelineCacheGetInstance(lua_State* L) {
  const int argc = lua_gettop(L) - 1;
  if (argc != 0)
    return luaWrongCount(L, KT_LUA_COUNT_NL_SP,
                      "kts.ActionTimelineCache:getInstance", argc, 0);
  if (!object_to_luaval(L, "kts.ActionTimelineCache", kst::ActionTimelineCache::getInstance())) lua_pushnil(L);
  return 1;
}

// The action owns the function: it is released when the callback is replaced
// or cleared, or the action goes. Each event frame reaches it under its own
// type; the call keeps the caller's stack (events fire inside bindings too).
// lua-form kts.ActionTimeline:setFrameEventCallFunc (function (frame)): each event frame, as a kts.Frame (or its own class)
int actionTimelineSetFrameEventCallFunc(lua_State* L) {
  auto* action =
      luaHookSelf<kst::ActionTimeline>(L, "kts.ActionTimeline", "lua_kite_ActionTimeline_setFrameEventCallFunc");
  const int argc = luaMethodArgCount(L);
  if (argc != 1)
    return luaWrongCount(L, KT_LUA_COUNT_NL, "'setFrameEventCallFunc' function of ActionTimeline", argc, 1);
  auto held = std::make_shared<LuaHeldHandler>(L, toluafix_ref_function(L, 2, 0));
  action->setFrameEventCallFunc([held](kst::Frame* frame) {
    held->call([frame](lua_State* S) {
      if (!object_to_luaval(S, "kts.Frame", frame)) lua_pushnil(S);
      return 1;
    });
  });
  return 0;
}

}  // namespace

}  // namespace kite

int register_kite_studio_timeline_manual(lua_State* L) {
  if (!L) return 0;
  kite::luaAddEntries(L, "kts.ActionTimelineCache",
                      {{"getInstance", kite::luaGuarded<kite::timelineCacheGetInstance>}});
  kite::luaAddEntries(L, "kts.ActionTimeline",
                      {{"setFrameEventCallFunc", kite::luaGuarded<kite::actionTimelineSetFrameEventCallFunc>}});
  return 0;
}
