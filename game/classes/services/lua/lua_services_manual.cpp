// Hand-written additions of the upload, download, fetch and utility services.
#include "classes/services/FileDataFromDLServer.h"
#include "classes/services/HttpDownload.h"
#include "classes/services/HttpMsgService.h"
#include "classes/services/ServiceSupport.h"
#include "classes/services/UtilityTools.h"
#include "classes/services/lua/lua_braskclasses_services.h"
#include "scripting/lua-bindings/manual/LuaBindingToolkit.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

namespace {

using kite::luaGuarded;

// The engine object behind index 1 (stored by its Ref address), or null.
template <class T>
T* refSelf(lua_State* L) {
  return static_cast<T*>(static_cast<kite::Ref*>(tolua_tousertype(L, 1, nullptr)));
}

// The singleton a plain user value at index 1 points at; null when that
// object has been destroyed (the value then dangles).
template <class T>
T* singletonSelf(lua_State* L, T* (*current)()) {
  void* p = tolua_tousertype(L, 1, nullptr);
  T* live = current();
  return p && p == static_cast<void*>(live) ? live : nullptr;
}

int fail(lua_State* L, const char* message, tolua_Error* err) {
  tolua_error(L, message, err);
  return 0;
}

void beginGlobal(lua_State* L) {
  tolua_open(L);
  tolua_module(L, nullptr, 0);
  tolua_beginmodule(L, nullptr);
}

void statusConstants(lua_State* L) {
  tolua_constant(L, "kCreateFile", 0);
  tolua_constant(L, "kNetwork", 1);
  tolua_constant(L, "kResultError", KT_RESULT_ERROR);
  tolua_constant(L, "kResultProgress", KT_RESULT_PROGRESS);
  tolua_constant(L, "kResultSuccess", KT_RESULT_SUCCESS);
}

// ---- UtilityTools ------------------------------------------------------

int utilityRegisterRevMessage(lua_State* L) {
  tolua_Error err;
  if (!tolua_isusertype(L, 1, "UtilityTools", 0, &err) || !toluafix_isfunction(L, 2, "LUA_FUNCTION", 0, &err) ||
      !tolua_isnoobj(L, 3, &err))
    return fail(L, "#ferror in function 'registerRevMessageScriptHandler'.", &err);
  UtilityTools* self = refSelf<UtilityTools>(L);
  if (!self) return fail(L, "invalid 'self' in function 'registerRevMessageScriptHandler'", nullptr);
  self->registerRevMessageScriptHandler(toluafix_ref_function(L, 2, 0));
  return 0;
}

// ---- HttpMsgService ----------------------------------------------------

int uploadRegisterScriptHandler(lua_State* L) {
  tolua_Error err;
  if (!tolua_isusertype(L, 1, "HttpMsgService", 0, &err) || !toluafix_isfunction(L, 2, "LUA_FUNCTION", 0, &err) ||
      !tolua_isnoobj(L, 3, &err))
    return fail(L, "#ferror in function 'registerScriptHandler'.", &err);
  HttpMsgService* self = refSelf<HttpMsgService>(L);
  if (!self) return fail(L, "invalid 'self' in function 'registerScriptHandler'", nullptr);
  self->registerScriptHandler(toluafix_ref_function(L, 2, 0));
  return 0;
}

// ---- HttpDownload ------------------------------------------------------


int downloadGetInstance(lua_State* L) {
  tolua_Error err;
  if (!tolua_isusertable(L, 1, "HttpDownload", 0, &err) || !tolua_isnoobj(L, 2, &err))
    return fail(L, "#ferror in function 'getInstance'.", &err);
  tolua_pushusertype(L, HttpDownload::getInstance(), "HttpDownload");
  return 1;
}

int downloadDestroyInstance(lua_State* L) {
  tolua_Error err;
  if (!tolua_isusertable(L, 1, "HttpDownload", 0, &err) || !tolua_isnoobj(L, 2, &err))
    return fail(L, "#ferror in function 'destroyInstance'.", &err);
  HttpDownload::destroyInstance();
  return 0;
}

int downloadRequest(lua_State* L) {
  tolua_Error err;
  if (!tolua_isusertype(L, 1, "HttpDownload", 0, &err) || !tolua_isstring(L, 2, 0, &err) ||
      !tolua_isstring(L, 3, 0, &err) || !tolua_isboolean(L, 4, 0, &err) || !tolua_isnoobj(L, 5, &err))
    return fail(L, "#ferror in function 'requestDownloadFile'.", &err);
  HttpDownload* self = singletonSelf<HttpDownload>(L, HttpDownload::peekInstance);
  if (!self) return fail(L, "invalid 'self' in function 'requestDownloadFile'", nullptr);
  self->requestDownloadFile(tolua_tostring(L, 2, nullptr), tolua_tostring(L, 3, nullptr),
                            tolua_toboolean(L, 4, 0) != 0);
  return 0;
}

int downloadRegisterScriptHandler(lua_State* L) {
  tolua_Error err;
  if (!tolua_isusertype(L, 1, "HttpDownload", 0, &err) || !toluafix_isfunction(L, 2, "LUA_FUNCTION", 0, &err) ||
      !tolua_isnoobj(L, 3, &err))
    return fail(L, "#ferror in function 'registerScriptHandler'.", &err);
  HttpDownload* self = singletonSelf<HttpDownload>(L, HttpDownload::peekInstance);
  if (!self) return fail(L, "invalid 'self' in function 'registerScriptHandler'", nullptr);
  self->registerScriptHandler(toluafix_ref_function(L, 2, 0));
  return 0;
}

// ---- FileDataFromDLServer ----------------------------------------------

using Fetch = FileDataFromDLServer;

int fetchGetInstance(lua_State* L) {
  tolua_Error err;
  if (!tolua_isusertable(L, 1, "FileDataFromDLServer", 0, &err) || !tolua_isnoobj(L, 2, &err))
    return fail(L, "#ferror in function 'getInstance'.", &err);
  tolua_pushusertype(L, Fetch::getInstance(), "FileDataFromDLServer");
  return 1;
}

int fetchDestroyInstance(lua_State* L) {
  tolua_Error err;
  if (!tolua_isusertable(L, 1, "FileDataFromDLServer", 0, &err) || !tolua_isnoobj(L, 2, &err))
    return fail(L, "#ferror in function 'destroyInstance'.", &err);
  Fetch::destroyInstance();
  return 0;
}

int fetchRequest(lua_State* L) {
  tolua_Error err;
  if (!tolua_isusertype(L, 1, "FileDataFromDLServer", 0, &err) || !tolua_isstring(L, 2, 0, &err) ||
      !tolua_isstring(L, 3, 0, &err) || !tolua_isboolean(L, 4, 0, &err) || !tolua_isnoobj(L, 5, &err))
    return fail(L, "#ferror in function 'requestDownloadFile'.", &err);
  Fetch* self = singletonSelf<Fetch>(L, Fetch::peekInstance);
  if (!self) return fail(L, "invalid 'self' in function 'requestDownloadFile'", nullptr);
  self->requestDownloadFile(tolua_tostring(L, 2, nullptr), tolua_tostring(L, 3, nullptr),
                            tolua_toboolean(L, 4, 0) != 0);
  return 0;
}

int fetchRegisterScriptHandler(lua_State* L) {
  tolua_Error err;
  if (!tolua_isusertype(L, 1, "FileDataFromDLServer", 0, &err) || !tolua_isnumber(L, 2, 0, &err) ||
      !tolua_isnoobj(L, 3, &err))
    return fail(L, "#ferror in function 'registerScriptHandler'.", &err);
  Fetch* self = singletonSelf<Fetch>(L, Fetch::peekInstance);
  if (!self) return fail(L, "invalid 'self' in function 'registerScriptHandler'", nullptr);
  self->registerScriptHandler(static_cast<int>(tolua_tonumber(L, 2, 0)));
  return 0;
}

int fetchUnregisterScriptHandler(lua_State* L) {
  tolua_Error err;
  if (!tolua_isusertype(L, 1, "FileDataFromDLServer", 0, &err) || !tolua_isnoobj(L, 2, &err))
    return fail(L, "#ferror in function 'unregisterScriptHandler'.", &err);
  Fetch* self = singletonSelf<Fetch>(L, Fetch::peekInstance);
  if (!self) return fail(L, "invalid 'self' in function 'unregisterScriptHandler'", nullptr);
  self->unregisterScriptHandler();
  return 0;
}

int fetchGetScriptHandler(lua_State* L) {
  tolua_Error err;
  if (!tolua_isusertype(L, 1, "FileDataFromDLServer", 0, &err) || !tolua_isnoobj(L, 2, &err))
    return fail(L, "#ferror in function 'getScriptHandler'.", &err);
  Fetch* self = singletonSelf<Fetch>(L, Fetch::peekInstance);
  if (!self) return fail(L, "invalid 'self' in function 'getScriptHandler'", nullptr);
  tolua_pushnumber(L, self->getScriptHandler());
  return 1;
}

int fetchGetFileData(lua_State* L) {
  tolua_Error err;
  if (!tolua_isusertype(L, 1, "FileDataFromDLServer", 0, &err) || !tolua_isstring(L, 2, 0, &err) ||
      !tolua_isstring(L, 3, 0, &err) || !tolua_isnoobj(L, 4, &err))
    return fail(L, "#ferror in function 'getFileDataFromServer'.", &err);
  Fetch* self = singletonSelf<Fetch>(L, Fetch::peekInstance);
  if (!self) return fail(L, "invalid 'self' in function 'getFileDataFromServer'", nullptr);
  const char* text = self->getFileDataFromServer(tolua_tostring(L, 2, nullptr), tolua_tostring(L, 3, nullptr));
  tolua_pushstring(L, text);
  return 1;
}

}  // namespace

int tolua_UtilityTools_open(lua_State* L) {
  beginGlobal(L);
  tolua_usertype(L, "Ref");
  tolua_usertype(L, "UtilityTools");
  tolua_cclass(L, "UtilityTools", "UtilityTools", "Ref", nullptr);
  tolua_beginmodule(L, "UtilityTools");
  tolua_function(L, "registerRevMessageScriptHandler", luaGuarded<utilityRegisterRevMessage>);
  tolua_endmodule(L);
  tolua_endmodule(L);
  return 1;
}

int tolua_HttpMsgService_open(lua_State* L) {
  beginGlobal(L);
  tolua_usertype(L, "HttpMsgService");
  tolua_usertype(L, "kite::KTObject");
  tolua_usertype(L, "Ref");
  tolua_cclass(L, "HttpMsgService", "HttpMsgService", "Ref", nullptr);
  tolua_beginmodule(L, "HttpMsgService");
  tolua_function(L, "registerScriptHandler", luaGuarded<uploadRegisterScriptHandler>);
  tolua_endmodule(L);
  tolua_endmodule(L);
  return 1;
}

int tolua_HttpDownloadPFile_open(lua_State* L) {
  beginGlobal(L);
  tolua_usertype(L, "kite::KTObject");
  tolua_usertype(L, "HttpDownload");
  statusConstants(L);
  tolua_cclass(L, "HttpDownload", "HttpDownload", "kite::KTObject", nullptr);
  tolua_beginmodule(L, "HttpDownload");
  tolua_function(L, "getInstance", luaGuarded<downloadGetInstance>);
  tolua_function(L, "destroyInstance", luaGuarded<downloadDestroyInstance>);
  tolua_function(L, "requestDownloadFile", luaGuarded<downloadRequest>);
  tolua_function(L, "registerScriptHandler", luaGuarded<downloadRegisterScriptHandler>);
  tolua_endmodule(L);
  tolua_endmodule(L);
  return 1;
}

int tolua_FileDataFromDLServerPFile_open(lua_State* L) {
  beginGlobal(L);
  tolua_usertype(L, "FileDataFromDLServer");
  tolua_usertype(L, "kite::Ref");
  statusConstants(L);
  tolua_cclass(L, "FileDataFromDLServer", "FileDataFromDLServer", "kite::Ref", nullptr);
  tolua_beginmodule(L, "FileDataFromDLServer");
  tolua_function(L, "getInstance", luaGuarded<fetchGetInstance>);
  tolua_function(L, "destroyInstance", luaGuarded<fetchDestroyInstance>);
  tolua_function(L, "requestDownloadFile", luaGuarded<fetchRequest>);
  tolua_function(L, "registerScriptHandler", luaGuarded<fetchRegisterScriptHandler>);
  tolua_function(L, "unregisterScriptHandler", luaGuarded<fetchUnregisterScriptHandler>);
  tolua_function(L, "getScriptHandler", luaGuarded<fetchGetScriptHandler>);
  tolua_function(L, "getFileDataFromServer", luaGuarded<fetchGetFileData>);
  tolua_endmodule(L);
  tolua_endmodule(L);
  return 1;
}
