// The Lua modules the start-up registers after the engine stack's own: the
// remaining engine modules, then the game's classes, then the game's
// hand-written additions and the channel module. One ordered table.
#pragma once

extern "C" {
struct lua_State;
}

struct GameLuaModule {
  const char* name;
  int (*open)(lua_State* L);
};

// The registrations in order; the list ends with a null entry.
const GameLuaModule* gameLuaModules();

// Runs every registration of gameLuaModules() in order; returns 1.
int lua_module_register(lua_State* L);
