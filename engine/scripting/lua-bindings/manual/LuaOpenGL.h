// The global table gl (OpenGL ES 2.0 for scripts), kt.GLNode and
// kt.DrawPrimitives.
#pragma once

#include <cstddef>

#include "tolua++.h"

// kt.GLNode (create, setShaderProgram), kt.DrawPrimitives, then gl; returns 1.
int tolua_opengl_open(lua_State* L);
// The draw-handler entries of kt.GLNode; returns 1 (0 for a null state).
int register_glnode_manual(lua_State* L);

namespace kite {

// kt.GLNode and kt.DrawPrimitives, into the open module kt.
void registerGLNodeClasses(lua_State* L);

// Checks arguments 1, 2, … against kinds, one letter each: n number, x
// number that may be left out, b boolean (nil too), t table, o table that
// may be left out, s string (not nil: GL never gets a null string); nothing
// may follow. Fills err on the first mismatch.
bool luaCheckArgKinds(lua_State* L, const char* kinds, tolua_Error* err);

// Creates module in the open table and binds each row's luaName to
// dispatch, which finds the row as its upvalue 1.
template <class Row, std::size_t N>
void luaRegisterRows(lua_State* L, const char* module, const Row (&rows)[N], lua_CFunction dispatch) {
  tolua_module(L, module, 0);
  tolua_beginmodule(L, module);
  for (const Row& row : rows) {
    lua_pushstring(L, row.luaName);
    lua_pushlightuserdata(L, const_cast<Row*>(&row));
    lua_pushcclosure(L, dispatch, 1);
    lua_rawset(L, -3);
  }
  tolua_endmodule(L);
}

}  // namespace kite
