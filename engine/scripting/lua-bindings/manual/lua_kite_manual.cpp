/*
 * Runs the hand-written Lua additions in a fixed order: the engine hooks first, then each
 * class-table group, and last the draw and label registrations.
 */
#include "scripting/lua-bindings/manual/lua_kite_manual.h"

#include "scripting/lua-bindings/manual/LuaHookSupport.h"
#include "scripting/lua-bindings/manual/lua_kite_manual_draw.h"
#include "scripting/lua-bindings/manual/lua_kite_manual_label.h"

int register_all_kite_manual(lua_State* L) {
  // A null state returns here, before luaInstallEngineHooks, so nothing at all is installed.
  if (!L) return 0;
  using namespace kite;
  luaInstallEngineHooks();
  luaAddNodeHooks(L);
  luaAddScene3DHooks(L);
  luaAddLayerHooks(L);
  luaAddMenuHooks(L);
  luaAddSchedulerHooks(L);
  luaAddActionHooks(L);
  luaAddFileHooks(L);
  luaAddBatchNodeHooks(L);
  luaAddListenerHooks(L);
  luaAddActionReverseHooks(L);
  luaAddStreakHooks(L);
  luaAddRenderHooks(L);
  luaAddPlatformHooks(L);
  luaAddPolygonHooks(L);
  luaAddTileMapHooks(L);
  luaAddTransitionHooks(L);
  luaAddParticleHooks(L);
  register_all_kite_manual_draw(L);
  register_all_kite_manual_label(L);
  return 0;
}
