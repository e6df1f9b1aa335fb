// The byte arrays handed to scripts (sizes, order, the limit) and the
// choice between a text and a binary frame for a string a script sends.
#include <gtest/gtest.h>

#include <lua.hpp>
#include <string>

#include "scripting/lua-bindings/manual/network/LuaNetworkEvents.h"
#include "support/LogCapture.h"

using namespace kite;

namespace {

class NetworkEventsTest : public ::testing::Test {
 protected:
  void SetUp() override { L = luaL_newstate(); }
  void TearDown() override {
    lua_close(L);
    luaSetMaxByteArraySize(16u << 20);
  }
  // Pushes bytes and checks the array: its length, every byte in order,
  // nothing past the end and the stack one higher.
  void expectArray(const std::string& bytes) {
    const int top = lua_gettop(L);
    ASSERT_TRUE(luaPushByteArray(L, bytes.data(), bytes.size()));
    ASSERT_EQ(lua_gettop(L), top + 1);
    ASSERT_TRUE(lua_istable(L, -1));
    ASSERT_EQ(lua_objlen(L, -1), bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
      lua_rawgeti(L, -1, int(i + 1));
      ASSERT_EQ(lua_tointeger(L, -1), static_cast<unsigned char>(bytes[i])) << "index " << i + 1;
      lua_pop(L, 1);
    }
    lua_rawgeti(L, -1, int(bytes.size() + 1));
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_settop(L, top);
  }
  lua_State* L = nullptr;
};

}  // namespace

// Empty, one byte, the extremes and a large array keep every byte in place.
TEST_F(NetworkEventsTest, ByteArraySizes) {
  std::string large(3u << 20, '\0');
  for (size_t i = 0; i < large.size(); ++i) large[i] = char((i * 7 + i / 256) & 0xff);
  for (const std::string& bytes : {std::string(), std::string(1, '\x7f'), std::string("\x00\xff\x80", 3), large}) {
    SCOPED_TRACE(bytes.size());
    expectArray(bytes);
  }
}

// At the limit an array is made; one byte more pushes nothing and says so.
TEST_F(NetworkEventsTest, ByteArrayLimit) {
  EXPECT_EQ(luaGetMaxByteArraySize(), 16u << 20);
  luaSetMaxByteArraySize(4);
  expectArray("abcd");
  test::LogCapture log;
  const int top = lua_gettop(L);
  EXPECT_FALSE(luaPushByteArray(L, "abcde", 5));
  EXPECT_EQ(lua_gettop(L), top);
  EXPECT_TRUE(log.contains("too many for a byte array"));
}

// Only well-formed UTF-8 without a zero byte goes as text.
TEST_F(NetworkEventsTest, TextOrBinary) {
  const struct {
    std::string bytes;
    bool text;
    const char* what;
  } cases[] = {
      {"", true, "empty"},
      {"hello, world ~", true, "ASCII"},
      {"\xc3\xa9t\xc3\xa9", true, "two-byte sequences"},
      {"\xe2\x82\xac \xed\x9f\xbf \xef\xbf\xbf", true, "three-byte sequences up to U+FFFF"},
      {"\xf0\x9f\x98\x80 \xf4\x8f\xbf\xbf", true, "four-byte sequences up to U+10FFFF"},
      {std::string("a\0b", 3), false, "embedded NUL"},
      {std::string(1, '\0'), false, "a lone NUL"},
      {"\x80", false, "a lone continuation byte"},
      {"\xc3", false, "a truncated sequence at the end"},
      {"\xe2\x82", false, "a truncated three-byte sequence"},
      {"\xc3(", false, "a lead byte without its continuation"},
      {"\xff\xfe", false, "bytes that never occur"},
      {"\xc0\xaf", false, "an overlong two-byte slash"},
      {"\xc1\xbf", false, "an overlong two-byte form"},
      {"\xe0\x80\xaf", false, "an overlong three-byte form"},
      {"\xf0\x80\x80\xaf", false, "an overlong four-byte form"},
      {"\xed\xa0\x80", false, "a high surrogate"},
      {"\xed\xbf\xbf", false, "a low surrogate"},
      {"\xf4\x90\x80\x80", false, "above U+10FFFF"},
      {"\xf5\x80\x80\x80", false, "a lead byte above F4"},
      {"\xf8\x88\x80\x80\x80", false, "a five-byte form"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(luaIsTextMessage(c.bytes.data(), c.bytes.size()), c.text) << c.what;
  }
}
