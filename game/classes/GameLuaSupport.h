// What the game's Lua files share: the game's unit, and the
// argument and receiver checks of the hand-written additions.
#pragma once

struct lua_State;

namespace kite {
struct LuaUnit;
}

// The game's unit: its classes sit in the global table under their own
// names, the Lua type is the class name, call names read "<Class>:<method>"
// and binding functions lua_braskclasses_<Class>_<method>.
extern const kite::LuaUnit GAME_LUA_UNIT;

// Index 1 is an object (or, with classTable, the class table) of type and the
// arguments after it follow spec ('s' string, 'b' boolean, 'n' number,
// 'f' function), with nothing after them. Otherwise raises
// "#ferror in function '<fn>'." and returns false.
bool gameLuaCheckCall(lua_State* L, const char* type, bool classTable, const char* spec, const char* fn);

// Raises "invalid 'self' in function '<fn>'".
void gameLuaInvalidSelf(lua_State* L, const char* fn);
