// Lua class tables of the socket message classes: BaseMessage and
// SocketMsgService (global tables, Lua types named like the classes), and
// the hand-written handler registrations of SocketMsgService. The game's
// class module (classes/lua_braskclasses.h) enters them.
#pragma once

struct lua_State;

namespace kite {
class LuaClass;
}

const kite::LuaClass& luaClassBaseMessage();
const kite::LuaClass& luaClassSocketMsgService();

// Each enters its class into the current module; returns 1.
int lua_register_braskclasses_SocketMsgService(lua_State* L);
int lua_register_braskclasses_BaseMessage(lua_State* L);

// Declares SocketMsgService again with the base "Ref" and adds its three
// handler registrations; runs after the class tables. Returns 1.
int tolua_SocketMsgService_open(lua_State* L);

