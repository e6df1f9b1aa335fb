/*
 * Registers the generated kite bindings with a Lua state as one module: it opens the module,
 * registers each class table in a fixed order, and then closes the module.
 */
#include "scripting/lua-bindings/generated/lua_kite_auto.h"

#include "scripting/lua-bindings/generated/lua_kite_Node.h"
#include "scripting/lua-bindings/generated/lua_kite_Ref.h"
#include "scripting/lua-bindings/generated/lua_kite_Scene.h"
#include "scripting/lua-bindings/generated/lua_kite_Director.h"
#include "scripting/lua-bindings/generated/lua_kite_FileUtils.h"
#include "scripting/lua-bindings/generated/lua_kite_actions.h"
#include "scripting/lua-bindings/generated/lua_kite_events.h"
#include "scripting/lua-bindings/manual/LuaBindingToolkit.h"

int register_all_kite(lua_State* L) {
  // Each registration below runs between this begin call and the matching end call, so the module
  // stays open for all of them.
  kite::luaBeginModuleKt(L);
  lua_register_kite_Ref(L);
  lua_register_kite_Node(L);
  lua_register_kite_Scene(L);
  lua_register_kite_actions(L);
  lua_register_kite_events(L);
  lua_register_kite_Director(L);
  lua_register_kite_FileUtils(L);
  kite::luaEndModuleKt(L);
  // It returns 1 whatever the registrations did.
  return 1;
}
