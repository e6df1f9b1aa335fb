// Checking the error texts of Lua calls word for word.
#pragma once

#include <lua.hpp>
#include <string>

namespace kite::test {

struct LuaErrorCase {
  const char* call;     // pcall's arguments
  const char* message;  // the exact error text
};

// The error text of pcall(call) after setup (called directly, so luaL_error
// adds no chunk position); "chunk: ..." when the code itself fails.
inline std::string luaErrorOf(lua_State* L, const std::string& setup, const char* call) {
  const std::string code = setup + " local ok, e = pcall(" + call + ") if ok then error('no error') end return e";
  std::string got;
  if (luaL_dostring(L, code.c_str()) != 0) got = std::string("chunk: ") + lua_tostring(L, -1);
  else got = lua_tostring(L, -1);
  lua_settop(L, 0);
  return got;
}

}  // namespace kite::test
