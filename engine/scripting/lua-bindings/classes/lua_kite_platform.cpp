/*
 * Builds the Lua class tables for the application object, the texture cache, the platform GL view
 * and the device, and exports a registration function for each. These builders are made without
 * the KT_LUA_UNIT_PHYSICS argument the physics tables pass. They take only the class name and,
 * where there is one, a parent table. Each table is still a function-local static built on first
 * call and returned by reference.
 */
#include "scripting/lua-bindings/classes/lua_kite_platform.h"

#include "foundation/Image.h"
#include "platform/ios/Application.h"
#include "platform/ios/Device.h"
#include "platform/ios/GLViewImpl.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "scripting/lua-bindings/classes/lua_kite_Director.h"
#include "scripting/lua-bindings/classes/lua_kite_Ref.h"
#include "scripting/lua-bindings/manual/LuaBindingToolkit.h"

namespace kite {

namespace {

// The application object has no base table and no constructor: scripts
// reach the running one through getInstance.
const LuaClass& luaClassApplication() {
  using A = Application;
  static const LuaClass table = LuaClassBuilder<A>("Application")
                                    .member("openURL", &A::openURL)
                                    .member("getTargetPlatform", &A::getTargetPlatform)
                                    .member("getCurrentLanguage", &A::getCurrentLanguage)
                                    .member("getCurrentLanguageCode", &A::getCurrentLanguageCode)
                                    .member("setAnimationInterval", &A::setAnimationInterval)
                                    .statics("getInstance", &A::getInstance)
                                    .build();
  // The application table is built once and reused, like every other table getter in these files.
  return table;
}

const LuaClass& luaClassTextureCache() {
  using B = LuaClassBuilder<TextureCache>;
  using T = TextureCache;
  using Str = const std::string&;
  // constructor<>() gives scripts a no-argument constructor on top of the Ref members from the
  // parent table. addImage is split by explicit signatures into an (Image*, key) form and a
  // path-only form.
  static const LuaClass table =
      B("TextureCache", &luaClassRef())
          .constructor<>()
          .member("reloadTexture", &T::reloadTexture)
          .member("unbindAllImageAsync", &T::unbindAllImageAsync)
          .member("removeTextureForKey", &T::removeTextureForKey)
          .member("removeAllTextures", &T::removeAllTextures)
          .member("getDescription", &T::getDescription)
          .member("getCachedTextureInfo", &T::getCachedTextureInfo)
          .memberOverloads("addImage", B::of<Texture2D*(Image*, Str)>(&T::addImage),
                           B::of<Texture2D*(Str)>(&T::addImage))
          .member("unbindImageAsync", &T::unbindImageAsync)
          .member("getTextureForKey", &T::getTextureForKey)
          .member("getTextureFilePath", &T::getTextureFilePath)
          .member("removeUnusedTextures", &T::removeUnusedTextures)
          .member("removeTexture", &T::removeTexture)
          .member("waitForQuit", &T::waitForQuit)
          .build();
  return table;
}

const LuaClass& luaClassGLViewImpl() {
  using V = GLViewImpl;
  // The parent is the shared GL view table from luaClassGLView, so only the three factories are
  // added here. createWithRect's last parameter defaults to 1.0f when a script omits it.
  static const LuaClass table = LuaClassBuilder<V>("GLViewImpl", &luaClassGLView())
                                    .statics("createWithRect", luaDefaults(&V::createWithRect, 1.0f))
                                    .statics("create", &V::create)
                                    .statics("createWithFullScreen", &V::createWithFullScreen)
                                    .build();
  return table;
}

// Device has only static entries and no base table.
const LuaClass& luaClassDevice() {
  using D = Device;
  static const LuaClass table = LuaClassBuilder<D>("Device")
                                    .statics("setAccelerometerEnabled", &D::setAccelerometerEnabled)
                                    .statics("setAccelerometerInterval", &D::setAccelerometerInterval)
                                    .statics("setKeepScreenOn", &D::setKeepScreenOn)
                                    .statics("vibrate", &D::vibrate)
                                    .statics("getDPI", &D::getDPI)
                                    .build();
  return table;
}

}  // namespace

}  // namespace kite

// Each function pairs an exported name declared in lua_kite_platform.h with its getter; the
// getters stay file-local in the unnamed namespace.
int lua_register_kite_Application(lua_State* L) { return kite::luaRegisterClass(L, kite::luaClassApplication()); }
int lua_register_kite_TextureCache(lua_State* L) { return kite::luaRegisterClass(L, kite::luaClassTextureCache()); }
int lua_register_kite_GLViewImpl(lua_State* L) { return kite::luaRegisterClass(L, kite::luaClassGLViewImpl()); }
int lua_register_kite_Device(lua_State* L) { return kite::luaRegisterClass(L, kite::luaClassDevice()); }
