/*
 * Builds the Lua class tables of the audio units and registers them into two module tables: ktexp
 * holds the profile and the engine, and kt holds the simple audio engine. Each table comes from a
 * LuaClassBuilder chain. That chain runs once, on the first request, and its result is kept in a
 * function-local static. Every registration function hands that same table to luaRegisterClass. A
 * module's classes are registered between luaBeginModule and luaEndModule, both called with the
 * unit that names the module.
 */
#include "scripting/lua-bindings/classes/lua_kite_audioengine.h"

#include "audio/AudioEngine.h"
#include "audio/SimpleAudioEngine.h"
#include "scripting/lua-bindings/manual/LuaBindingToolkit.h"

namespace kite {

namespace {

// The first two fields match the module table ktexp and the ktexp. prefix that its class names
// carry, as in ktexp.AudioEngine.
constexpr LuaUnit KT_LUA_UNIT_AUDIOENGINE = {"ktexp", "ktexp.", "lua_kite_audioengine_"};
// The same shape for module kt, so the simple engine appears as kt.SimpleAudioEngine.
constexpr LuaUnit KT_LUA_UNIT_SOUND = {"kt", "kt.", "lua_kite_sound_"};

// A profile made by new belongs to its Lua value (collected with it); the
// engine's own profiles are pushed without a collector.
const LuaClass& luaClassAudioProfile() {
  // The zero-argument constructor is the only way Lua can make a profile. The static is
  // initialised once, on the first call, even if several threads reach it together.
  static const LuaClass table =
      LuaClassBuilder<experimental::AudioProfile>(KT_LUA_UNIT_AUDIOENGINE, "AudioProfile").constructor<>().build();
  return table;
}

// The using declarations only shorten the chain. B::of picks one overload of preload or getProfile
// by its exact signature, because &E::preload alone names an overload set.
const LuaClass& luaClassAudioEngine() {
  using B = LuaClassBuilder<experimental::AudioEngine>;
  using E = experimental::AudioEngine;
  using experimental::AudioProfile;
  // Every entry is a static, so Lua calls them on the class table and never needs an AudioEngine
  // instance; no constructor is declared. Worked case: play2d("a.ogg") gets loop false, volume 1.0
  // and a null profile through luaDefaults.
  static const LuaClass table =
      B(KT_LUA_UNIT_AUDIOENGINE, "AudioEngine")
          .statics("lazyInit", &E::lazyInit)
          .statics("setCurrentTime", &E::setCurrentTime)
          .statics("getVolume", &E::getVolume)
          .statics("uncache", &E::uncache)
          .statics("resumeAll", &E::resumeAll)
          .statics("stopAll", &E::stopAll)
          .statics("pause", &E::pause)
          .statics("end", &E::end)
          .statics("getMaxAudioInstance", &E::getMaxAudioInstance)
          .statics("getCurrentTime", &E::getCurrentTime)
          .statics("setMaxAudioInstance", &E::setMaxAudioInstance)
          .statics("isLoop", &E::isLoop)
          .statics("pauseAll", &E::pauseAll)
          .statics("uncacheAll", &E::uncacheAll)
          .statics("setVolume", &E::setVolume)
          // The callback of the two-argument form is never called.
          .staticOverloads("preload", B::of<void(const std::string&, std::function<void(bool)>)>(&E::preload),
                           B::of<void(const std::string&)>(&E::preload))
          // lua-form ktexp.AudioEngine:play2d (string file, [boolean loop], [number volume], [ktexp.AudioProfile profile]) → integer: the audio id
          .statics("play2d", luaDefaults(&E::play2d, false, 1.0f, nullptr))
          .statics("getState", &E::getState)
          .statics("resume", &E::resume)
          .statics("stop", &E::stop)
          .statics("getDuration", &E::getDuration)
          .statics("setLoop", &E::setLoop)
          .statics("getDefaultProfile", &E::getDefaultProfile)
          // The name form first: a number is looked up as a profile name.
          .staticOverloads("getProfile", B::of<AudioProfile*(const std::string&)>(&E::getProfile),
                           B::of<AudioProfile*(int)>(&E::getProfile))
          .build();
  return table;
}

// memberAs gives the music functions their shorter Lua names; for example, Lua playMusic calls
// playBackgroundMusic. luaDefaults lets stopMusic and playMusic omit their last flag, which then
// becomes false.
const LuaClass& luaClassSimpleAudioEngine() {
  using B = LuaClassBuilder<KiteSound::SimpleAudioEngine>;
  using S = KiteSound::SimpleAudioEngine;
  // Most entries are members, so Lua first fetches the instance with getInstance and calls them on
  // it. destroyInstance is the only other static and maps to end. playEffect(file) fills its four
  // trailing arguments with false, 1.0, 0.0 and 1.0, in that order.
  static const LuaClass table =
      B(KT_LUA_UNIT_SOUND, "SimpleAudioEngine")
          .memberAs("preloadMusic", "preloadBackgroundMusic", &S::preloadBackgroundMusic)
          .memberAs("stopMusic", "stopBackgroundMusic", luaDefaults(&S::stopBackgroundMusic, false))
          .member("stopAllEffects", &S::stopAllEffects)
          .memberAs("getMusicVolume", "getBackgroundMusicVolume", &S::getBackgroundMusicVolume)
          .memberAs("resumeMusic", "resumeBackgroundMusic", &S::resumeBackgroundMusic)
          .memberAs("setMusicVolume", "setBackgroundMusicVolume", &S::setBackgroundMusicVolume)
          .member("preloadEffect", &S::preloadEffect)
          .memberAs("isMusicPlaying", "isBackgroundMusicPlaying", &S::isBackgroundMusicPlaying)
          .member("getEffectsVolume", &S::getEffectsVolume)
          .memberAs("willPlayMusic", "willPlayBackgroundMusic", &S::willPlayBackgroundMusic)
          .member("pauseEffect", &S::pauseEffect)
          .member("playEffect", luaDefaults(&S::playEffect, false, 1.0f, 0.0f, 1.0f))
          .memberAs("rewindMusic", "rewindBackgroundMusic", &S::rewindBackgroundMusic)
          .memberAs("playMusic", "playBackgroundMusic", luaDefaults(&S::playBackgroundMusic, false))
          .member("resumeAllEffects", &S::resumeAllEffects)
          .member("setEffectsVolume", &S::setEffectsVolume)
          .member("stopEffect", &S::stopEffect)
          .memberAs("pauseMusic", "pauseBackgroundMusic", &S::pauseBackgroundMusic)
          .member("pauseAllEffects", &S::pauseAllEffects)
          .member("unloadEffect", &S::unloadEffect)
          .member("resumeEffect", &S::resumeEffect)
          .statics("destroyInstance", &S::end)
          .function("end")
          .message("end")
          .statics("getInstance", &S::getInstance)
          .build();
  return table;
}

}  // namespace

}  // namespace kite

// Returns whatever luaRegisterClass returns for the profile table.
int lua_register_kite_audioengine_AudioProfile(lua_State* L) {
  return kite::luaRegisterClass(L, kite::luaClassAudioProfile());
}

int lua_register_kite_audioengine_AudioEngine(lua_State* L) {
  return kite::luaRegisterClass(L, kite::luaClassAudioEngine());
}

int register_all_kite_audioengine(lua_State* L) {
  // Opens ktexp, then registers the profile before the engine, whose getProfile, getDefaultProfile
  // and play2d deal in profiles. The two registration results are dropped, and 1 is returned after
  // the module is closed.
  kite::luaBeginModule(L, kite::KT_LUA_UNIT_AUDIOENGINE);
  lua_register_kite_audioengine_AudioProfile(L);
  lua_register_kite_audioengine_AudioEngine(L);
  kite::luaEndModule(L, kite::KT_LUA_UNIT_AUDIOENGINE);
  return 1;
}

int lua_register_kite_sound_SimpleAudioEngine(lua_State* L) {
  return kite::luaRegisterClass(L, kite::luaClassSimpleAudioEngine());
}

// The kt counterpart with a single class; like its sibling, it ignores the registration result.
int register_all_kite_sound(lua_State* L) {
  kite::luaBeginModule(L, kite::KT_LUA_UNIT_SOUND);
  lua_register_kite_sound_SimpleAudioEngine(L);
  kite::luaEndModule(L, kite::KT_LUA_UNIT_SOUND);
  return 1;
}
