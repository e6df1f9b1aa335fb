/*
 * Builds the Lua class tables for the five script-facing services and registers them with a Lua
 * state. Each table is a function-local static made by LuaClassBuilder, so it is built once, on
 * first registration, and shared by every later call. HttpMsgService and UtilityTools hang under
 * Ref's class and MultiSprite under Sprite's, while PlatformBridge and LoadResources have no
 * parent table. Each bound method that returns void is marked with noResult. Scripts see only the
 * members listed here.
 */
#include "classes/services/lua/lua_braskclasses_services.h"

#include "classes/GameLuaSupport.h"
#include "classes/services/HttpMsgService.h"
#include "classes/services/LoadResources.h"
#include "classes/services/MultiSprite.h"
#include "classes/services/PlatformBridge.h"
#include "classes/services/UtilityTools.h"
#include "nodes/SpriteFrame.h"
#include "scripting/lua-bindings/classes/lua_kite_Ref.h"
#include "scripting/lua-bindings/classes/lua_kite_Sprite.h"
#include "scripting/lua-bindings/manual/LuaBindingToolkit.h"

namespace {

using kite::LuaClass;
using kite::LuaClassBuilder;

const LuaClass& httpMsgServiceClass() {
  using H = HttpMsgService;
  // registerScriptHandler has no binding in this table, so scripts can read and clear the handler
  // but not set it through this class.
  static const LuaClass table = LuaClassBuilder<H>(GAME_LUA_UNIT, "HttpMsgService", &kite::luaClassRef())
                                    .member("requestUploadFile", &H::requestUploadFile)
                                    .noResult()
                                    .member("update", &H::update)
                                    .noResult()
                                    .member("init", &H::init)
                                    .member("unregisterScriptHandler", &H::unregisterScriptHandler)
                                    .noResult()
                                    .member("getScriptHandler", &H::getScriptHandler)
                                    .statics("destroyInstance", &H::destroyInstance)
                                    .noResult()
                                    .statics("getInstance", &H::getInstance)
                                    .build();
  return table;
}

const LuaClass& multiSpriteClass() {
  using M = MultiSprite;
  // Only the two creators and the two composition calls are added; getFrameRect and
  // getBackgroundScale are not bound.
  static const LuaClass table = LuaClassBuilder<M>(GAME_LUA_UNIT, "MultiSprite", &kite::luaClassSprite())
                                    .member("setBackgroundScale", &M::setBackgroundScale)
                                    .noResult()
                                    .member("setMultiSprite", &M::setMultiSprite)
                                    .noResult()
                                    .statics("create", &M::create)
                                    .statics("createWithSpriteFrame", &M::createWithSpriteFrame)
                                    .build();
  return table;
}

const LuaClass& platformBridgeClass() {
  using P = PlatformBridge;
  // This table has no parent, and PlatformBridge is not a Ref.
  static const LuaClass table = LuaClassBuilder<P>(GAME_LUA_UNIT, "PlatformBridge")
                                    .member("getOpenUDID", &P::getOpenUDID)
                                    .member("checkInternetConnectStatus", &P::checkInternetConnectStatus)
                                    .member("exitApp", &P::exitApp)
                                    .noResult()
                                    .statics("destroyInstance", &P::destroyInstance)
                                    .noResult()
                                    .statics("getInstance", &P::getInstance)
                                    .build();
  return table;
}

const LuaClass& utilityToolsClass() {
  using U = UtilityTools;
  // registerRevMessageScriptHandler, which forwards to LuaTools, is not bound in this table.
  static const LuaClass table = LuaClassBuilder<U>(GAME_LUA_UNIT, "UtilityTools", &kite::luaClassRef())
                                    .member("getFileData", &U::getFileData)
                                    .member("fileRename", &U::fileRename)
                                    .member("getCurrentSecond", &U::getCurrentSecond)
                                    .member("createDirectory", &U::createDirectory)
                                    .member("getCurrentMillisecond", &U::getCurrentMillisecond)
                                    .statics("destroyInstance", &U::destroyInstance)
                                    .noResult()
                                    .statics("getInstance", &U::getInstance)
                                    .build();
  return table;
}

const LuaClass& loadResourcesClass() {
  using R = LoadResources;
  // The updater callbacks onError, onProgress and onSuccess are not bound, so scripts only poll
  // getCode, getProgress and isEnd.
  static const LuaClass table = LuaClassBuilder<R>(GAME_LUA_UNIT, "LoadResources")
                                    .member("getCode", &R::getCode)
                                    .member("checkUpdate", &R::checkUpdate)
                                    .member("create", &R::create)
                                    .noResult()
                                    .member("update", &R::update)
                                    .noResult()
                                    .member("getProgress", &R::getProgress)
                                    .member("isEnd", &R::isEnd)
                                    .statics("destroyInstance", &R::destroyInstance)
                                    .noResult()
                                    .statics("getInstance", &R::getInstance)
                                    .build();
  return table;
}

}  // namespace

int lua_register_braskclasses_HttpMsgService(lua_State* L) {
  // Each register function returns luaRegisterClass's result. Registering again, for example in
  // another Lua state, reuses the same static table, whose one-time construction C++ makes
  // thread-safe.
  return kite::luaRegisterClass(L, httpMsgServiceClass());
}

int lua_register_braskclasses_MultiSprite(lua_State* L) {
  return kite::luaRegisterClass(L, multiSpriteClass());
}

int lua_register_braskclasses_PlatformBridge(lua_State* L) {
  return kite::luaRegisterClass(L, platformBridgeClass());
}

int lua_register_braskclasses_UtilityTools(lua_State* L) {
  return kite::luaRegisterClass(L, utilityToolsClass());
}

int lua_register_braskclasses_LoadResources(lua_State* L) {
  return kite::luaRegisterClass(L, loadResourcesClass());
}
