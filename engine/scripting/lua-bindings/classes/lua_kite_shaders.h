// Class tables of the shader programs, the program cache and program states.
#pragma once

struct lua_State;

namespace kite {
class LuaClass;
const LuaClass& luaClassGLProgram();
const LuaClass& luaClassGLProgramState();
}  // namespace kite

int lua_register_kite_GLProgram(lua_State* L);
int lua_register_kite_GLProgramCache(lua_State* L);
int lua_register_kite_GLProgramState(lua_State* L);
