// Lua table kts (the studio classes) and the loader class kt.StudioLoader:
// their units, the ordered class lists and the start-up entry.
#pragma once

#include "scripting/lua-bindings/manual/LuaBindingToolkit.h"

namespace kite {

// kts.Armature, "kts.Armature:play", lua_kite_studio_Armature_play.
inline constexpr LuaUnit KT_LUA_UNIT_STUDIO = {"kts", "kts.", "lua_kite_studio_", true};
// kt.StudioLoader, "kt.StudioLoader:getInstance", lua_kite_studioloader_StudioLoader_getInstance.
inline constexpr LuaUnit KT_LUA_UNIT_STUDIOLOADER = {"kt", "kt.", "lua_kite_studioloader_", true};

// The 58 places of kts and the one of the loader, in registration order.
LuaClassList luaStudioClasses();
LuaClassList luaStudioLoaderClasses();

}  // namespace kite

// The kts classes (made in the table kts); returns 1.
int register_all_kite_studio(lua_State* L);
// kt.StudioLoader (in kt); returns 1.
int register_all_kite_studioloader(lua_State* L);
// The hand-written timeline entries: kts.ActionTimelineCache:getInstance and
// kts.ActionTimeline:setFrameEventCallFunc (a class not registered is
// skipped); returns 0.
int register_kite_studio_timeline_manual(lua_State* L);
// The start-up entry: with the global table in place, the kts classes, the
// loader, then their hand-written additions (those present); returns 1.
int register_kitestudio_module(lua_State* L);
