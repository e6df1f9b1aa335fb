// The hand-written entries of kt.StudioLoader: createTimeline, and createNode
// with a Lua function called for every node a layout builds.
#pragma once

struct lua_State;

// Adds both entries to kt.StudioLoader (skipped when it is not registered); returns 0.
int register_all_kite_studioloader_manual(lua_State* L);
