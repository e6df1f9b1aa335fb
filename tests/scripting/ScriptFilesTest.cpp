#include <gtest/gtest.h>

#include <lua.hpp>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "LuaTestClasses.h"
#include "scripting/lua-bindings/manual/LuaCipherSettings.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaStack.h"
#include "scripting/lua-bindings/manual/xxtea.h"

using namespace kite;
using namespace kite::test;

namespace {

const std::string KEY = "k3yOfTwentyOneChars99";  // 21 letters and digits
const std::string SIGN = "TESTSIGNX";             // 9 letters

// The encryption that makes enciphered scripts (outside the engine).
std::string encipher(const std::string& plain, const std::string& key) {
  const uint32_t n = uint32_t(plain.size() + 3) / 4 + 1;
  std::vector<uint32_t> v(n, 0);
  for (size_t i = 0; i < plain.size(); ++i) v[i / 4] |= uint32_t(uint8_t(plain[i])) << (i % 4 * 8);
  v[n - 1] = uint32_t(plain.size());
  uint32_t k[4] = {};
  for (size_t i = 0; i < 16 && i < key.size(); ++i) k[i / 4] |= uint32_t(uint8_t(key[i])) << (i % 4 * 8);
  uint32_t rounds = 6 + 52 / n, sum = 0, z = v[n - 1], y;
  while (rounds-- > 0) {
    sum += 0x9E3779B9u;
    const uint32_t e = (sum >> 2) & 3;
    for (uint32_t p = 0; p < n; ++p) {
      y = v[(p + 1) % n];
      z = v[p] += (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((sum ^ y) + (k[(p & 3) ^ e] ^ z));
    }
  }
  std::string out(4 * n, '\0');
  for (uint32_t i = 0; i < 4 * n; ++i) out[i] = char(v[i / 4] >> (i % 4 * 8));
  return out;
}

std::string decipher(const std::string& body, const std::string& key) {
  uint32_t len = 12345;
  unsigned char* plain = xxtea_decrypt(reinterpret_cast<const unsigned char*>(body.data()),
                                       uint32_t(body.size()),
                                       reinterpret_cast<const unsigned char*>(key.data()),
                                       uint32_t(key.size()), &len);
  if (!plain) return len == 0 ? "<null>" : "<bad length>";
  std::string out(reinterpret_cast<char*>(plain), len);
  EXPECT_EQ(0, plain[len]);
  std::free(plain);
  return out;
}

// The cipher: round trip, sizes, key padding and cutting, bad input.
TEST(Xxtea, Decipher) {
  const std::string one = encipher("x", KEY);
  EXPECT_EQ(8u, one.size());
  EXPECT_EQ("x", decipher(one, KEY));
  const std::string text = "return 'some longer script text'";
  EXPECT_EQ(4 * ((text.size() + 3) / 4 + 1), encipher(text, KEY).size());
  EXPECT_EQ(text, decipher(encipher(text, KEY), KEY));
  // An 8-byte key is the same 8 bytes and 8 zeros; a long key its first 16.
  EXPECT_EQ(text, decipher(encipher(text, std::string("abcdefgh") + std::string(8, '\0')), "abcdefgh"));
  EXPECT_EQ(text, decipher(encipher(text, KEY.substr(0, 16)), KEY));
  EXPECT_EQ("<null>", decipher(encipher(text, KEY), "another key entirely"));
  EXPECT_EQ("<null>", decipher("", KEY));
  EXPECT_EQ("<null>", decipher("abcd", KEY));
  std::string damaged = encipher(text, KEY);
  damaged[5] ^= 0x40;
  EXPECT_EQ("<null>", decipher(damaged, KEY));
}

class ScriptFiles : public LuaEngineTest {
 protected:
  void enableCipher() {
    stack->setXXTEAKeyAndSign(KEY.data(), int(KEY.size()), SIGN.data(), int(SIGN.size()));
  }
  int runFile(const char* name) {
    stack->executeString("ran = nil");
    return stack->executeScriptFile(name);
  }
};

// Which file a name runs: the source form wins, suffix rules as given.
TEST_F(ScriptFiles, FileNameRules) {
  dir.write("both.lua", "ran = 'both.lua' return 1");
  dir.write("both.luac", "ran = 'both.luac' return 2");
  dir.write("onlyc.luac", "ran = 'onlyc.luac' return 3");
  dir.write("x.lua.old.lua", "ran = 'x.lua.old.lua' return 4");
  dir.write("plain", "ran = 'plain' return 5");
  const struct {
    const char* name;
    int result;
    const char* ran;
  } cases[] = {
      {"both", 1, "both.lua"},           {"both.luac", 1, "both.lua"},
      {"both.lua", 1, "both.lua"},       {"onlyc", 3, "onlyc.luac"},
      {"onlyc.luac.old", 3, "onlyc.luac"}, {"x.lua.old", 4, "x.lua.old.lua"},
      {"plain", 5, "plain"},             {"missing", 0, "nil"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.result, runFile(c.name)) << c.name;
    EXPECT_EQ(c.ran, eval("ran")) << c.name;
    EXPECT_EQ(0, lua_gettop(L));
  }
  // Each file that cannot be opened or compiled leaves one line naming it.
  dir.write("broken.lua", "x = = 1");
  logs.clear();
  EXPECT_EQ(0, runFile("missing"));
  EXPECT_EQ(0, runFile("broken"));
  lua_settop(L, 0);
  ASSERT_EQ(2u, logs.lines().size());
  EXPECT_NE(std::string::npos, logs.lines()[0].find("[LUA ERROR] cannot open script "));
  EXPECT_NE(std::string::npos, logs.lines()[0].find("missing"));
  EXPECT_EQ(0u, logs.lines()[1].find("[LUA ERROR] cannot load script " + dir.path() + "broken.lua: "));
  EXPECT_NE(std::string::npos, logs.lines()[1].find("unexpected symbol near '='"));
  // A top-level error is logged while no script handler reports it.
  dir.write("raises.lua", "error({})");
  dir.write("raises2.lua", "error('at the top')");
  logs.clear();
  EXPECT_EQ(0, runFile("raises"));
  EXPECT_EQ(0, runFile("raises2"));
  ASSERT_EQ(2u, logs.lines().size());
  EXPECT_EQ("[LUA ERROR] (error object is a table value)\n", logs.lines()[0]);
  EXPECT_NE(std::string::npos, logs.lines()[1].find(":1: at the top"));
  stack->executeString("function __G__TRACKBACK__(m) release_print('handled ' .. tostring(m)) end");
  logs.clear();
  EXPECT_EQ(0, runFile("raises2"));
  ASSERT_EQ(1u, logs.lines().size());
  EXPECT_NE(std::string::npos, logs.lines()[0].find("[LUA-print] handled "));
  stack->executeString("__G__TRACKBACK__ = nil");
  EXPECT_EQ(0, lua_gettop(L));

  // The chunk is named after the full path, in the form Lua shows as path:line.
  dir.write("where.lua", "return debug.getinfo(1, 'S').source == '@" + dir.path() + "where.lua'");
  EXPECT_EQ(1, runFile("where"));
}

// Enciphered files run like plain ones; damaged ones are refused with a log line.
TEST_F(ScriptFiles, EncipheredFiles) {
  enableCipher();
  dir.write("enc.luac", SIGN + encipher("ran = 'enc' return 6", KEY));
  dir.write("plain.lua", "ran = 'plain' return 7");
  dir.write("wrongkey.luac", SIGN + encipher("ran = 'wrongkey' return 8", "some other key!!"));
  dir.write("signonly.luac", SIGN);
  dir.write("short.lua", "ran = 1");  // shorter than the sign: plain
  EXPECT_EQ(6, runFile("enc"));
  EXPECT_EQ("enc", eval("ran"));
  EXPECT_EQ(7, runFile("plain"));
  EXPECT_EQ(0, runFile("short"));
  EXPECT_EQ("1", eval("ran"));

  logs.clear();
  EXPECT_EQ(0, runFile("wrongkey"));
  EXPECT_EQ("nil", eval("ran"));
  EXPECT_TRUE(logs.contains("cannot decipher script " + dir.path() + "wrongkey.luac"));
  EXPECT_EQ(1u, logs.lines().size());
  EXPECT_FALSE(logs.contains(KEY));
  logs.clear();
  EXPECT_EQ(0, runFile("signonly"));
  EXPECT_TRUE(logs.contains("cannot decipher script"));

  // Cipher off: the enciphered bytes do not load.
  stack->setXXTEAKeyAndSign(KEY.data(), 0, SIGN.data(), int(SIGN.size()));
  EXPECT_EQ(0, runFile("enc"));
  EXPECT_EQ("nil", eval("ran"));
  EXPECT_EQ(7, runFile("plain"));
}

// The build's settings are what the start-up code hands over; empty turns the cipher off.
TEST_F(ScriptFiles, BuildSettings) {
  const std::string& key = scriptCipherKey();
  const std::string& sign = scriptCipherSign();
  EXPECT_EQ(key.empty(), sign.empty());
  stack->setXXTEAKeyAndSign(key.data(), int(key.size()), sign.data(), int(sign.size()));
  dir.write("p.lua", "return 9");
  EXPECT_EQ(9, runFile("p"));
}

// require goes through the engine's searcher: path entries in order, ".luac" first.
TEST_F(ScriptFiles, RequireThroughTheLoader) {
  enableCipher();
  dir.write("src/app/main.luac", "return 'src/app/main.luac ' .. debug.getinfo(1, 'S').source");
  dir.write("src/app/main.lua", "return 'src/app/main.lua'");
  dir.write("app/other.lua", "return 'app/other.lua'");
  dir.write("src/app/other.luac", "return 'src/app/other.luac'");
  dir.write("src/enc.luac", SIGN + encipher("return 'deciphered'", KEY));
  dir.write("src/counter.lua", "loads = (loads or 0) + 1 return loads");
  dir.write("src/broken.lua", "this does not compile");
  stack->executeString("package.path = 'src/?.lua'");
  EXPECT_EQ("src/app/main.luac @" + dir.path() + "src/app/main.luac", eval("require 'app.main'"));
  EXPECT_EQ("true", eval("require 'app.main.lua' == require 'app.main'"));
  EXPECT_EQ("deciphered", eval("require 'enc'"));
  // An earlier entry's ".lua" wins over a later entry's ".luac".
  stack->executeString("package.path = './?.lua;src/?.lua'");
  EXPECT_EQ("app/other.lua", eval("require 'app.other'"));
  // Cached, then reloaded on demand.
  EXPECT_EQ("1", eval("require 'counter'"));
  EXPECT_EQ("1", eval("require 'counter'"));
  stack->reload("counter");
  EXPECT_EQ("2", eval("loads"));
  // Nothing found: require lists the places the searcher tried. Found but
  // broken: the compile error, file and line, is require's error.
  const std::string missing = eval("select(2, pcall(require, 'nowhere'))");
  EXPECT_NE(std::string::npos, missing.find("module 'nowhere' not found")) << missing;
  EXPECT_NE(std::string::npos, missing.find("no file 'nowhere.luac' or 'nowhere.lua' in the search paths "
                                            + dir.path())) << missing;
  EXPECT_NE(std::string::npos, missing.find("no file 'src/nowhere.luac' or 'src/nowhere.lua'")) << missing;
  const std::string broken = eval("select(2, pcall(require, 'broken'))");
  EXPECT_EQ(0u, broken.find("error loading module 'broken' from file '" + dir.path() + "src/broken.lua':\n\t"))
      << broken;
  EXPECT_NE(std::string::npos, broken.find("src/broken.lua:1: ")) << broken;
  EXPECT_EQ(std::string::npos, broken.find("not found")) << broken;
  EXPECT_EQ(0, lua_gettop(L));
}

}  // namespace
