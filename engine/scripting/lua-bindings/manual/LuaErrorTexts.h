// The binding contract's error texts. Every binding, the toolkit's and the
// hand-written ones, raises them through this file and writes none itself.
#pragma once

struct lua_State;
struct tolua_Error;

namespace kite {

// The wrong-count formats, "<name> has wrong number of arguments: <argc>, was
// expecting <expected>" and one of the contract's four endings.
extern const char* const KT_LUA_COUNT_NL;     // "... was expecting %d\n"
extern const char* const KT_LUA_COUNT_SP;     // "... was expecting %d \n"
extern const char* const KT_LUA_COUNT_NL_SP;  // "... was expecting %d\n "
extern const char* const KT_LUA_COUNT_BARE;   // "... was expecting %d"

// Raises format (one of the above) with name, argc and expected; does not return.
int luaWrongCount(lua_State* L, const char* format, const char* name, int argc, int expected);
// The same for the older texts that name a function within a binding:
// "<name> has wrong number of arguments in <function>: <argc>, was expecting <expected>\n".
int luaWrongCountIn(lua_State* L, const char* name, const char* function, int argc, int expected);
// Raises "invalid arguments in function '<function>'"; does not return.
int luaInvalidArguments(lua_State* L, const char* function);
// Raises "invalid 'self' in function '<function>'"; does not return.
int luaInvalidSelf(lua_State* L, const char* function);
// Raises tolua's argument error "#ferror in function '<function>'." for err
// (err null: the message alone); does not return.
int luaFunctionError(lua_State* L, const char* function, tolua_Error* err);

}  // namespace kite
