/*
 * Builds the Lua class tables for five studio scene components (audio, controller, render,
 * attribute and extension data) and gives each one a global registration function. Each table
 * names "kt.Component" as its base. Each is built once, in a function-local static, on the first
 * call to its accessor, and is reused after that. Each registration function passes the prebuilt
 * table to luaRegisterClass on the given Lua state. Overloaded engine methods go under one Lua
 * name through memberOverloads, with each candidate picked by an explicit signature in B::of.
 */
#include "scripting/lua-bindings/classes/lua_kite_studio_components.h"

#include "editor-support/studio/ComAttribute.h"
#include "editor-support/studio/ComAudio.h"
#include "editor-support/studio/ComController.h"
#include "editor-support/studio/ComExtensionData.h"
#include "editor-support/studio/ComRender.h"
#include "scripting/lua-bindings/manual/LuaBindingToolkit.h"
#include "scripting/lua-bindings/manual/studio/lua_kite_studio.h"

namespace kite {
namespace {

namespace ks = kitestudio;

// The Name alias only shortens the const char* parameters in the overload signatures below. Each
// B::of names one exact signature so the address of that one overload can be taken; a plain
// &C::playEffect would be ambiguous.
const LuaClass& luaClassComAudio() {
  using C = ks::ComAudio;
  using B = LuaClassBuilder<C>;
  using Name = const char*;
  // C++ runs the initialiser of a function-local static once, even under concurrent first calls.
  // The whole builder chain therefore runs only on the first request, and later calls return the
  // same table. playBackgroundMusic and playEffect each list three forms: (name, bool), (name) and
  // no arguments.
  static const LuaClass table =
      B(KT_LUA_UNIT_STUDIO, "ComAudio", LuaNamedBase{"kt.Component"})
          .member("stopAllEffects", &C::stopAllEffects)
          .member("getEffectsVolume", &C::getEffectsVolume)
          .member("stopEffect", &C::stopEffect)
          .member("getBackgroundMusicVolume", &C::getBackgroundMusicVolume)
          .member("willPlayBackgroundMusic", &C::willPlayBackgroundMusic)
          .member("setBackgroundMusicVolume", &C::setBackgroundMusicVolume)
          .member("end", &C::end)
          .memberOverloads("stopBackgroundMusic", B::of<void()>(&C::stopBackgroundMusic),
                           B::of<void(bool)>(&C::stopBackgroundMusic))
          .member("pauseBackgroundMusic", &C::pauseBackgroundMusic)
          .member("isBackgroundMusicPlaying", &C::isBackgroundMusicPlaying)
          .member("isLoop", &C::isLoop)
          .member("resumeAllEffects", &C::resumeAllEffects)
          .member("pauseAllEffects", &C::pauseAllEffects)
          .member("preloadBackgroundMusic", &C::preloadBackgroundMusic)
          .memberOverloads("playBackgroundMusic", B::of<void(Name, bool)>(&C::playBackgroundMusic),
                           B::of<void(Name)>(&C::playBackgroundMusic), B::of<void()>(&C::playBackgroundMusic))
          .memberOverloads("playEffect", B::of<unsigned int(Name, bool)>(&C::playEffect),
                           B::of<unsigned int(Name)>(&C::playEffect), B::of<unsigned int()>(&C::playEffect))
          .member("preloadEffect", &C::preloadEffect)
          .member("setLoop", &C::setLoop)
          .member("unloadEffect", &C::unloadEffect)
          .member("rewindBackgroundMusic", &C::rewindBackgroundMusic)
          .member("pauseEffect", &C::pauseEffect)
          .member("resumeBackgroundMusic", &C::resumeBackgroundMusic)
          .member("setFile", &C::setFile)
          .member("setEffectsVolume", &C::setEffectsVolume)
          .member("getFile", &C::getFile)
          .member("resumeEffect", &C::resumeEffect)
          .statics("create", &C::create)
          .statics("createInstance", &C::createInstance)
          .build();
  // The reference points at the function's static, so it stays valid for the rest of the program
  // and callers may keep it.
  return table;
}

const LuaClass& luaClassComController() {
  using C = ks::ComController;
  // Of this file's five tables, only this one and ComExtensionData's list a constructor<>() entry.
  // The other three offer only the create and createInstance statics.
  static const LuaClass table = LuaClassBuilder<C>(KT_LUA_UNIT_STUDIO, "ComController", LuaNamedBase{"kt.Component"})
                                    .constructor<>()
                                    .statics("create", &C::create)
                                    .statics("createInstance", &C::createInstance)
                                    .build();
  return table;
}

const LuaClass& luaClassComRender() {
  using C = ks::ComRender;
  using B = LuaClassBuilder<C>;
  // create has two forms, one taking a Node* and a const char*, and one with no arguments. Both
  // are entered under the single Lua name create.
  static const LuaClass table =
      B(KT_LUA_UNIT_STUDIO, "ComRender", LuaNamedBase{"kt.Component"})
          .member("setNode", &C::setNode)
          .member("getNode", &C::getNode)
          .staticOverloads("create", B::of<C*(Node*, const char*)>(&C::create), B::of<C*()>(&C::create))
          .statics("createInstance", &C::createInstance)
          .build();
  return table;
}

const LuaClass& luaClassComAttribute() {
  using C = ks::ComAttribute;
  // luaDefaults gives each getter a default value: 0.0f for getFloat, an empty string for
  // getString, false for getBool and 0 for getInt. The setters and parse are bound without one.
  static const LuaClass table = LuaClassBuilder<C>(KT_LUA_UNIT_STUDIO, "ComAttribute", LuaNamedBase{"kt.Component"})
                                    .member("getFloat", luaDefaults(&C::getFloat, 0.0f))
                                    .member("getString", luaDefaults(&C::getString, std::string()))
                                    .member("setFloat", &C::setFloat)
                                    .member("setString", &C::setString)
                                    .member("getBool", luaDefaults(&C::getBool, false))
                                    .member("setInt", &C::setInt)
                                    .member("parse", &C::parse)
                                    .member("getInt", luaDefaults(&C::getInt, 0))
                                    .member("setBool", &C::setBool)
                                    .statics("create", &C::create)
                                    .statics("createInstance", &C::createInstance)
                                    .build();
  return table;
}

const LuaClass& luaClassComExtensionData() {
  using C = ks::ComExtensionData;
  // The action tag and custom property accessors are bound directly, with no defaults or checks
  // added here.
  static const LuaClass table = LuaClassBuilder<C>(KT_LUA_UNIT_STUDIO, "ComExtensionData", LuaNamedBase{"kt.Component"})
                                    .constructor<>()
                                    .member("setActionTag", &C::setActionTag)
                                    .member("getCustomProperty", &C::getCustomProperty)
                                    .member("getActionTag", &C::getActionTag)
                                    .member("setCustomProperty", &C::setCustomProperty)
                                    .statics("create", &C::create)
                                    .statics("createInstance", &C::createInstance)
                                    .build();
  return table;
}

}  // namespace
}  // namespace kite

// These functions sit in the global namespace to match the header's declarations. Each one returns
// whatever luaRegisterClass returns for its table.
int lua_register_kite_studio_ComAudio(lua_State* L) { return kite::luaRegisterClass(L, kite::luaClassComAudio()); }
int lua_register_kite_studio_ComController(lua_State* L) {
  return kite::luaRegisterClass(L, kite::luaClassComController());
}
int lua_register_kite_studio_ComRender(lua_State* L) { return kite::luaRegisterClass(L, kite::luaClassComRender()); }
int lua_register_kite_studio_ComExtensionData(lua_State* L) {
  return kite::luaRegisterClass(L, kite::luaClassComExtensionData());
}
int lua_register_kite_studio_ComAttribute(lua_State* L) {
  return kite::luaRegisterClass(L, kite::luaClassComAttribute());
}
