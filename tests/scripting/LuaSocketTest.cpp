#include <gtest/gtest.h>

#include <lua.hpp>

#include "LuaTestClasses.h"
#include "scripting/lua-bindings/manual/EmbeddedLua.h"
#include "scripting/lua-bindings/manual/LuaStack.h"
#include "scripting/lua-bindings/manual/network/lua_extensions.h"

using namespace kite;
using namespace kite::test;

namespace {

using LuaSocketTest = LuaEngineTest;

// Every module of the socket library loads through require with no file on
// disk, and the native core really talks TCP on the loopback.
TEST_F(LuaSocketTest, ModulesLoadAndTalkTCP) {
  EXPECT_EQ(eval("package.preload['socket.http'] == nil"), "true");
  luaopen_lua_extensions(L);
  for (const char* name : {"ltn12", "mime", "socket.ftp", "socket.headers", "socket.http",
                           "socket.mbox", "socket.smtp", "socket.tp", "socket.url", "socket"}) {
    const std::string expr = std::string("type(require('") + name + "'))";
    EXPECT_EQ(eval(expr.c_str()), "table") << name;
  }
  EXPECT_EQ(eval("require('mime').b64('kite')"), "a2l0ZQ==");
  EXPECT_EQ(eval("require('socket.url').escape('a b')"), "a%20b");
  EXPECT_EQ(stack->executeString(R"(
    local socket = require("socket")
    local server = assert(socket.bind("127.0.0.1", 0))
    local _, port = server:getsockname()
    local client = assert(socket.connect("127.0.0.1", port))
    local peer = assert(server:accept())
    client:send("ping\n")
    local line = peer:receive("*l")
    client:close(); peer:close(); server:close()
    return line == "ping" and 1 or 0
  )"), 1);
}

// Embedded modules compile when first required, with require's argument; one
// that does not compile says so then and fails its require.
TEST_F(LuaSocketTest, EmbeddedModulesCompileWhenRequired) {
  static const char kNamed[] = "return 'loaded as ' .. ...";
  static const char kBroken[] = "return (";
  static const EmbeddedLuaModule kModules[] = {
      {"embedded.named", kNamed, sizeof kNamed - 1}, {"embedded.broken", kBroken, sizeof kBroken - 1}, {}};
  preloadEmbeddedLua(L, kModules);
  EXPECT_FALSE(logs.contains("does not compile"));
  EXPECT_EQ(eval("require('embedded.named')"), "loaded as embedded.named");
  EXPECT_EQ(eval("select(2, pcall(require, 'embedded.broken')):match('embedded.broken') ~= nil"), "true");
  EXPECT_TRUE(logs.contains("Lua module embedded.broken does not compile"));
}

}  // namespace
