// Hand-written audio entries: the fields of ktexp.AudioProfile and
// ktexp.AudioEngine.setFinishCallback, and the two audio module openers.
#include <memory>
#include <string>

#include "audio/AudioEngine.h"
#include "scripting/lua-bindings/classes/lua_kite_audioengine.h"
#include "scripting/lua-bindings/manual/LuaHookSupport.h"
#include "scripting/lua-bindings/manual/lua_kite_audioengine_manual.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

namespace kite {

namespace {

using experimental::AudioEngine;
using experimental::AudioProfile;

constexpr const char* kProfileType = "ktexp.AudioProfile";

AudioProfile* audioProfileSelf(lua_State* L, const char* function) {
  return luaHookSelf<AudioProfile>(L, kProfileType, function);
}

int audioGetName(lua_State* L) {
  const std::string& name = audioProfileSelf(L, "lua_kite_audioengine_AudioProfile_get_name")->name;
  lua_pushlstring(L, name.data(), name.size());
  return 1;
}

// A string or a number; any other value is refused.
int audioSetName(lua_State* L) {
  auto* profile = audioProfileSelf(L, "lua_kite_audioengine_AudioProfile_set_name");
  if (lua_gettop(L) != 2) return 0;
  if (lua_type(L, 2) != LUA_TSTRING && lua_type(L, 2) != LUA_TNUMBER)
    return luaInvalidArguments(L, "lua_kite_audioengine_AudioProfile_set_name");
  size_t len = 0;
  lua_pushvalue(L, 2);  // tolstring would turn a number argument into a string in place
  const char* text = lua_tolstring(L, -1, &len);
  profile->name.assign(text, len);
  lua_pop(L, 1);
  return 0;
}

int audioGetMaxInstances(lua_State* L) {
  lua_pushnumber(L, audioProfileSelf(L, "lua_kite_audioengine_AudioProfile_get_maxInstances")->maxInstances);
  return 1;
}

int audioSetMaxInstances(lua_State* L) {
  auto* profile = audioProfileSelf(L, "lua_kite_audioengine_AudioProfile_set_maxInstances");
  unsigned int count = 0;
  if (lua_gettop(L) == 2 && luaval_to_uint32(L, 2, &count)) profile->maxInstances = count;
  return 0;
}

int audioGetMinDelay(lua_State* L) {
  lua_pushnumber(L, audioProfileSelf(L, "lua_kite_audioengine_AudioProfile_get_minDelay")->minDelay);
  return 1;
}

int audioSetMinDelay(lua_State* L) {
  auto* profile = audioProfileSelf(L, "lua_kite_audioengine_AudioProfile_set_minDelay");
  double delay = 0;
  if (lua_gettop(L) == 2 && luaval_to_number(L, 2, &delay)) profile->minDelay = delay;
  return 0;
}

// audioSetFinishCallback(id, fn): fn(id, path) once when the sound ends by itself.
// The function is released with the engine's callback: after its one call,
// when the sound is stopped or uncached, or at once for an id naming no sound.
// lua-form ktexp.AudioEngine.setFinishCallback (integer audio id, function (id, path)): called once the sound ends
int audioSetFinishCallback(lua_State* L) {
  const int argc = lua_gettop(L) - 1;
  if (argc != 2) return luaWrongCount(L, KT_LUA_COUNT_NL_SP,
                                   "ktexp.AudioEngine:setFinishCallback", argc, 2);
  int audioID = 0;
  if (!luaval_to_int32(L, 2, &audioID, "lua_kite_audioengine_AudioEngine_setFinishCallback"))
    return luaInvalidArguments(L, "lua_kite_audioengine_AudioEngine_setFinishCallback");
  auto handler = std::make_shared<LuaOneShotHandler>(L, toluafix_ref_function(L, 3, 0));
  AudioEngine::setFinishCallback(audioID, [handler](int id, const std::string& path) {
    handler->run([id, &path](lua_State* S) {
      lua_pushinteger(S, id);
      lua_pushlstring(S, path.data(), path.size());
      return 2;
    });
  });
  return 0;
}

void addAudioEngineHooks(lua_State* L) {
  lua_pushstring(L, kProfileType);
  lua_rawget(L, LUA_REGISTRYINDEX);
  if (lua_istable(L, -1)) {
    tolua_variable(L, "name", luaGuarded<audioGetName>, luaGuarded<audioSetName>);
    tolua_variable(L, "maxInstances", luaGuarded<audioGetMaxInstances>, luaGuarded<audioSetMaxInstances>);
    tolua_variable(L, "minDelay", luaGuarded<audioGetMinDelay>, luaGuarded<audioSetMinDelay>);
  }
  lua_pop(L, 1);
  luaAddEntries(L, "ktexp.AudioEngine", {{"setFinishCallback", luaGuarded<audioSetFinishCallback>}});
}

}  // namespace

}  // namespace kite

int register_audioengine_module(lua_State* L) {
  lua_getglobal(L, "_G");
  if (lua_istable(L, -1)) {
    register_all_kite_audioengine(L);
    kite::addAudioEngineHooks(L);
  }
  lua_pop(L, 1);
  return 1;
}

int register_kitesound_module(lua_State* L) {
  lua_getglobal(L, "_G");
  if (lua_istable(L, -1)) {
    register_all_kite_sound(L);
  }
  lua_pop(L, 1);
  return 1;
}
