// Class tables of kt.RenderTexture, kt.ProgressTimer and kt.MotionStreak
// (base kt.Node), and of the two Lua-owned polygon classes kt.AutoPolygon and
// kt.PolygonInfo (no base; their collectors and fields come with LuaPolygonHooks).
#pragma once

struct lua_State;

int lua_register_kite_AutoPolygon(lua_State* L);
int lua_register_kite_RenderTexture(lua_State* L);
int lua_register_kite_PolygonInfo(lua_State* L);
int lua_register_kite_ProgressTimer(lua_State* L);
int lua_register_kite_MotionStreak(lua_State* L);
