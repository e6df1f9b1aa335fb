// Lua side of the game services: the class tables of HttpMsgService,
// MultiSprite, PlatformBridge and UtilityTools (global tables named after the classes)
// and the hand-written additions of the upload, download, fetch and utility
// services.
#pragma once

struct lua_State;

// One class table each; the global table must be the current module.
int lua_register_braskclasses_HttpMsgService(lua_State* L);
// Its base is "kt.Sprite", registered with the kt module before it.
int lua_register_braskclasses_MultiSprite(lua_State* L);
int lua_register_braskclasses_PlatformBridge(lua_State* L);
int lua_register_braskclasses_UtilityTools(lua_State* L);

// The hand-written additions; each opens the global table itself.
int tolua_UtilityTools_open(lua_State* L);
int tolua_HttpMsgService_open(lua_State* L);
int tolua_HttpDownloadPFile_open(lua_State* L);
int tolua_FileDataFromDLServerPFile_open(lua_State* L);

// The four class tables in the global table, in the game module's order.
int register_braskclasses_services(lua_State* L);
// The four hand-written additions, in order.
int register_services_manual(lua_State* L);
// Both of the above: what a start-up without the rest of the game module calls.
int register_services_lua(lua_State* L);
