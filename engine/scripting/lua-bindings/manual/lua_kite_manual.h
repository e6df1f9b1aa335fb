// The hand-written additions to the kt class tables, made after
// register_all_kite: each group adds its entries to the class tables that
// exist (a missing table is skipped).
#pragma once

struct lua_State;

// Runs every group below in order; returns 0. A null state does nothing.
int register_all_kite_manual(lua_State* L);

namespace kite {
void luaAddNodeHooks(lua_State* L);      // kt.Node, kt.Scene
void luaAddScene3DHooks(lua_State* L);   // kt.Scene's 3D accessors, kt.Physics3DWorld, kt.NavMesh
void luaAddLayerHooks(lua_State* L);     // kt.Layer
void luaAddMenuHooks(lua_State* L);      // kt.MenuItem and its subclasses, kt.Menu
void luaAddSchedulerHooks(lua_State* L); // kt.Scheduler
void luaAddActionHooks(lua_State* L);    // kt.Sequence, kt.CallFunc, kt.Spawn, splines, Bezier actions
void luaAddFileHooks(lua_State* L);      // kt.FileUtils, kt.UserDefault
void luaAddBatchNodeHooks(lua_State* L); // kt.SpriteBatchNode
void luaAddListenerHooks(lua_State* L);  // the event listeners, kt.EventDispatcher
void luaAddActionReverseHooks(lua_State* L);  // kt.ActionCamera
void luaAddRenderHooks(lua_State* L);    // shaders, textures, program states, materials, camera
void luaAddPlatformHooks(lua_State* L);  // kt.Console, kt.Application, kt.GLView, kt.Properties
void luaAddStreakHooks(lua_State* L);    // kt.MotionStreak
void luaAddPolygonHooks(lua_State* L);   // kt.AutoPolygon, kt.PolygonInfo
void luaAddTileMapHooks(lua_State* L);   // kt.TMXLayer, kt.TMXTiledMap
void luaAddTransitionHooks(lua_State* L);  // kt.TransitionEaseScene
void luaAddParticleHooks(lua_State* L);  // kt.ParticleSystem, kt.ParticleBatchNode
}  // namespace kite
