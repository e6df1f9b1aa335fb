// Hand-written additions of the upload, download, fetch and utility services.
#include "classes/GameLuaSupport.h"
#include "classes/services/FileDataFromDLServer.h"
#include "classes/services/HttpDownload.h"
#include "classes/services/HttpMsgService.h"
#include "classes/services/ServiceSupport.h"
#include "classes/services/UtilityTools.h"
#include "classes/services/lua/lua_braskclasses_services.h"
#include "scripting/lua-bindings/manual/LuaBindingToolkit.h"
#include "scripting/lua-bindings/manual/LuaConversions.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

namespace {

using Fetch = FileDataFromDLServer;

// How each class's objects reach its bindings. Engine objects are stored by
// their Ref address; the plain singletons by their own, and a value whose
// singleton has been destroyed dangles, so it must still be the live one.
template <class T>
struct Bound;
template <class T>
T* refObject(void* p) {
  return static_cast<T*>(static_cast<kite::Ref*>(p));
}
template <class T>
T* liveSingleton(void* p) {
  T* live = T::peekInstance();
  return p && p == static_cast<void*>(live) ? live : nullptr;
}
template <>
struct Bound<UtilityTools> {
  static constexpr const char* type = "UtilityTools";
  static UtilityTools* self(void* p) { return refObject<UtilityTools>(p); }
};
template <>
struct Bound<HttpMsgService> {
  static constexpr const char* type = "HttpMsgService";
  static HttpMsgService* self(void* p) { return refObject<HttpMsgService>(p); }
};
template <>
struct Bound<HttpDownload> {
  static constexpr const char* type = "HttpDownload";
  static HttpDownload* self(void* p) { return liveSingleton<HttpDownload>(p); }
};
template <>
struct Bound<Fetch> {
  static constexpr const char* type = "FileDataFromDLServer";
  static Fetch* self(void* p) { return liveSingleton<Fetch>(p); }
};

// The receiver of a member call, after the argument check; null (with the
// error raised) when the call does not match or the object is gone.
template <class T>
T* selfFor(lua_State* L, const char* spec, const char* fn) {
  if (!gameLuaCheckCall(L, Bound<T>::type, false, spec, fn)) return nullptr;
  T* self = Bound<T>::self(tolua_tousertype(L, 1, nullptr));
  if (!self) gameLuaInvalidSelf(L, fn);
  return self;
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

// The plain singletons, pushed as plain user values.
template <class T>
int getInstanceOf(lua_State* L) {
  if (!gameLuaCheckCall(L, Bound<T>::type, true, "", "getInstance")) return 0;
  tolua_pushusertype(L, T::getInstance(), Bound<T>::type);
  return 1;
}

template <class T>
int destroyInstanceOf(lua_State* L) {
  if (gameLuaCheckCall(L, Bound<T>::type, true, "", "destroyInstance")) T::destroyInstance();
  return 0;
}

// registerScriptHandler with a Lua function, kept under a new handler id.
// lua-form HttpMsgService:registerScriptHandler (function (ok)): the upload ended; ok is true when it succeeded
template <class T>
int registerFunctionHandler(lua_State* L) {
  if (T* self = selfFor<T>(L, "f", "registerScriptHandler")) self->registerScriptHandler(toluafix_ref_function(L, 2, 0));
  return 0;
}

template <class T>
int requestDownloadFileOf(lua_State* L) {
  if (T* self = selfFor<T>(L, "ssb", "requestDownloadFile"))
    self->requestDownloadFile(tolua_tostring(L, 2, nullptr), tolua_tostring(L, 3, nullptr),
                              tolua_toboolean(L, 4, 0) != 0);
  return 0;
}

// lua-form UtilityTools:registerRevMessageScriptHandler (function (message)): each message the socket service receives
int utilityRegisterRevMessage(lua_State* L) {
  if (UtilityTools* self = selfFor<UtilityTools>(L, "f", "registerRevMessageScriptHandler"))
    self->registerRevMessageScriptHandler(toluafix_ref_function(L, 2, 0));
  return 0;
}

// The fetch takes a handler id the script already holds.
int fetchRegisterScriptHandler(lua_State* L) {
  Fetch* self = selfFor<Fetch>(L, "n", "registerScriptHandler");
  int handler = 0;
  if (self && kite::luaval_to_int32(L, 2, &handler, "registerScriptHandler")) self->registerScriptHandler(handler);
  return 0;
}

int fetchUnregisterScriptHandler(lua_State* L) {
  if (Fetch* self = selfFor<Fetch>(L, "", "unregisterScriptHandler")) self->unregisterScriptHandler();
  return 0;
}

int fetchGetScriptHandler(lua_State* L) {
  Fetch* self = selfFor<Fetch>(L, "", "getScriptHandler");
  if (!self) return 0;
  tolua_pushnumber(L, self->getScriptHandler());
  return 1;
}

int fetchGetFileData(lua_State* L) {
  Fetch* self = selfFor<Fetch>(L, "ss", "getFileDataFromServer");
  if (!self) return 0;
  tolua_pushstring(L, self->getFileDataFromServer(tolua_tostring(L, 2, nullptr), tolua_tostring(L, 3, nullptr)));
  return 1;
}

}  // namespace

namespace {

// A hand-written service class: its user types in the order they are
// registered, the status constants before the class where it has them, the
// class on its base, then its functions.
struct ServiceClass {
  const char* name;
  const char* base;
  std::initializer_list<const char*> userTypes;
  bool statusConstants;
  std::initializer_list<kite::LuaGuardedEntry> functions;
};

int openServiceClass(lua_State* L, const ServiceClass& c) {
  beginGlobal(L);
  for (const char* type : c.userTypes) tolua_usertype(L, type);
  if (c.statusConstants) statusConstants(L);
  tolua_cclass(L, c.name, c.name, c.base, nullptr);
  tolua_beginmodule(L, c.name);
  for (const kite::LuaGuardedEntry& f : c.functions) tolua_function(L, f.name, f.guarded);
  tolua_endmodule(L);
  tolua_endmodule(L);
  return 1;
}

using kite::luaGuardedEntry;

}  // namespace

int tolua_UtilityTools_open(lua_State* L) {
  return openServiceClass(L, {"UtilityTools", "Ref", {"Ref", "UtilityTools"}, false,
                              {luaGuardedEntry<utilityRegisterRevMessage>("registerRevMessageScriptHandler")}});
}

int tolua_HttpMsgService_open(lua_State* L) {
  return openServiceClass(L, {"HttpMsgService", "Ref", {"HttpMsgService", "kite::KTObject", "Ref"}, false,
                              {luaGuardedEntry<registerFunctionHandler<HttpMsgService>>("registerScriptHandler")}});
}

int tolua_HttpDownloadPFile_open(lua_State* L) {
  return openServiceClass(L, {"HttpDownload",
                              "kite::KTObject",
                              {"kite::KTObject", "HttpDownload"},
                              true,
                              {luaGuardedEntry<getInstanceOf<HttpDownload>>("getInstance"),
                               luaGuardedEntry<destroyInstanceOf<HttpDownload>>("destroyInstance"),
                               luaGuardedEntry<requestDownloadFileOf<HttpDownload>>("requestDownloadFile"),
                               luaGuardedEntry<registerFunctionHandler<HttpDownload>>("registerScriptHandler")}});
}

int tolua_FileDataFromDLServerPFile_open(lua_State* L) {
  return openServiceClass(L, {"FileDataFromDLServer",
                              "kite::Ref",
                              {"FileDataFromDLServer", "kite::Ref"},
                              true,
                              {luaGuardedEntry<getInstanceOf<Fetch>>("getInstance"),
                               luaGuardedEntry<destroyInstanceOf<Fetch>>("destroyInstance"),
                               luaGuardedEntry<requestDownloadFileOf<Fetch>>("requestDownloadFile"),
                               luaGuardedEntry<fetchRegisterScriptHandler>("registerScriptHandler"),
                               luaGuardedEntry<fetchUnregisterScriptHandler>("unregisterScriptHandler"),
                               luaGuardedEntry<fetchGetScriptHandler>("getScriptHandler"),
                               luaGuardedEntry<fetchGetFileData>("getFileDataFromServer")}});
}
