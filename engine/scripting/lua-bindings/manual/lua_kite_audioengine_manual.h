// The audio modules' openers: the simple audio engine (kt) and the id-based
// audio engine (ktexp) with its profile fields and finish callback.
#pragma once

struct lua_State;

// With the global table on top: register_all_kite_audioengine, then the
// fields name, maxInstances and minDelay of ktexp.AudioProfile and
// ktexp.AudioEngine.setFinishCallback; returns 1.
int register_audioengine_module(lua_State* L);
// With the global table on top: register_all_kite_sound; returns 1.
int register_kitesound_module(lua_State* L);
