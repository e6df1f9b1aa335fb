/*
 * Describes the asset-update extension types to Lua and gives one registration entry per class.
 * Each luaClassExt function runs a LuaClassBuilder chain once, into a function-local static: the
 * base class by its Lua name, an optional constructor whose trailing parameters may carry
 * defaults, then the bound member and static methods. The global lua_register functions at the end
 * hand those tables to luaRegisterClass for a given Lua state. The listener's non-public init is
 * reached through a small subclass declared just before its table.
 */
#include "scripting/lua-bindings/classes/lua_kite_extension_updaters.h"

#include <string>

#include "extensions/AssetsManager.h"
#include "extensions/AssetsManagerEx.h"
#include "extensions/EventAssetsManagerEx.h"
#include "extensions/EventListenerAssetsManagerEx.h"
#include "extensions/Manifest.h"
#include "scripting/lua-bindings/classes/lua_kite_extension_controls.h"
#include "scripting/lua-bindings/manual/LuaBindingToolkit.h"
#include "scripting/lua-bindings/manual/LuaFreshObject.h"

namespace kite {

namespace {

using Str = const std::string&;

// Each missing text is passed as null, which the engine reads as empty.
const LuaClass& luaClassExtAssetsManager() {
  using M = extension::AssetsManager;
  // Typed as const char* so that each default below has the constructor's parameter type rather
  // than that of a bare null literal; with all three defaults, new takes zero to three texts, e.g.
  // new(a) leaves the second and third null.
  constexpr const char* none = nullptr;
  // update is bound through of<void()>, which picks the overload with no parameters, so scripts
  // call update() without arguments; create is a static entry beside new.
  static const LuaClass table = LuaClassBuilder<M>(KT_LUA_UNIT_EXTENSION, "AssetsManager", LuaNamedBase{"kt.Node"})
                                    .constructor<const char*, const char*, const char*>(none, none, none)
                                    .member("setStoragePath", &M::setStoragePath)
                                    .member("setPackageUrl", &M::setPackageUrl)
                                    .member("checkUpdate", &M::checkUpdate)
                                    .member("getStoragePath", &M::getStoragePath)
                                    .member("update", LuaClassBuilder<M>::of<void()>(&M::update))
                                    .member("setConnectionTimeout", &M::setConnectionTimeout)
                                    .member("setVersionFileUrl", &M::setVersionFileUrl)
                                    .member("getPackageUrl", &M::getPackageUrl)
                                    .member("getConnectionTimeout", &M::getConnectionTimeout)
                                    .member("getVersion", &M::getVersion)
                                    .member("getVersionFileUrl", &M::getVersionFileUrl)
                                    .member("deleteVersion", &M::deleteVersion)
                                    .statics("create", &M::create)
                                    .build();
  return table;
}

const LuaClass& luaClassExtEventAssetsManagerEx() {
  using E = extension::EventAssetsManagerEx;
  // The nine constructor types are listed in full and the six defaults fill the last six, so new
  // needs at least the string, the manager and the event code; e.g. with exactly those three, both
  // floats are 0, both strings empty and both ints 0.
  static const LuaClass table =
      LuaClassBuilder<E>(KT_LUA_UNIT_EXTENSION, "EventAssetsManagerEx", LuaNamedBase{"kt.EventCustom"})
          .constructor<Str, extension::AssetsManagerEx*, const E::EventCode&, float, float, Str, Str, int, int>(
              0.0f, 0.0f, std::string(), std::string(), 0, 0)
          .member("getAssetsManagerEx", &E::getAssetsManagerEx)
          .member("getAssetId", &E::getAssetId)
          .member("getCURLECode", &E::getCURLECode)
          .member("getMessage", &E::getMessage)
          .member("getCURLMCode", &E::getCURLMCode)
          .member("getPercentByFile", &E::getPercentByFile)
          .member("getEventCode", &E::getEventCode)
          .member("getPercent", &E::getPercent)
          .build();
  return table;
}

const LuaClass& luaClassExtManifest() {
  using M = extension::Manifest;
  // No constructor is bound here; within this file manifests reach Lua through AssetsManagerEx's
  // getLocalManifest and getRemoteManifest.
  static const LuaClass table = LuaClassBuilder<M>(KT_LUA_UNIT_EXTENSION, "Manifest", LuaNamedBase{"kt.Ref"})
                                    .member("getManifestFileUrl", &M::getManifestFileUrl)
                                    .member("isVersionLoaded", &M::isVersionLoaded)
                                    .member("isLoaded", &M::isLoaded)
                                    .member("getPackageUrl", &M::getPackageUrl)
                                    .member("getVersion", &M::getVersion)
                                    .member("getVersionFileUrl", &M::getVersionFileUrl)
                                    .member("getSearchPaths", &M::getSearchPaths)
                                    .build();
  return table;
}

const LuaClass& luaClassExtAssetsManagerEx() {
  using M = extension::AssetsManagerEx;
  // Unlike AssetsManager, new takes two strings with no defaults, so both must be given; update is
  // bound directly because a single form is named.
  static const LuaClass table = LuaClassBuilder<M>(KT_LUA_UNIT_EXTENSION, "AssetsManagerEx", LuaNamedBase{"kt.Ref"})
                                    .constructor<Str, Str>()
                                    .member("getState", &M::getState)
                                    .member("checkUpdate", &M::checkUpdate)
                                    .member("getStoragePath", &M::getStoragePath)
                                    .member("update", &M::update)
                                    .member("getLocalManifest", &M::getLocalManifest)
                                    .member("getRemoteManifest", &M::getRemoteManifest)
                                    .member("downloadFailedAssets", &M::downloadFailedAssets)
                                    .statics("create", &M::create)
                                    .build();
  return table;
}

// The listener's constructor and init are not public: "new" makes a bare
// listener, init is named through a subclass. Its callback is never converted,
// so such a listener stays unavailable.
struct LuaAssetsListenerAccess : extension::EventListenerAssetsManagerEx {
  using extension::EventListenerAssetsManagerEx::init;
};

const LuaClass& luaClassExtEventListenerAssetsManagerEx() {
  using L = extension::EventListenerAssetsManagerEx;
  static const LuaClass table =
      LuaClassBuilder<L>(KT_LUA_UNIT_EXTENSION, "EventListenerAssetsManagerEx", LuaNamedBase{"kt.EventListenerCustom"})
          .constructorFrom(&luaNewFresh<L>)
          .member("init", &LuaAssetsListenerAccess::init)
          .build();
  return table;
}

}  // namespace

}  // namespace kite

// Each register entry builds its table on the first call through the accessor's static, reuses it
// on later calls, and returns luaRegisterClass's result unchanged.
int lua_register_kite_extension_AssetsManager(lua_State* L) {
  return kite::luaRegisterClass(L, kite::luaClassExtAssetsManager());
}
int lua_register_kite_extension_EventAssetsManagerEx(lua_State* L) {
  return kite::luaRegisterClass(L, kite::luaClassExtEventAssetsManagerEx());
}
int lua_register_kite_extension_Manifest(lua_State* L) {
  return kite::luaRegisterClass(L, kite::luaClassExtManifest());
}
int lua_register_kite_extension_AssetsManagerEx(lua_State* L) {
  return kite::luaRegisterClass(L, kite::luaClassExtAssetsManagerEx());
}
int lua_register_kite_extension_EventListenerAssetsManagerEx(lua_State* L) {
  return kite::luaRegisterClass(L, kite::luaClassExtEventListenerAssetsManagerEx());
}
