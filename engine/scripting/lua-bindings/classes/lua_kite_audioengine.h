// The audio units: ktexp.AudioProfile and ktexp.AudioEngine (statics only)
// in module table ktexp, and the simple audio engine kt.SimpleAudioEngine in
// kt, its music functions under shorter Lua names.
#pragma once

struct lua_State;

int lua_register_kite_audioengine_AudioProfile(lua_State* L);
int lua_register_kite_audioengine_AudioEngine(lua_State* L);
// The profile, then the engine; returns 1.
int register_all_kite_audioengine(lua_State* L);

int lua_register_kite_sound_SimpleAudioEngine(lua_State* L);
// Returns 1.
int register_all_kite_sound(lua_State* L);
