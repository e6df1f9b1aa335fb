#include <gtest/gtest.h>

#include <dlfcn.h>

#include <fstream>
#include <lua.hpp>
#include <string>

namespace {

// The binary runs on LuaJIT alone: no liblua5.1 is mapped, and the Lua
// interface resolves into LuaJIT's library.
TEST(Link, LuaJitOnly) {
  std::ifstream maps("/proc/self/maps");
  ASSERT_TRUE(maps.good());
  bool luajit = false;
  for (std::string line; std::getline(maps, line);) {
    EXPECT_EQ(std::string::npos, line.find("liblua5.1")) << line;
    luajit |= line.find("libluajit-5.1") != std::string::npos;
  }
  EXPECT_TRUE(luajit);
  Dl_info info{};
  ASSERT_NE(0, dladdr(reinterpret_cast<void*>(&lua_pushnumber), &info));
  EXPECT_NE(std::string::npos, std::string(info.dli_fname).find("libluajit-5.1")) << info.dli_fname;
}

}  // namespace
