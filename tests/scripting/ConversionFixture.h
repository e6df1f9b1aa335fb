// A bare Lua state with the standard libraries and tolua++, for the conversion tests.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tolua++.h"

extern "C" {
#include "lauxlib.h"
#include "lualib.h"
}

namespace kite::test {

class ConversionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    L = luaL_newstate();
    luaL_openlibs(L);
    tolua_open(L);
  }
  void TearDown() override { lua_close(L); }

  // Runs a chunk and leaves its one result on the stack; returns its absolute index.
  int push(const std::string& expr) {
    std::string chunk = "return " + expr;
    if (luaL_loadstring(L, chunk.c_str()) != 0 || lua_pcall(L, 0, 1, 0) != 0) {
      ADD_FAILURE() << lua_tostring(L, -1);
    }
    return lua_gettop(L);
  }

  // Evaluates a Lua predicate over the value on the top of the stack (named v).
  bool check(const std::string& predicate) {
    std::string chunk = "local v = ...; return " + predicate;
    lua_pushvalue(L, -1);
    if (luaL_loadstring(L, chunk.c_str()) != 0) {
      ADD_FAILURE() << lua_tostring(L, -1);
      lua_pop(L, 2);
      return false;
    }
    lua_insert(L, -2);
    if (lua_pcall(L, 1, 1, 0) != 0) {
      ADD_FAILURE() << lua_tostring(L, -1);
      lua_pop(L, 1);
      return false;
    }
    bool ok = lua_toboolean(L, -1) != 0;
    lua_pop(L, 1);
    return ok;
  }

  lua_State* L = nullptr;
};

}  // namespace kite::test
