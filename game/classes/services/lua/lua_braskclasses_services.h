// Lua side of the game services: the class tables of HttpMsgService,
// MultiSprite, PlatformBridge, UtilityTools and LoadResources (global tables named after the classes)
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
int lua_register_braskclasses_LoadResources(lua_State* L);

// The hand-written additions; each opens the global table itself. The client's
// module list (classes/GameLuaModule) runs them after the class module.
int tolua_UtilityTools_open(lua_State* L);
int tolua_HttpMsgService_open(lua_State* L);
int tolua_HttpDownloadPFile_open(lua_State* L);
int tolua_FileDataFromDLServerPFile_open(lua_State* L);

