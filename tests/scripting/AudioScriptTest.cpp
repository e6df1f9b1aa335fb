// The audio engine's finish callback from scripts: one call at a natural end,
// none after stop, and the Lua function released with the engine's callback.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "audio/AudioEngine.h"
#include "audio/AudioFixtures.h"
#include "foundation/Scheduler.h"
#include "scripting/lua-bindings/manual/lua_kite_audioengine_manual.h"
#include "scripting/ScriptTablesFixture.h"
#include "support/TempDir.h"

using namespace kite;
using experimental::AudioEngine;

namespace {

// A mono 16-bit WAV of frames silent samples at 8000 Hz.
std::string wav(int frames) {
  std::string out;
  auto put = [&out](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out += char((v >> (8 * i)) & 0xff);
  };
  const uint32_t data = uint32_t(frames) * 2;
  out += "RIFF";
  put(36 + data, 4);
  out += "WAVEfmt ";
  put(16, 4), put(1, 2), put(1, 2), put(8000, 4), put(16000, 4), put(2, 2), put(16, 2);
  out += "data";
  put(data, 4);
  out.append(data, '\0');
  return out;
}

class AudioScriptTest : public test::ScriptTablesTest {
 protected:
  void SetUp() override {
    ScriptTablesTest::SetUp();
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    register_audioengine_module(L);
    lua_settop(L, 0);
    beep = dir.write("beep.wav", wav(400));  // 0.05 s
    tone = dir.write("tone.wav", wav(80000));  // 10 s
    ASSERT_EQ(run("calls = {} alive = setmetatable({}, {__mode = 'k'})\n"
                  "function watch() local f = function(id, path) calls[#calls + 1] = {id, path} end\n"
                  "  alive[f] = true return f end\n"
                  "function count() collectgarbage() collectgarbage() local n = 0\n"
                  "  for _ in pairs(alive) do n = n + 1 end return n end"),
              "");
  }
  void TearDown() override {
    AudioEngine::end();
    Director::getInstance()->getScheduler()->update(0);
    ScriptTablesTest::TearDown();
  }
  // Steps the main loop until the Lua expression is true.
  bool pumpUntil(const std::string& expression) {
    return test::waitUntil([&] { return eval(expression) == "true"; },
                           [] { Director::getInstance()->getScheduler()->update(0.05f); });
  }
  std::string eval(const std::string& expression) {
    luaL_dostring(L, ("return tostring(" + expression + ")").c_str());
    std::string out = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
    lua_settop(L, 0);
    return out;
  }

  test::TempDir dir;
  std::string beep;
  std::string tone;
};

}  // namespace

// A sound that ends by itself calls fn(id, path) once; the function is released after it.
TEST_F(AudioScriptTest, FinishCallbackOnceAtNaturalEnd) {
  ASSERT_EQ(run("id = ktexp.AudioEngine:play2d('" + beep + "') ktexp.AudioEngine:setFinishCallback(id, watch())"),
            "");
  ASSERT_TRUE(pumpUntil("#calls == 1"));
  for (int i = 0; i < 5; ++i) Director::getInstance()->getScheduler()->update(0.05f);
  EXPECT_EQ(eval("#calls"), "1");
  EXPECT_EQ(eval("calls[1][1] == id and calls[1][2] == '" + beep + "'"), "true");
  EXPECT_EQ(eval("count()"), "0");
}

// Stop, uncache and an id naming no sound release the function; it is never called.
TEST_F(AudioScriptTest, FinishCallbackReleasedWithoutACall) {
  ASSERT_EQ(run("a = ktexp.AudioEngine:play2d('" + tone + "') ktexp.AudioEngine:setFinishCallback(a, watch())\n"
                "ktexp.AudioEngine:setFinishCallback(123456, watch())"),
            "");
  EXPECT_EQ(eval("count()"), "1");  // the one for no sound went at once
  ASSERT_TRUE(pumpUntil("ktexp.AudioEngine:getState(a) == 1"));
  ASSERT_EQ(run("ktexp.AudioEngine:stop(a)"), "");
  EXPECT_TRUE(pumpUntil("count() == 0"));  // with the stopped player
  ASSERT_EQ(run("b = ktexp.AudioEngine:play2d('" + tone + "') ktexp.AudioEngine:setFinishCallback(b, watch())\n"
                "ktexp.AudioEngine:uncache('" + tone + "')"),
            "");
  EXPECT_TRUE(pumpUntil("count() == 0"));
  for (int i = 0; i < 5; ++i) Director::getInstance()->getScheduler()->update(0.05f);
  EXPECT_EQ(eval("#calls"), "0");
}

// AudioEngine::end from C++: a named profile kept from getProfile reads as no
// object, while the default profile, a profile made by new and the engine's
// record of the name stay.
TEST_F(AudioScriptTest, NamedProfileValuesEmptiedByEnd) {
  ASSERT_EQ(run("own = ktexp.AudioProfile:new() own.name = 'fx' own.maxInstances = 3\n"
                "ktexp.AudioEngine:play2d('" + beep + "', false, 1, own) kept = ktexp.AudioEngine:getProfile('fx')\n"
                "assert(kept.maxInstances == 3) default = ktexp.AudioEngine:getDefaultProfile()"),
            "");
  AudioEngine::end();
  EXPECT_NE(run("return kept.maxInstances").find("invalid 'self' in function "
                                                 "'lua_kite_audioengine_AudioProfile_get_maxInstances'"),
            std::string::npos);
  EXPECT_EQ(run("assert(own.name == 'fx' and default.maxInstances == 0)\n"
                "assert(ktexp.AudioEngine:getProfile('fx').maxInstances == 3)"),
            "");
}
