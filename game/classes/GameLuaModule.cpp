/*
 * Lists the game's Lua registration functions in one ordered table and runs them against a Lua
 * state. The engine modules come first, then the game's class tables, then the hand-written
 * service additions and last the channel module. gameLuaModules hands out the same table so
 * callers can walk the names alongside the functions.
 */
#include "classes/GameLuaModule.h"

#include "channel/lua_GameProxy.h"
#include "classes/lua_braskclasses.h"
#include "classes/net/lua_game_net.h"
#include "classes/services/lua/lua_braskclasses_services.h"
#include "scripting/lua-bindings/manual/builder/lua_kite_builder.h"
#include "scripting/lua-bindings/manual/extension/lua_kite_extension_manual.h"
#include "scripting/lua-bindings/manual/lua_kite_audioengine_manual.h"
#include "scripting/lua-bindings/manual/network/lua_web_socket.h"
#include "scripting/lua-bindings/manual/spine/lua_kite_spine.h"
#include "scripting/lua-bindings/manual/studio/lua_kite_studio.h"
#include "scripting/lua-bindings/manual/ui/lua_kite_ui_manual.h"

// Each module adds its line here, in this order:
//   engine: register_kitesound_module, register_network_module,
//     register_kitebuilder_module, register_kitestudio_module, register_ui_moudle,
//     register_extension_module, register_spine_module, register_kite3d_module,
//     register_audioengine_module;
//   game: register_all_braskclasses, tolua_SocketMsgService_open,
//     tolua_UtilityTools_open, tolua_HttpMsgService_open, tolua_HttpDownloadPFile_open,
//     tolua_FileDataFromDLServerPFile_open;
//   channel: register_all_GameProxy.
namespace {

// Each entry pairs a name with its open function. The final {nullptr, nullptr} entry is the
// sentinel every walker stops on, so a new module must go above it or it never runs.
const GameLuaModule s_gameLuaModules[] = {
    {"register_kitesound_module", register_kitesound_module},
    {"register_network_module", register_network_module},
    {"register_kitebuilder_module", register_kitebuilder_module},
    {"register_kitestudio_module", register_kitestudio_module},
    {"register_ui_moudle", register_ui_moudle},
    {"register_extension_module", register_extension_module},
    {"register_spine_module", register_spine_module},
    {"register_audioengine_module", register_audioengine_module},
    {"register_all_braskclasses", register_all_braskclasses},
    {"tolua_SocketMsgService_open", tolua_SocketMsgService_open},
    {"tolua_UtilityTools_open", tolua_UtilityTools_open},
    {"tolua_HttpMsgService_open", tolua_HttpMsgService_open},
    {"tolua_HttpDownloadPFile_open", tolua_HttpDownloadPFile_open},
    {"tolua_FileDataFromDLServerPFile_open", tolua_FileDataFromDLServerPFile_open},
    {"register_all_GameProxy", register_all_GameProxy},
    {nullptr, nullptr},
};

}  // namespace

const GameLuaModule* gameLuaModules() { return s_gameLuaModules; }

int lua_module_register(lua_State* L) {
  // Stops at the first entry whose open is null. Every open function gets the same state in table
  // order, and the values they return are ignored.
  for (const GameLuaModule* m = s_gameLuaModules; m->open; ++m) m->open(L);
  return 1;
}
