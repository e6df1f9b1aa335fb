// Small Lua helpers shared by the tests that run scripts on a Lua state.
#pragma once

#include <gtest/gtest.h>

#include <lua.hpp>
#include <string>

#include "scripting/lua-bindings/manual/tolua_fix.h"

namespace kite::test {

// tostring(expr) as text ("error: ..." when it fails); empties the stack.
inline std::string luaEvalToString(lua_State* L, const char* expr) {
  const std::string code = std::string("return tostring(") + expr + ")";
  std::string out;
  if (luaL_dostring(L, code.c_str()) != 0)
    out = std::string("error: ") + lua_tostring(L, -1);
  else
    out = lua_tostring(L, -1);
  lua_settop(L, 0);
  return out;
}

// Runs code: "" when it runs through, else the error text; empties the stack.
inline std::string luaRunError(lua_State* L, const std::string& code) {
  std::string out;
  if (luaL_dostring(L, code.c_str()) != 0) out = lua_tostring(L, -1);
  lua_settop(L, 0);
  return out;
}

// Runs code: the string it returns ("" for another value), or "error: " and
// the error text; empties the stack.
inline std::string luaRunToString(lua_State* L, const std::string& code) {
  std::string out;
  if (luaL_dostring(L, code.c_str()) != 0) out = std::string("error: ") + lua_tostring(L, -1);
  else if (lua_isstring(L, -1)) out = lua_tostring(L, -1);
  lua_settop(L, 0);
  return out;
}

// A reference to the function expr evaluates to (0 and a test failure when
// it fails); empties the stack.
inline int luaRefFunction(lua_State* L, const char* expr) {
  const std::string code = std::string("return ") + expr;
  if (luaL_dostring(L, code.c_str()) != 0) {
    ADD_FAILURE() << lua_tostring(L, -1);
    lua_settop(L, 0);
    return 0;
  }
  const int id = toluafix_ref_function(L, -1, 0);
  lua_settop(L, 0);
  return id;
}

}  // namespace kite::test
