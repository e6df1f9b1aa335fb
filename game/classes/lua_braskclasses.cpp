/*
 * Opens tolua and enters every game class table into the global module in one fixed sequence.
 */
#include "classes/lua_braskclasses.h"

#include "classes/actors/lua_braskclasses_actors.h"
#include "classes/net/lua_game_net.h"
#include "classes/services/lua/lua_braskclasses_services.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

int register_all_braskclasses(lua_State* L) {
  tolua_open(L);
  // A null module name selects the global table, so each class becomes a global under its own
  // name. beginmodule and endmodule must stay paired around the registrations.
  tolua_module(L, nullptr, 0);
  tolua_beginmodule(L, nullptr);
  lua_register_braskclasses_SocketMsgService(L);
  lua_register_braskclasses_SpineEffect(L);
  lua_register_braskclasses_HttpMsgService(L);
  lua_register_braskclasses_MultiSprite(L);
  lua_register_braskclasses_SpineActor(L);
  lua_register_braskclasses_BaseMessage(L);
  lua_register_braskclasses_PlatformBridge(L);
  lua_register_braskclasses_SpineAnimation(L);
  lua_register_braskclasses_UtilityTools(L);
  lua_register_braskclasses_LoadResources(L);
  tolua_endmodule(L);
  return 1;
}
